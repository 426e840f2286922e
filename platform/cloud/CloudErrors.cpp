/*
 * Builds the cloud's exceptions by passing message and inner cause down to Core::Error. Request,
 * sign-in, function and economy failures share RequestFailedError, so one handler can read the
 * code of each; CloudNotInitializedError is outside that branch.
 */
#include "platform/cloud/CloudErrors.h"

namespace Engine::Cloud
{

CloudNotInitializedError::CloudNotInitializedError(std::string message, std::exception_ptr inner)
    : Core::Error(std::move(message), std::move(inner))
{
}

RequestFailedError::RequestFailedError(int errorCode, std::string message, std::exception_ptr inner)
    : Core::Error(std::move(message), std::move(inner)), _errorCode(errorCode)
{
}

AuthenticationError::AuthenticationError(int errorCode, std::string message, std::exception_ptr inner)
    : RequestFailedError(errorCode, std::move(message), std::move(inner))
{
}

// The code is InvalidRequest for every function failure, so only the status tells them apart.
FunctionError::FunctionError(std::string message, int status, std::exception_ptr inner)
    : RequestFailedError(CommonErrorCodes::InvalidRequest, std::move(message), std::move(inner)), _status(status)
{
}

// Not a FunctionError: a handler for that type does not catch it.
FunctionRateLimitedError::FunctionRateLimitedError(std::string message, std::exception_ptr inner)
    : RequestFailedError(CommonErrorCodes::TooManyRequests, std::move(message), std::move(inner))
{
}

EconomyError::EconomyError(int errorCode, std::string message, std::exception_ptr inner)
    : RequestFailedError(errorCode, std::move(message), std::move(inner))
{
}

} // namespace Engine::Cloud
