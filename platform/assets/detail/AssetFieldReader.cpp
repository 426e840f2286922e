#include "platform/assets/detail/AssetFieldReader.h"

#include "platform/assets/AssetRef.h"
#include "platform/assets/Resources.h"
#include "platform/assets/TextAsset.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/io/JsonValue.h"

namespace Engine::Assets::detail
{

using Core::FieldKind;

namespace
{

// A short form of the offending value for the log line.
std::string Shown(const IO::JsonValue& value)
{
    std::string text = value.ToString();
    if (text.size() > 60)
    {
        text = text.substr(0, 57) + "...";
    }
    return text;
}

} // namespace

AssetFieldReader::AssetFieldReader(std::string file) : JsonFieldReader(Options{true}), _file(std::move(file)) {}

void AssetFieldReader::Error(const std::string& path, const std::string& text) const
{
    Core::Log::Error("[Resources] '" + _file + "': field '" + path + "' " + text);
}

void AssetFieldReader::OnMismatch(const std::string& path, const std::string& expected, const IO::JsonValue& value)
{
    Error(path, "should be " + expected + " but is " + Shown(value) + "; it keeps its default.");
}

void AssetFieldReader::OnUnknownMember(const std::string& path)
{
    Core::Log::Warning("[Resources] '" + _file + "': unknown field '" + path + "' is ignored.");
}

bool AssetFieldReader::IsReservedMember(const std::string& name) const
{
    return name == "$type";
}

bool AssetFieldReader::ReadOther(const IO::JsonValue& value, const Core::FieldType& type, void* target,
                                 const std::string& path)
{
    switch (type.kind)
    {
    case FieldKind::AssetRef:
        return ReadAssetReference(value, type, target, path);
    default:
        Error(path, "has a kind asset files cannot set; it keeps its default.");
        return false;
    }
}

bool AssetFieldReader::ReadAssetReference(const IO::JsonValue& value, const Core::FieldType& type, void* target,
                                          const std::string& path)
{
    const IO::JsonValue* reference = value.Find("$asset");
    if (reference == nullptr || !reference->IsString())
    {
        OnMismatch(path, "{\"$asset\": path}", value);
        return false;
    }
    // Every AssetRef<T> is an AssetRefBase at the same address.
    auto& handle = *static_cast<AssetRefBase*>(target);
    const std::string assetPath = reference->AsString();
    Asset* asset = nullptr;
    if (type.target == typeid(TextAsset))
    {
        asset = Resources::LoadText(assetPath);
    }
    else
    {
        asset = Resources::LoadAsset(assetPath, type.target, [&](const Asset& a) { return handle.Accepts(a); });
    }
    if (asset == nullptr)
    {
        Error(path, "refers to '" + assetPath + "', which is missing or of another type; it keeps its default.");
        return false;
    }
    return handle.Retarget(asset);
}

} // namespace Engine::Assets::detail
