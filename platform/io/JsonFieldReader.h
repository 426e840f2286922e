#pragma once

#include <string>

namespace Engine::Core
{
class FieldList;
struct FieldType;
} // namespace Engine::Core

namespace Engine::IO
{

class JsonValue;

// Reads JSON objects into records through their field lists (authored fields only): missing members and nulls keep
// the current values, a member of the wrong kind keeps it too (integers refuse fractions and out-of-range numbers),
// list elements of the wrong kind are skipped, nested records are read member by member. Kinds the record form has
// no text for (vectors, colours, curves, references) are left to ReadOther, which the asset loader overrides.
class JsonFieldReader
{
  public:
    struct Options
    {
        // Enum members also given by their registered member name (asset files); records use integers only.
        bool enumNames = false;
    };

    JsonFieldReader();
    explicit JsonFieldReader(Options options);
    virtual ~JsonFieldReader();

    // `object` must be a JSON object; `path` names the record in reports ("" for the top level).
    void ReadRecord(const JsonValue& object, const Core::FieldList& fields, void* record, const std::string& path);
    // True when the value was stored into `target` (of type `type`).
    bool ReadValue(const JsonValue& value, const Core::FieldType& type, void* target, const std::string& path);

  protected:
    virtual bool ReadOther(const JsonValue& value, const Core::FieldType& type, void* target, const std::string& path);
    // A present, non-null value that does not fit; `expected` names what would have.
    virtual void OnMismatch(const std::string& path, const std::string& expected, const JsonValue& value);
    virtual void OnUnknownMember(const std::string& path);
    // Object members whose names are never fields ("$type" in asset files).
    virtual bool IsReservedMember(const std::string& name) const;

    static std::string Join(const std::string& path, const std::string& member);

  private:
    bool ReadList(const JsonValue& value, const Core::FieldType& type, void* target, const std::string& path);
    bool ReadEnum(const JsonValue& value, const Core::FieldType& type, void* target, const std::string& path);

    Options _options;
};

} // namespace Engine::IO
