#pragma once

#include "platform/core/Errors.h"

#include <string>

namespace Engine::Cloud
{

// Any cloud service used before Cloud::InitializeAsync has completed, or a failed initialisation.
class CloudNotInitializedError : public Core::Error
{
  public:
    explicit CloudNotInitializedError(std::string message = "The cloud services are not initialized.",
                                      std::exception_ptr inner = nullptr);
};

// Error codes shared by every request.
struct CommonErrorCodes
{
    static constexpr int Unknown = 0;
    // No connection (offline).
    static constexpr int TransportError = 1;
    static constexpr int Timeout = 2;
    static constexpr int ServiceUnavailable = 3;
    // No signed-in player, or a session the service no longer knows.
    static constexpr int InvalidToken = 4;
    static constexpr int Forbidden = 5;
    static constexpr int NotFound = 6;
    static constexpr int TooManyRequests = 7;
    static constexpr int InvalidRequest = 8;
};

// A request the service did not carry out (network-like failures, authorisation, bad requests).
class RequestFailedError : public Core::Error
{
  public:
    RequestFailedError(int errorCode, std::string message, std::exception_ptr inner = nullptr);
    int ErrorCode() const { return _errorCode; }

  private:
    int _errorCode;
};

// Codes of AuthenticationError.
struct AuthenticationErrorCodes
{
    // Sign-in while signed in, or the session token cleared while signed in.
    static constexpr int ClientInvalidUserState = 10000;
    // Linking needs a signed-in player.
    static constexpr int ClientNoActiveSession = 10001;
    // The player already has as many accounts of that provider as allowed.
    static constexpr int AccountLinkLimitExceeded = 10002;
    // The external account belongs to another player.
    static constexpr int AccountAlreadyLinked = 10003;
    // A blank token or an incomplete credential set.
    static constexpr int InvalidParameters = 10004;
    static constexpr int InvalidProvider = 10005;
};

class AuthenticationError : public RequestFailedError
{
  public:
    AuthenticationError(int errorCode, std::string message, std::exception_ptr inner = nullptr);
};

// Player data store codes (RequestFailedError).
struct PlayerDataErrorCodes
{
    // A key outside 1..255 characters of [A-Za-z0-9_.-].
    static constexpr int InvalidKey = 20000;
    static constexpr int ValueTooLarge = 20001;
};

// A server function refused the call or failed. Status is HTTP-like (404: no such function).
class FunctionError : public RequestFailedError
{
  public:
    FunctionError(std::string message, int status = 400, std::exception_ptr inner = nullptr);
    int Status() const { return _status; }

  private:
    int _status;
};

// A server function call was refused for too many requests.
class FunctionRateLimitedError : public RequestFailedError
{
  public:
    explicit FunctionRateLimitedError(std::string message = "Too many requests.", std::exception_ptr inner = nullptr);
};

// Codes of EconomyError.
struct EconomyErrorCodes
{
    static constexpr int InsufficientBalance = 30000;
    static constexpr int NotFound = 30001;
    static constexpr int InvalidArgument = 30002;
};

class EconomyError : public RequestFailedError
{
  public:
    EconomyError(int errorCode, std::string message, std::exception_ptr inner = nullptr);
};

} // namespace Engine::Cloud
