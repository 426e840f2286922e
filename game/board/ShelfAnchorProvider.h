#pragma once

#include "game/board/BookAnchorMarker.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/board/ShelfTagMarker.h"

#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/math/Vector3.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace QLX::Runtime
{

// Turns a library instance into one anchor per book slot, in slot order (shelf, then row from the lowest, then
// column from the shelf's left), and measures each shelf's capacity with the same arithmetic the level generator
// uses for the columns of a level.
class ShelfAnchorProvider : public Engine::World::Component
{
  public:
    ShelfAnchorProvider();
    ~ShelfAnchorProvider() override;

    // overrideColumns forces a number of columns per row (0 = as many as fit; negative reads as 0); overrideRows is
    // the rows per shelf (below 1 reads as 1). Replaces Anchors and ShelfTagMarkers; any failure leaves both empty.
    void BuildAnchors(const LibraryPrefabCatalog::Entry& entry, Engine::World::Transform* libraryRoot,
                      int32_t overrideColumns, int32_t overrideRows);

    const std::vector<Engine::World::Ref<Engine::World::Transform>>& Anchors() const { return anchors; }
    const std::vector<Engine::World::Ref<ShelfTagMarker>>& ShelfTagMarkers() const { return shelfTagMarkers; }
    // True when the index is in range and the anchor still exists.
    bool TryGetAnchor(int32_t index, Engine::World::Transform*& anchor) const;
    // Destroys the anchor objects this provider made (anchor markers it adopted stay) and empties Anchors.
    void DisposeGeneratedAnchors();

    // Books one row of each shelf holds, in shelf order; empty when no shelf is found or the root is missing.
    static std::vector<int32_t> CalculateShelfCapacities(const LibraryPrefabCatalog::Entry& entry,
                                                         Engine::World::Transform* libraryRoot);
    static int32_t EstimateSlotCount(float usableWidth, float bookWidth, float spacing, float padding);
    static float MeasureShelfWidth(Engine::World::Transform* shelf);
    static float MeasureShelfHeight(Engine::World::Transform* shelf);
    // A blank path gives the root; otherwise direct children by exact name, segment by segment.
    static Engine::World::Transform* ResolveShelfTransform(Engine::World::Transform* root, std::string_view shelfPath);
    static ShelfTagMarker* FindTagMarker(Engine::World::Transform* shelf);
    static bool TryGetAnchorMarker(Engine::World::Transform* shelf, Engine::World::Transform*& marker);

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnDisable() override;

  private:
    struct ShelfSource
    {
        Engine::World::Transform* shelf = nullptr;
        std::string id;
        float usableWidth = 0.0f;
        float spacing = 0.0f;
        float padding = 0.0f;
        Engine::Math::Vector3 offset;
        // Book width and spacing are in the library's own units; the board may be scaled to fit the screen.
        float unitScale = 1.0f;
    };

    // How one shelf's anchors are laid out: columns and their pitch from the left edge, rows and their height.
    struct ShelfLayout
    {
        float spacing = 0.0f;
        float padding = 0.0f;
        int32_t columns = 0;
        int32_t rows = 1;
        float rowHeight = 0.0f;
        float pitch = 0.0f;
        float start = 0.0f;
    };

    bool CollectShelves(const LibraryPrefabCatalog::Entry& entry, Engine::World::Transform& root, float spacing,
                        float padding, std::vector<ShelfSource>& shelves) const;
    bool GenerateAnchorsForShelf(const ShelfSource& shelf, float bookWidth,
                                 std::vector<Engine::World::Ref<Engine::World::Transform>>& buffer,
                                 int32_t forcedColumns, int32_t rows);
    static bool TryResolveLayout(const ShelfSource& shelf, float bookWidth, int32_t forcedColumns, ShelfLayout& layout);
    static void ResolveColumnPitch(const ShelfSource& shelf, float bookWidth, int32_t forcedColumns,
                                   const Engine::World::Transform* marker, ShelfLayout& layout);
    static void PlaceAnchors(const ShelfSource& shelf, Engine::World::Transform* marker,
                             Engine::World::Transform& group, const ShelfLayout& layout,
                             std::vector<Engine::World::Ref<Engine::World::Transform>>& buffer);
    Engine::World::Transform& CreateGroupTransform(const std::string& shelfId, Engine::World::Transform& shelf,
                                                   Engine::World::Transform* origin);
    static Engine::World::Transform& CreateAnchorTransform(const std::string& shelfId, int32_t slotIndex,
                                                           Engine::World::Transform& parent);

    std::vector<Engine::World::Ref<Engine::World::Transform>> anchors;
    std::vector<Engine::World::Ref<ShelfTagMarker>> shelfTagMarkers;
    std::vector<Engine::World::Ref<Engine::World::Transform>> _generatedGroups;
};

} // namespace QLX::Runtime
