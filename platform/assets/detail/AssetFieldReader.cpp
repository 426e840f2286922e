/*
 * Turns the JSON values of fields with engine types into stored values and logs those that do not
 * fit. ReadOther picks a reader by field kind. The vector, colour and curve readers only report
 * success, so ReadOther logs their mismatch, while the two reference readers log for themselves
 * because they can fail in more than one way. Number lists go through ReadFloats, which works on a
 * copy, so such a field is replaced whole or left alone. The target is an untyped pointer and must
 * point at an object of the field's kind, since each reader casts it unchecked.
 */
#include "platform/assets/detail/AssetFieldReader.h"

#include <algorithm>
#include <vector>

#include "platform/assets/AssetRef.h"
#include "platform/assets/Resources.h"
#include "platform/assets/TextAsset.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/TemplateRef.h"
#include "platform/engine/Templates.h"
#include "platform/io/JsonValue.h"
#include "platform/math/Color.h"
#include "platform/math/Curve.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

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
        // 57 characters and three dots make 60, so a 61-character text is cut to the longest
        // length that is shown whole.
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
    // An asset file names its type in the same object as its fields, so this key is not one of
    // them.
    return name == "$type";
}

bool AssetFieldReader::ReadOther(const IO::JsonValue& value, const Core::FieldType& type, void* target,
                                 const std::string& path)
{
    bool stored = false;
    const char* expected = "";
    switch (type.kind)
    {
    case FieldKind::AssetRef:
        // Both reference cases return at once: their readers have already logged any failure, and
        // going on to the check below would log it twice.
        return ReadAssetReference(value, type, target, path);
    case FieldKind::TemplateRef:
        return ReadTemplateReference(value, target, path);
    case FieldKind::Vector2:
    case FieldKind::Vector3:
    case FieldKind::Vector4:
    case FieldKind::Quaternion:
    case FieldKind::Rect:
        stored = ReadVector(value, type, target);
        expected = "an array of numbers or an object of numbers";
        break;
    case FieldKind::Color:
        stored = ReadColor(value, target);
        expected = "[r, g, b, a] or \"#RRGGBBAA\"";
        break;
    case FieldKind::Curve:
        stored = ReadCurve(value, target);
        expected = "{\"keys\": [[time, value, in, out], ...]}";
        break;
    // No form of value would fit here, so the message names the kind as the problem instead of an
    // expected shape.
    default:
        Error(path, "has a kind asset files cannot set; it keeps its default.");
        return false;
    }
    if (!stored)
    {
        OnMismatch(path, expected, value);
    }
    return stored;
}

// Reads `names.size()` floats from an array or an object with those member names; the first `required` must be
// present, the rest keep what `out` holds. All or nothing.
bool AssetFieldReader::ReadFloats(const IO::JsonValue& value, std::initializer_list<const char*> names,
                                  std::size_t required, float* out) const
{
    // Starting from what the caller holds gives optional entries their fallback, and a failure
    // halfway leaves the caller's floats as they were.
    std::vector<float> read(out, out + names.size());
    if (value.IsArray())
    {
        // An array may stop early only after the required entries: with four names and three
        // required, lengths 3 and 4 pass while 2 and 5 fail.
        if (value.Size() < required || value.Size() > names.size())
        {
            return false;
        }
        for (std::size_t i = 0; i < value.Size(); ++i)
        {
            if (!value.At(i).TryGetFloat(read[i]))
            {
                return false;
            }
        }
    }
    else if (value.IsObject())
    {
        std::size_t i = 0;
        for (const char* name : names)
        {
            const IO::JsonValue* member = value.Find(name);
            // A missing member fails only among the required names, but a present one must always
            // convert. For a colour, leaving out "a" (i = 3, required 3) keeps its fallback, while
            // leaving out "b" (i = 2) fails. Members with other names are not looked at.
            if (member == nullptr ? i < required : !member->TryGetFloat(read[i]))
            {
                return false;
            }
            ++i;
        }
    }
    else
    {
        return false;
    }
    // The caller's floats are written only here, once every entry has been read.
    std::copy(read.begin(), read.end(), out);
    return true;
}

// Each kind requires all its components, so a vector with one missing is refused rather than
// filled from the default. A false result leaves the target unchanged, and ReadOther reports it.
bool AssetFieldReader::ReadVector(const IO::JsonValue& value, const Core::FieldType& type, void* target)
{
    switch (type.kind)
    {
    case FieldKind::Vector2:
    {
        auto& v = *static_cast<Math::Vector2*>(target);
        float xy[2] = {v.x, v.y};
        if (!ReadFloats(value, {"x", "y"}, 2, xy))
        {
            return false;
        }
        v = Math::Vector2{xy[0], xy[1]};
        return true;
    }
    case FieldKind::Vector3:
    {
        auto& v = *static_cast<Math::Vector3*>(target);
        float xyz[3] = {v.x, v.y, v.z};
        if (!ReadFloats(value, {"x", "y", "z"}, 3, xyz))
        {
            return false;
        }
        v = Math::Vector3{xyz[0], xyz[1], xyz[2]};
        return true;
    }
    case FieldKind::Vector4:
    case FieldKind::Quaternion:
    {
        // Vector4 and Quaternion share the names x, y, z, w and so one read; only copying in and
        // out depends on the type, which must match the object behind the target.
        float xyzw[4] = {};
        if (type.kind == FieldKind::Vector4)
        {
            const auto& v = *static_cast<Math::Vector4*>(target);
            xyzw[0] = v.x, xyzw[1] = v.y, xyzw[2] = v.z, xyzw[3] = v.w;
        }
        else
        {
            const auto& q = *static_cast<Math::Quaternion*>(target);
            xyzw[0] = q.x, xyzw[1] = q.y, xyzw[2] = q.z, xyzw[3] = q.w;
        }
        if (!ReadFloats(value, {"x", "y", "z", "w"}, 4, xyzw))
        {
            return false;
        }
        if (type.kind == FieldKind::Vector4)
        {
            auto& v = *static_cast<Math::Vector4*>(target);
            v.x = xyzw[0], v.y = xyzw[1], v.z = xyzw[2], v.w = xyzw[3];
        }
        else
        {
            // The four numbers are stored as written, without normalising, so the file has to hold
            // a unit quaternion where one is needed.
            auto& q = *static_cast<Math::Quaternion*>(target);
            q.x = xyzw[0], q.y = xyzw[1], q.z = xyzw[2], q.w = xyzw[3];
        }
        return true;
    }
    case FieldKind::Rect:
    {
        auto& r = *static_cast<Math::Rect*>(target);
        float xywh[4] = {r.x, r.y, r.width, r.height};
        if (!ReadFloats(value, {"x", "y", "width", "height"}, 4, xywh))
        {
            return false;
        }
        r.x = xywh[0], r.y = xywh[1], r.width = xywh[2], r.height = xywh[3];
        return true;
    }
    default:
        return false;
    }
}

bool AssetFieldReader::ReadColor(const IO::JsonValue& value, void* target) const
{
    auto& color = *static_cast<Math::Color*>(target);
    if (value.IsString())
    {
        return Math::Color::TryParseHex(value.AsString(), color);
    }
    // Alpha starts at 1 and not at the field's present alpha, so [1, 0.5, 0] is opaque whatever
    // the default was. The components are not clamped to 0..1.
    float rgba[4] = {color.r, color.g, color.b, 1.0f};
    if (!ReadFloats(value, {"r", "g", "b", "a"}, 3, rgba))
    {
        return false;
    }
    color.r = rgba[0], color.g = rgba[1], color.b = rgba[2], color.a = rgba[3];
    return true;
}

bool AssetFieldReader::ReadCurve(const IO::JsonValue& value, void* target) const
{
    const IO::JsonValue* keys = value.Find("keys");
    if (keys == nullptr || !keys->IsArray())
    {
        return false;
    }
    // Keys are gathered aside, so one bad key refuses the whole curve and leaves the existing one
    // in place. An empty array is accepted and sets a curve without keys.
    std::vector<Math::Keyframe> frames;
    for (const IO::JsonValue& key : keys->Items())
    {
        // Only time and value are required: [0, 1] becomes a key at time 0 with value 1 and both
        // tangents 0.
        float parts[4] = {0, 0, 0, 0};
        if (!ReadFloats(key, {"time", "value", "inTangent", "outTangent"}, 2, parts))
        {
            return false;
        }
        frames.push_back(Math::Keyframe{parts[0], parts[1], parts[2], parts[3]});
    }
    static_cast<Math::Curve*>(target)->SetKeys(std::move(frames));
    return true;
}

bool AssetFieldReader::ReadTemplateReference(const IO::JsonValue& value, void* target, const std::string& path)
{
    const IO::JsonValue* name = value.Find("$template");
    if (name == nullptr || !name->IsString())
    {
        OnMismatch(path, "{\"$template\": name}", value);
        return false;
    }
    // Templates must be registered before the assets that refer to them are read; a later
    // registration does not repair a field skipped here.
    if (!World::Templates::IsRegistered(name->AsString()))
    {
        Error(path,
              "refers to the template '" + name->AsString() + "', which is not registered; it keeps its default.");
        return false;
    }
    *static_cast<World::TemplateRef*>(target) = World::TemplateRef(name->AsString());
    return true;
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
    // Text files are not JSON assets with a "$type", so they have their own loader. This holds for
    // exactly TextAsset as the field's target type.
    if (type.target == typeid(TextAsset))
    {
        asset = Resources::LoadText(assetPath);
    }
    else
    {
        // The concrete T of the reference is not known here, so the handle itself judges whether
        // the loaded asset fits.
        asset = Resources::LoadAsset(assetPath, type.target, [&](const Asset& a) { return handle.Accepts(a); });
    }
    // A missing file and a wrong type both arrive as null, which is why the message names both.
    if (asset == nullptr)
    {
        Error(path, "refers to '" + assetPath + "', which is missing or of another type; it keeps its default.");
        return false;
    }
    return handle.Retarget(asset);
}

} // namespace Engine::Assets::detail
