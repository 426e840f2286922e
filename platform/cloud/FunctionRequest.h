#pragma once

#include "platform/io/JsonValue.h"

#include <functional>
#include <string>

namespace Engine::Cloud
{

// What a server function receives: the authenticated caller (decided by the session, never by the client), the
// environment and the named arguments as a JSON object.
struct FunctionRequest
{
    std::string playerId;
    std::string environment;
    IO::JsonValue arguments;
};

// A server function: answers JSON, or throws FunctionError / FunctionRateLimitedError to refuse. Any other error
// reaches the caller as FunctionError with status 500.
using FunctionHandler = std::function<IO::JsonValue(const FunctionRequest&)>;

} // namespace Engine::Cloud
