#pragma once

#include "platform/io/JsonFieldReader.h"

#include <cstddef>
#include <initializer_list>
#include <string>

namespace Engine::Assets::detail
{

// Reads an asset file's members into the asset's fields. On top of the record rules: enums by member name or
// integer; vectors, quaternions and rects as arrays [x, y, ...] or objects {"x": ...}; colours [r, g, b, a] (alpha
// optional) or "#RRGGBB[AA]"; curves {"keys": [[time, value, in, out], ...]}; references {"$asset": path} and
// {"$template": name}. A value that does not fit is logged as an error naming the file and the field (the field
// keeps its default), an unknown member as a warning.
class AssetFieldReader : public IO::JsonFieldReader
{
  public:
    explicit AssetFieldReader(std::string file);

  protected:
    bool ReadOther(const IO::JsonValue& value, const Core::FieldType& type, void* target,
                   const std::string& path) override;
    void OnMismatch(const std::string& path, const std::string& expected, const IO::JsonValue& value) override;
    void OnUnknownMember(const std::string& path) override;
    bool IsReservedMember(const std::string& name) const override;

  private:
    bool ReadFloats(const IO::JsonValue& value, std::initializer_list<const char*> names, std::size_t required,
                    float* out) const;
    bool ReadVector(const IO::JsonValue& value, const Core::FieldType& type, void* target);
    bool ReadColor(const IO::JsonValue& value, void* target) const;
    bool ReadCurve(const IO::JsonValue& value, void* target) const;
    bool ReadTemplateReference(const IO::JsonValue& value, void* target, const std::string& path);
    bool ReadAssetReference(const IO::JsonValue& value, const Core::FieldType& type, void* target,
                            const std::string& path);
    void Error(const std::string& path, const std::string& text) const;

    std::string _file;
};

} // namespace Engine::Assets::detail
