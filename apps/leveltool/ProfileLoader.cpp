#include "apps/leveltool/ProfileLoader.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/File.h"
#include "platform/io/JsonValue.h"
#include "platform/io/Path.h"

namespace QLX::LevelTool
{

namespace
{

using Engine::Core::Field;
using Engine::Core::FieldKind;
using Engine::Core::FieldList;
using Engine::IO::JsonValue;

constexpr const char* kProfileType = "QLX.Runtime.LevelGenProfile";

void Warn(const std::string& origin, const std::string& text)
{
    Engine::Core::Log::Warning("[LevelTool] " + origin + ": " + text);
}

bool ReadEnum(const Field& field, void* owner, const JsonValue& value)
{
    int64_t number = 0;
    if (value.TryGetInt64(number))
    {
        field.Type().writeEnum(field.Address(owner), number);
        return true;
    }
    std::string name;
    if (!value.TryGetString(name))
        return false;
    const std::optional<int64_t> named = Engine::Core::TypeRegistry::EnumValue(field.TypeIndex(), name);
    if (!named)
        return false;
    field.Type().writeEnum(field.Address(owner), *named);
    return true;
}

void ReadFields(const FieldList& fields, void* owner, const JsonValue& object, const std::string& origin);

bool ReadField(const Field& field, void* owner, const JsonValue& value, const std::string& origin)
{
    switch (field.Kind())
    {
    case FieldKind::Bool:
        return value.TryGetBool(*field.As<bool>(owner));
    case FieldKind::Int32:
        return value.TryGetInt32(*field.As<int32_t>(owner));
    case FieldKind::Float:
        return value.TryGetFloat(*field.As<float>(owner));
    case FieldKind::String:
        return value.TryGetString(*field.As<std::string>(owner));
    case FieldKind::Enum:
        return ReadEnum(field, owner, value);
    case FieldKind::Record:
        if (!value.IsObject())
            return false;
        ReadFields(field.Type().record(), field.Address(owner), value, origin + "." + field.Name());
        return true;
    default:
        return false;
    }
}

void ReadFields(const FieldList& fields, void* owner, const JsonValue& object, const std::string& origin)
{
    for (const auto& [name, value] : object.Members())
    {
        if (name == "$type")
            continue;
        const Field* field = fields.Find(name);
        if (field == nullptr)
        {
            Warn(origin, "unknown field '" + name + "' ignored.");
            continue;
        }
        if (value.IsNull())
            continue;
        if (!ReadField(*field, owner, value, origin))
            Warn(origin, "field '" + name + "' has a value of the wrong kind; the default is kept.");
    }
}

} // namespace

std::string ProfileLoader::ResolvePath(const std::string& profile)
{
    if (Engine::IO::File::Exists(profile))
        return profile;
    const std::string resources = Engine::IO::Path::Combine(QLX_ASSETS_DIR, "Resources");
    return Engine::IO::Path::Combine(resources, profile + ".json");
}

std::unique_ptr<Runtime::LevelGenProfile> ProfileLoader::Load(const std::string& profile)
{
    const std::string path = ResolvePath(profile);
    if (!Engine::IO::File::Exists(path))
        throw Engine::Core::FileNotFoundError("Profile not found: " + profile);
    return FromJson(Engine::IO::File::ReadAllText(path), path);
}

std::unique_ptr<Runtime::LevelGenProfile> ProfileLoader::FromJson(const std::string& text, const std::string& origin)
{
    const JsonValue root = JsonValue::Parse(text);
    if (!root.IsObject())
        throw Engine::Core::InvalidDataError(origin + ": a profile must be a JSON object.");
    const JsonValue* type = root.Find("$type");
    if (type != nullptr && type->AsString() != kProfileType)
        throw Engine::Core::InvalidDataError(origin + ": expected \"$type\": \"" + kProfileType + "\".");
    auto profile = std::make_unique<Runtime::LevelGenProfile>();
    ReadFields(Runtime::LevelGenProfile::Fields(), profile.get(), root, origin);
    return profile;
}

} // namespace QLX::LevelTool
