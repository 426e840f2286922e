/*
 * Walks a parsed JSON object and stores its members into a record in memory, using the field list
 * to find each target's address and kind. ReadRecord, ReadValue and ReadList call one another to
 * follow nested data, extending a path such as "items[2].name" for reports. Subclasses change the
 * behaviour through virtual hooks, whose defaults here ignore problems and refuse unknown kinds.
 */
#include "platform/io/JsonFieldReader.h"

#include "platform/core/Fields.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/JsonValue.h"

#include <algorithm>

namespace Engine::IO
{

using Core::FieldKind;

namespace
{

// These phrases complete a mismatch report by naming what the field would have accepted, not what
// the JSON held.
const char* KindText(FieldKind kind)
{
    switch (kind)
    {
    case FieldKind::Bool:
        return "true or false";
    case FieldKind::Int32:
        return "a 32-bit integer";
    case FieldKind::Int64:
        return "a 64-bit integer";
    case FieldKind::Float:
    case FieldKind::Double:
        return "a number";
    case FieldKind::String:
        return "a string";
    case FieldKind::Enum:
        return "an enum member";
    case FieldKind::Record:
        return "an object";
    case FieldKind::List:
        return "an array";
    default:
        return "a value of the field's type";
    }
}

} // namespace

JsonFieldReader::JsonFieldReader() = default;
JsonFieldReader::JsonFieldReader(Options options) : _options(options) {}
JsonFieldReader::~JsonFieldReader() = default;

std::string JsonFieldReader::Join(const std::string& path, const std::string& member)
{
    // The top level has an empty path, so its members appear without a leading dot.
    return path.empty() ? member : path + "." + member;
}

bool JsonFieldReader::ReadOther(const JsonValue&, const Core::FieldType&, void*, const std::string&)
{
    return false;
}

void JsonFieldReader::OnMismatch(const std::string&, const std::string&, const JsonValue&) {}

void JsonFieldReader::OnUnknownMember(const std::string&) {}

bool JsonFieldReader::IsReservedMember(const std::string&) const
{
    return false;
}

void JsonFieldReader::ReadRecord(const JsonValue& object, const Core::FieldList& fields, void* record,
                                 const std::string& path)
{
    // The loop follows the JSON members, not the fields, so a field the text does not mention is
    // never visited and keeps its value.
    for (const auto& [name, value] : object.Members())
    {
        const Core::Field* field = fields.Find(name);
        if (field == nullptr || !field->IsAuthored())
        {
            if (!IsReservedMember(name))
            {
                OnUnknownMember(Join(path, name));
            }
            continue;
        }
        // Null means "keep the current value" for a member and is not reported as a mismatch.
        if (value.IsNull())
        {
            continue;
        }
        ReadValue(value, field->Type(), field->Address(record), Join(path, name));
    }
}

bool JsonFieldReader::ReadValue(const JsonValue& value, const Core::FieldType& type, void* target,
                                const std::string& path)
{
    // The scalar cases share the report after the switch. Enums, lists and other kinds return
    // directly, because ReadEnum and ReadList make their own reports and ReadOther's default makes
    // none.
    bool stored = false;
    switch (type.kind)
    {
    case FieldKind::Bool:
        stored = value.TryGetBool(*static_cast<bool*>(target));
        break;
    case FieldKind::Int32:
        stored = value.TryGetInt32(*static_cast<std::int32_t*>(target));
        break;
    case FieldKind::Int64:
        stored = value.TryGetInt64(*static_cast<std::int64_t*>(target));
        break;
    case FieldKind::Float:
        stored = value.TryGetFloat(*static_cast<float*>(target));
        break;
    case FieldKind::Double:
        stored = value.TryGetDouble(*static_cast<double*>(target));
        break;
    case FieldKind::String:
        stored = value.TryGetString(*static_cast<std::string*>(target));
        break;
    case FieldKind::Enum:
        return ReadEnum(value, type, target, path);
    case FieldKind::Record:
        if (value.IsObject() && type.record != nullptr)
        {
            ReadRecord(value, type.record(), target, path);
            // Counts as stored even if some members inside did not fit; those were reported under
            // their own paths.
            return true;
        }
        break;
    case FieldKind::List:
        return ReadList(value, type, target, path);
    default:
        return ReadOther(value, type, target, path);
    }
    if (!stored)
    {
        OnMismatch(path, KindText(type.kind), value);
    }
    return stored;
}

bool JsonFieldReader::ReadEnum(const JsonValue& value, const Core::FieldType& type, void* target,
                               const std::string& path)
{
    std::int64_t number = 0;
    if (value.TryGetInt64(number))
    {
        // A registered enum takes its members only: any other number would pass unchecked into code that switches
        // on the member (a rule 99 baked into a level). Enums without registered members keep any number.
        const auto* members = Core::TypeRegistry::EnumMembers(type.type);
        if (members != nullptr && !members->empty() &&
            std::none_of(members->begin(), members->end(),
                         [number](const Core::EnumMember& member) { return member.value == number; }))
        {
            OnMismatch(path, "a member of " + Core::TypeRegistry::FullNameOf(type.type), value);
            return false;
        }
        type.writeEnum(target, number);
        return true;
    }
    // Reached when the value is not a usable integer. With names enabled, a string is looked up
    // among the registered members, and an unknown name leaves the target as it was.
    if (_options.enumNames && value.IsString())
    {
        if (const auto member = Core::TypeRegistry::EnumValue(type.type, value.AsString()))
        {
            type.writeEnum(target, *member);
            return true;
        }
        OnMismatch(path, "a member of " + Core::TypeRegistry::FullNameOf(type.type), value);
        return false;
    }
    OnMismatch(path, KindText(FieldKind::Enum), value);
    return false;
}

bool JsonFieldReader::ReadList(const JsonValue& value, const Core::FieldType& type, void* target,
                               const std::string& path)
{
    if (!value.IsArray() || type.list == nullptr)
    {
        OnMismatch(path, KindText(FieldKind::List), value);
        return false;
    }
    const Core::ListOps& ops = *type.list;
    const Core::FieldType& elementType = ops.elementType();
    // The old elements are dropped only after the value has proved to be an array, so a mismatch
    // above keeps the existing list.
    ops.resize(target, 0);
    std::size_t count = 0;
    for (std::size_t i = 0; i < value.Size(); ++i)
    {
        const JsonValue& element = value.At(i);
        // The path uses the index in the JSON, not the one in the target, so a report still points
        // at the right element after earlier ones were skipped.
        const std::string elementPath = path + "[" + std::to_string(i) + "]";
        if (element.IsNull())
        {
            // Unlike a null member, a null element has no earlier value to keep, so it is reported
            // and left out.
            OnMismatch(elementPath, KindText(elementType.kind), element);
            continue;
        }
        // Each element starts from a default-constructed value; a wrong one is dropped again.
        ops.resize(target, count + 1);
        // The slot at count is kept only on success. Reading [1,"x",3] into a list of integers
        // stores 1, grows to two, fails on "x", shrinks back to one and then puts 3 in slot 1,
        // giving [1,3].
        if (ReadValue(element, elementType, ops.element(target, count), elementPath))
        {
            ++count;
        }
        else
        {
            ops.resize(target, count);
        }
    }
    // An array counts as stored even if some or all of its elements were dropped.
    return true;
}

} // namespace Engine::IO
