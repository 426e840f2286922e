#pragma once

#include "platform/io/JsonValue.h"

#include <optional>
#include <string>

namespace Engine::Core
{
class FieldList;
}

namespace Engine::Cloud
{

namespace detail
{
// Reads a JSON object into a record through its field list: members by their exact name, else by a name equal
// ignoring ASCII case; missing members and nulls keep the defaults; nested records and lists alike.
void BindAnswer(const IO::JsonValue& answer, const Core::FieldList& fields, void* record);
} // namespace detail

// Turns a server function's JSON answer into the caller's type:
// - IO::JsonValue as it is, std::string as compact JSON text, std::optional<T> none for a null answer;
// - a type with a static `FromCloudAnswer(const IO::JsonValue&)` through it;
// - a record with a field list (`static const Core::FieldList& Fields()`) by DOM binding, after which its
//   `AfterCloudAnswer(const IO::JsonValue&)`, when it has one, reads what field lists cannot hold (maps with
//   text keys). A null answer gives the default record.
template <class T> struct AnswerConverter
{
    static T Convert(const IO::JsonValue& answer)
    {
        if constexpr (requires { T::FromCloudAnswer(answer); })
        {
            return T::FromCloudAnswer(answer);
        }
        else
        {
            T record{};
            if (answer.IsObject())
                detail::BindAnswer(answer, T::Fields(), &record);
            if constexpr (requires(T & r) { r.AfterCloudAnswer(answer); })
                record.AfterCloudAnswer(answer);
            return record;
        }
    }
};

template <class T> struct AnswerConverter<std::optional<T>>
{
    static std::optional<T> Convert(const IO::JsonValue& answer)
    {
        if (answer.IsNull())
            return std::nullopt;
        return AnswerConverter<T>::Convert(answer);
    }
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
