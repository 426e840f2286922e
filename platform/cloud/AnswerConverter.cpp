/*
 * Binds a JSON answer to a record in two passes. The first renames members in a copy of the answer
 * to the exact field names, with NormaliseRecord and Normalise calling each other down through
 * nested records and lists; the second lets JsonFieldReader fill the record from that copy.
 */
#include "platform/cloud/AnswerConverter.h"

#include "platform/core/Fields.h"
#include "platform/core/Strings.h"
#include "platform/io/JsonFieldReader.h"

namespace Engine::Cloud::detail
{
namespace
{

bool EqualsIgnoreCase(const std::string& a, const std::string& b)
{
    return Core::Strings::Equals(a, b, Core::StringComparison::OrdinalIgnoreCase);
}

// Declared ahead because it and NormaliseRecord are mutually recursive.
void Normalise(IO::JsonValue& value, const Core::FieldType& type);

// Gives every field its member under the exact name, taking a member that differs only in case when the exact one
// is missing, and does the same inside nested records and lists.
void NormaliseRecord(IO::JsonValue& object, const Core::FieldList& fields)
{
    if (!object.IsObject())
        return;
    for (const Core::Field& field : fields)
    {
        if (!field.IsAuthored())
            continue;
        if (!object.Contains(field.Name()))
        {
            for (const auto& [name, member] : object.Members())
            {
                if (EqualsIgnoreCase(name, field.Name()))
                {
                    // Copied first because Set changes the object that member refers into; the
                    // break then leaves the loop before the changed members are iterated further.
                    IO::JsonValue moved = member;
                    object.Set(field.Name(), std::move(moved));
                    break;
                }
            }
        }
        if (IO::JsonValue* member = object.Find(field.Name()))
            Normalise(*member, field.Type());
    }
}

void Normalise(IO::JsonValue& value, const Core::FieldType& type)
{
    if (type.kind == Core::FieldKind::Record && type.record)
        NormaliseRecord(value, type.record());
    else if (type.kind == Core::FieldKind::List && type.list && value.IsArray())
        for (IO::JsonValue& element : value.Items())
            Normalise(element, type.list->elementType());
}

} // namespace

void BindAnswer(const IO::JsonValue& answer, const Core::FieldList& fields, void* record)
{
    // The caller's answer is const and stays unchanged.
    IO::JsonValue normalised = answer;
    NormaliseRecord(normalised, fields);
    IO::JsonFieldReader reader;
    reader.ReadRecord(normalised, fields, record, "");
}

} // namespace Engine::Cloud::detail
