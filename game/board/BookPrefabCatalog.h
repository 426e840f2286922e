#pragma once

#include "game/board/detail/CatalogLookup.h"

#include "platform/assets/Asset.h"
#include "platform/core/Fields.h"
#include "platform/engine/Template.h"
#include "platform/engine/TemplateRef.h"
#include "platform/math/Vector3.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine::World
{
class Transform;
}

namespace QLX::Runtime
{

// The book templates, by the visual ids that BookVisualDescriptor::BookPrefabId names.
class BookPrefabCatalog : public Engine::Assets::Asset
{
  public:
    struct Entry
    {
        std::string Id;
        Engine::World::TemplateRef Prefab;
        Engine::Math::Vector3 LocalPositionOffset;
        // Degrees.
        Engine::Math::Vector3 LocalEulerOffset;
        // (0, 0, 0) leaves the scale unchanged.
        Engine::Math::Vector3 LocalScaleMultiplier;

        // Sets (not adds) the local position and rotation from the offsets and multiplies the scale.
        void ApplyTo(Engine::World::Transform& transform) const;

        static const Engine::Core::FieldList& Fields();
    };

    std::vector<Entry> entries;

    const std::vector<Entry>& Entries() const { return entries; }
    void SetEntries(std::vector<Entry> newEntries);
    // Exact id; entries without an id or template are never returned. False with an all-default entry otherwise.
    bool TryGet(std::string_view id, Entry& entry) const;

    static const Engine::Core::FieldList& Fields();

  private:
    mutable detail::CatalogLookup<Entry> _lookup;
};

} // namespace QLX::Runtime
