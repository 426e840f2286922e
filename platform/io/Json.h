#pragma once

#include <string>
#include <string_view>

namespace Engine::Core
{
class FieldList;
}

namespace Engine::IO
{

// The record serialiser, driven by each type's field list (authored fields only, in declaration order, names
// exactly as declared). Writes compact text: int32/int64 exact, float/double as the shortest text that reads back
// identical (a non-finite value is written as 0 with a warning), bool, strings escaped minimally (raw UTF-8,
// '/' unescaped), enums as integers, nested records by value, lists of these. Output is deterministic.
// Reading is tolerant: see JsonFieldReader. Malformed text, a non-object top level or nesting deeper than 64
// throws JsonError.
class Json
{
  public:
    template <class T> static std::string ToJson(const T& record) { return ToJson(T::Fields(), &record); }
    template <class T> static T FromJson(std::string_view text)
    {
        T record{};
        FromJsonOverwrite(text, T::Fields(), &record);
        return record;
    }
    template <class T> static void FromJsonOverwrite(std::string_view text, T& record)
    {
        FromJsonOverwrite(text, T::Fields(), &record);
    }

    static std::string ToJson(const Core::FieldList& fields, const void* record);
    static void FromJsonOverwrite(std::string_view text, const Core::FieldList& fields, void* record);
};

} // namespace Engine::IO
