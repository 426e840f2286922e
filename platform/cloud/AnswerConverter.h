#pragma once

#include "platform/io/JsonValue.h"

#include <string>

namespace Engine::Cloud
{

// Turns a server function's JSON answer into the caller's type. Provided for IO::JsonValue (as is) and
// std::string (compact JSON text); specialise it for other records, or give the record a static
// `FromCloudAnswer(const IO::JsonValue&)`.
template <class T> struct AnswerConverter
{
    static T Convert(const IO::JsonValue& answer) { return T::FromCloudAnswer(answer); }
};

template <> struct AnswerConverter<IO::JsonValue>
{
    static IO::JsonValue Convert(const IO::JsonValue& answer) { return answer; }
};

template <> struct AnswerConverter<std::string>
{
    static std::string Convert(const IO::JsonValue& answer) { return answer.ToString(); }
};

} // namespace Engine::Cloud
