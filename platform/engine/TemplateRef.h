#pragma once

#include "platform/core/Fields.h"

#include <string>

namespace Engine::World
{

class Template;

// A reference to a template by name, as authored fields hold it; resolves on use.
class TemplateRef
{
  public:
    TemplateRef() = default;
    explicit TemplateRef(std::string name) : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }
    bool IsSet() const { return !_name.empty(); }
    // Null when unset or unknown.
    Template* Get() const;

    friend bool operator==(const TemplateRef& a, const TemplateRef& b) { return a._name == b._name; }

  private:
    std::string _name;
};

} // namespace Engine::World

namespace Engine::Core
{
template <> struct FieldKindOf<World::TemplateRef>
{
    static constexpr FieldKind value = FieldKind::TemplateRef;
    using Target = World::Template;
};
} // namespace Engine::Core
