/*
 * Converts records to and from JSON text by walking their field lists instead of code written per
 * type. Writing recurses through Record, List and Value, which append to one shared string, and
 * non-finite numbers are tallied on the way so that a single warning covers the whole record.
 * Reading parses the complete text into a JsonValue first and then lets a JsonFieldReader copy the
 * members into the record.
 */
#include "platform/io/Json.h"

#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/io/JsonFieldReader.h"
#include "platform/io/JsonValue.h"
#include "platform/io/detail/JsonText.h"

namespace Engine::IO
{

using Core::FieldKind;

namespace
{

struct Writer
{
    std::string out;
    // The first field that held a non-finite number, and how many did.
    std::string nonFiniteField;
    int nonFiniteCount = 0;

    // Asked before a field's name is written, so a kind without a text form leaves out the whole
    // member, not a name with nothing after it.
    static bool IsWritable(FieldKind kind)
    {
        switch (kind)
        {
        case FieldKind::Bool:
        case FieldKind::Int32:
        case FieldKind::Int64:
        case FieldKind::Float:
        case FieldKind::Double:
        case FieldKind::String:
        case FieldKind::Enum:
        case FieldKind::Record:
        case FieldKind::List:
            return true;
        default:
            return false;
        }
    }

    // The count rises on each call, but the name is kept from the first one, when the count was
    // still 0.
    void NonFinite(const std::string& field)
    {
        if (nonFiniteCount++ == 0)
        {
            nonFiniteField = field;
        }
    }

    void Record(const Core::FieldList& fields, const void* record)
    {
        out += '{';
        bool first = true;
        for (const Core::Field& field : fields)
        {
            if (!field.IsAuthored() || !IsWritable(field.Kind()))
            {
                continue;
            }
            // The comma depends on what was written, not on the field's position, because skipped
            // fields would otherwise leave stray commas.
            if (!first)
            {
                out += ',';
            }
            first = false;
            detail::AppendJsonString(out, field.Name());
            out += ':';
            Value(field.Type(), field.Address(record), field.Name());
        }
        out += '}';
    }

    void List(const Core::FieldType& type, const void* list, const std::string& field)
    {
        const Core::ListOps& ops = *type.list;
        const Core::FieldType& elementType = ops.elementType();
        out += '[';
        const std::size_t count = ops.size(list);
        bool first = true;
        for (std::size_t i = 0; i < count; ++i)
        {
            // The element kind is the same for the whole list, so an unwritable one ends the loop
            // at once and the list comes out as [].
            if (!IsWritable(elementType.kind))
            {
                break;
            }
            if (!first)
            {
                out += ',';
            }
            first = false;
            // The element accessor takes a non-const pointer; the cast serves that signature, and
            // the element is then read through a const pointer. Elements report under the list's
            // own field name.
            Value(elementType, ops.element(const_cast<void*>(list), i), field);
        }
        out += ']';
    }

    void Value(const Core::FieldType& type, const void* value, const std::string& field)
    {
        switch (type.kind)
        {
        case FieldKind::Bool:
            out += *static_cast<const bool*>(value) ? "true" : "false";
            return;
        case FieldKind::Int32:
            out += std::to_string(*static_cast<const std::int32_t*>(value));
            return;
        case FieldKind::Int64:
            out += std::to_string(*static_cast<const std::int64_t*>(value));
            return;
        case FieldKind::Float:
            // A false result means the number was not finite; the text has been appended by then,
            // so the field only needs to be noted.
            if (!detail::AppendJsonFloat(out, *static_cast<const float*>(value)))
            {
                NonFinite(field);
            }
            return;
        case FieldKind::Double:
            if (!detail::AppendJsonDouble(out, *static_cast<const double*>(value)))
            {
                NonFinite(field);
            }
            return;
        case FieldKind::String:
            detail::AppendJsonString(out, *static_cast<const std::string*>(value));
            return;
        case FieldKind::Enum:
            out += std::to_string(type.readEnum(value));
            return;
        case FieldKind::Record:
            Record(type.record(), value);
            return;
        case FieldKind::List:
            List(type, value, field);
            return;
        default:
            out += "null";
            return;
        }
    }
};

} // namespace

std::string Json::ToJson(const Core::FieldList& fields, const void* record)
{
    Writer writer;
    writer.Record(fields, record);
    if (writer.nonFiniteCount > 0)
    {
        Core::Log::Warning("[Json] " + std::to_string(writer.nonFiniteCount) +
                           " non-finite number(s) written as 0 (first in field '" + writer.nonFiniteField + "').");
    }
    // A member of a local variable is not moved implicitly on return, so without the explicit move
    // the whole text would be copied.
    return std::move(writer.out);
}

void Json::FromJsonOverwrite(std::string_view text, const Core::FieldList& fields, void* record)
{
    // Parsing finishes before the record is touched, so malformed text or a top level that is not
    // an object throws with the record unchanged.
    const JsonValue document = JsonValue::Parse(text);
    if (!document.IsObject())
    {
        throw Core::JsonError("The JSON text is not an object.");
    }
    JsonFieldReader reader;
    // The plain reader's report hooks do nothing, so mismatched and unknown members pass silently
    // here.
    reader.ReadRecord(document, fields, record, "");
}

} // namespace Engine::IO
