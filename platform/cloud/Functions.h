#pragma once

#include "platform/cloud/AnswerConverter.h"
#include "platform/engine/Task.h"
#include "platform/io/JsonValue.h"

#include <string>

namespace Engine::Cloud
{

// Server functions called by name with named arguments. The answer is JSON, converted to T by AnswerConverter<T>.
// Failures: FunctionRateLimitedError, FunctionError (refused, failed, or no such function: status 404),
// RequestFailedError (not signed in, offline, other).
class Functions
{
  public:
    // `arguments` is a JSON object of named arguments (null counts as none); anything else is an ArgumentError.
    static World::Task<IO::JsonValue> CallAsync(const std::string& name, const IO::JsonValue& arguments);

    template <class T = IO::JsonValue>
    static World::Task<T> CallFunctionAsync(std::string name, IO::JsonValue arguments)
    {
        const IO::JsonValue answer = co_await CallAsync(name, arguments);
        co_return AnswerConverter<T>::Convert(answer);
    }
};

} // namespace Engine::Cloud
