#pragma once

#include <string>

namespace Engine::Cloud
{

// Names of the cloud's operations, as fault rules and latencies address them. A rule for "*" covers every
// operation, one ending in ".*" every operation with that prefix ("Function.*").
struct CloudOperation
{
    static constexpr const char* Initialize = "Initialize";
    static constexpr const char* SignInAnonymously = "Auth.SignInAnonymously";
    static constexpr const char* SignInWithGooglePlayGames = "Auth.SignInWithGooglePlayGames";
    static constexpr const char* LinkWithGooglePlayGames = "Auth.LinkWithGooglePlayGames";
    static constexpr const char* SignInWithIosGameService = "Auth.SignInWithIosGameService";
    static constexpr const char* LinkWithIosGameService = "Auth.LinkWithIosGameService";
    static constexpr const char* PlayerDataLoad = "PlayerData.Load";
    static constexpr const char* PlayerDataSave = "PlayerData.Save";
    static constexpr const char* PlayerDataDelete = "PlayerData.Delete";
    static constexpr const char* EconomySync = "Economy.SyncConfig";
    static constexpr const char* EconomyPlayer = "Economy.Player";
    static constexpr const char* RemoteConfigFetch = "RemoteConfig.Fetch";
    // "Function." + the server function's name.
    static std::string Function(const std::string& name) { return "Function." + name; }
};

enum class FaultKind
{
    // RequestFailedError with the code (e.g. CommonErrorCodes::Timeout).
    RequestFailed,
    // AuthenticationError with the code (e.g. AuthenticationErrorCodes::AccountAlreadyLinked).
    Authentication,
    // FunctionError with the status.
    FunctionError,
    FunctionRateLimited,
    // EconomyError with the code.
    Economy,
    // The request is lost: nothing happens, and the call fails with the request time-out (never, without one).
    NeverAnswers,
    // The service carries the request out but its answer is lost: the call fails with the request time-out even
    // though the server ran it (never completes without a time-out).
    AnswerLost
};

struct Fault
{
    FaultKind kind = FaultKind::RequestFailed;
    int code = 0;
    int status = 500;
    std::string message;

    static Fault Request(int code, std::string message = "Injected request failure.")
    {
        return {FaultKind::RequestFailed, code, 0, std::move(message)};
    }
    static Fault Authentication(int code, std::string message = "Injected sign-in failure.")
    {
        return {FaultKind::Authentication, code, 0, std::move(message)};
    }
    static Fault FunctionFailed(int status = 500, std::string message = "Injected function failure.")
    {
        return {FaultKind::FunctionError, 0, status, std::move(message)};
    }
    static Fault RateLimited() { return {FaultKind::FunctionRateLimited, 0, 429, "Too many requests."}; }
    static Fault EconomyFailed(int code, std::string message = "Injected economy failure.")
    {
        return {FaultKind::Economy, code, 0, std::move(message)};
    }
    static Fault NeverAnswers() { return {FaultKind::NeverAnswers, 0, 0, {}}; }
    static Fault AnswerLost() { return {FaultKind::AnswerLost, 0, 0, {}}; }
    // The same fault under the name a reader of a time-out test looks for.
    static Fault CarriedOutThenTimeout() { return AnswerLost(); }
};

// Test switches of the embedded cloud: offline, latency, calls that never answer, injected failures. Every call
// completes at the earliest on the next frame; with a latency, once that much time has passed.
class CloudFaults
{
  public:
    // Every request fails with RequestFailedError(CommonErrorCodes::TransportError) while offline.
    static void SetOffline(bool offline);
    static bool IsOffline();

    // Seconds (real time, checked once a frame) before an answer; 0 answers on the next frame.
    static void SetLatencySeconds(double seconds);
    static void SetLatencySeconds(const std::string& operation, double seconds);

    // Every call made from now on goes unanswered (until switched off).
    static void SetNeverAnswer(bool neverAnswer);

    // As real cloud SDKs do, a call still unanswered this many seconds (real time) after it was made fails with
    // RequestFailedError(CommonErrorCodes::Timeout), whether or not the service carried it out. 0 or less: calls
    // wait for ever. Reset() restores the default.
    static constexpr double DefaultRequestTimeoutSeconds = 15.0;
    static void SetRequestTimeoutSeconds(double seconds);
    static double RequestTimeoutSeconds();

    // The next `times` calls of the operation fail with the fault (-1: until cleared).
    static void Inject(const std::string& operation, Fault fault, int times = -1);
    static void Clear(const std::string& operation);

    // Calls of the operation made so far (rules' patterns are not expanded here).
    static int CallCount(const std::string& operation);

    // Back to an online, fast, faultless cloud with the default request time-out.
    static void Reset();
};

} // namespace Engine::Cloud
