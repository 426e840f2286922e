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

// The library templates (3D shelf units) with their book geometry and shelf layout.
class LibraryPrefabCatalog : public Engine::Assets::Asset
{
  public:
    struct ShelfDescriptor
    {
        // Used in the names of generated anchors and in messages.
        std::string Id;
        // Child names from the library root separated by "/"; blank means the root itself.
        std::string ShelfPath;
        // Origin of the slot rows in the shelf's local space.
        Engine::Math::Vector3 LocalPositionOffset;
        // Greater than 0 overrides the measured width.
        float UsableWidth = 0.0f;
        // Greater than 0 overrides the entry's spacing.
        float SpacingOverride = 0.0f;
        // 0 or more overrides the entry's padding; authored data uses a negative value to keep it.
        float EdgePaddingOverride = 0.0f;

        static const Engine::Core::FieldList& Fields();
    };

    struct Entry
    {
        std::string Id;
        Engine::World::TemplateRef Prefab;
        Engine::Math::Vector3 LocalPositionOffset;
        // Degrees, applied after the instance's own local rotation.
        Engine::Math::Vector3 LocalEulerOffset;
        // (0, 0, 0) leaves the scale unchanged.
        Engine::Math::Vector3 LocalScaleMultiplier;
        // 0 or less reads as 0.2.
        float BookWidth = 0.0f;
        // 0 or less reads as 0.01.
        float BookSpacing = 0.0f;
        // Below 0 reads as 0.
        float EdgePadding = 0.0f;
        // Board order, shelf 0 first; empty means the template's marker components describe the shelves.
        std::vector<ShelfDescriptor> Shelves;

        // Adds the position offset, turns the local rotation by the Euler offset, multiplies the scale.
        void ApplyTransform(Engine::World::Transform& transform) const;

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
