#pragma once

#include "platform/io/JsonFieldReader.h"

#include <string>

namespace Engine::Assets::detail
{

// Reads an asset file's members into the asset's fields. On top of the record rules: enums by member name or
// integer, references {"$asset": path}; a value that does not fit is logged as an error naming the file and the
// field (the field keeps its default), an unknown member as a warning.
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
    bool ReadAssetReference(const IO::JsonValue& value, const Core::FieldType& type, void* target,
                            const std::string& path);
    void Error(const std::string& path, const std::string& text) const;

    std::string _file;
};

} // namespace Engine::Assets::detail
