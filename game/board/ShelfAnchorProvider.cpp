/*
 * Gives each book slot on a library's shelves a transform to stand on, and works out how many
 * books a shelf row holds. BuildAnchors drops the previous groups, has CollectShelves turn catalog
 * shelves or markers into common source records, then settles a layout per record, creates a group
 * object under the shelf and fills it. _generatedGroups remembers those groups for
 * DisposeGeneratedAnchors and OnDisable. New anchors reach the member vectors only after every
 * shelf has succeeded. CalculateShelfCapacities shares the path and width helpers but creates
 * nothing in the scene.
 */
#include "game/board/ShelfAnchorProvider.h"

#include "game/board/ShelfCapacityCalculator.h"
#include "game/board/ShelfDescriptorMarker.h"
#include "game/board/ShelfSlotMarker.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace QLX::Runtime
{

using Engine::Core::Format;
using Engine::Core::Log;
using Engine::Math::Vector3;
using Engine::World::Inactive;
using Engine::World::Ref;
using Engine::World::SceneObject;
using WorldTransform = Engine::World::Transform;

namespace
{

constexpr float kDefaultRowHeight = 0.3f;
constexpr float kMinShelfHeight = 0.2f;

std::string GroupName(const std::string& shelfId)
{
    return shelfId.empty() ? std::string("ShelfAnchors") : "ShelfAnchors_" + shelfId;
}

std::string AnchorName(const std::string& shelfId, int32_t slotIndex)
{
    return shelfId.empty() ? Format("BookAnchor_{0:D2}", slotIndex)
                           : Format("BookAnchor_{0}_{1:D2}", shelfId, slotIndex);
}

// Turns a world length into a local one along an axis. The sign is dropped and the size floored at
// 0.0001, so a flattened shelf gives a factor of 10000 instead of a division by zero.
float ScaleInverse(float scale)
{
    return 1.0f / std::max(std::fabs(scale), 0.0001f);
}

} // namespace

ShelfAnchorProvider::ShelfAnchorProvider()
{
    _generatedGroups.reserve(16);
}

ShelfAnchorProvider::~ShelfAnchorProvider() = default;

const Engine::Core::FieldList& ShelfAnchorProvider::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<ShelfAnchorProvider>();
    return list;
}

// Groups are destroyed only while the scene is valid and loaded; otherwise neither the groups nor
// the lists are touched.
void ShelfAnchorProvider::OnDisable()
{
    if (Object().Scene().IsValid() && Object().Scene().IsLoaded())
    {
        DisposeGeneratedAnchors();
    }
}

int32_t ShelfAnchorProvider::EstimateSlotCount(float usableWidth, float bookWidth, float spacing, float padding)
{
    return ShelfCapacityCalculator::EstimateSlotCount(usableWidth, bookWidth, spacing, padding);
}

// Tries the shelf's own box collider, then an active renderer, then the bare scale, which treats
// the shelf as one unit wide. Collider size still needs the scale: 2.0 at scale -1.5 gives 3.0.
// Renderer bounds are used without scaling. A null shelf measures 0, a width TryResolveLayout
// rejects.
float ShelfAnchorProvider::MeasureShelfWidth(WorldTransform* shelf)
{
    if (shelf == nullptr)
    {
        return 0.0f;
    }
    if (const auto* box = shelf->Object().GetComponent<Engine::Physics::BoxCollider>())
    {
        return std::fabs(box->Size().x * shelf->LossyScale().x);
    }
    if (const auto* renderer = shelf->Object().GetInChildren<Engine::Render::Renderer>(Inactive::Exclude))
    {
        return renderer->Bounds().Size().x;
    }
    return std::fabs(shelf->LossyScale().x);
}

float ShelfAnchorProvider::MeasureShelfHeight(WorldTransform* shelf)
{
    if (shelf == nullptr)
    {
        return kMinShelfHeight;
    }
    if (const auto* box = shelf->Object().GetComponent<Engine::Physics::BoxCollider>())
    {
        return std::max(std::fabs(box->Size().y * shelf->LossyScale().y), kMinShelfHeight);
    }
    if (const auto* renderer = shelf->Object().GetInChildren<Engine::Render::Renderer>(Inactive::Exclude))
    {
        return std::max(renderer->Bounds().Size().y, kMinShelfHeight);
    }
    return kMinShelfHeight;
}

// Walks one child per segment: "Case/Top" looks for Case under the root, then Top under Case. The
// first segment without a match gives null, which callers treat as an unresolved shelf.
WorldTransform* ShelfAnchorProvider::ResolveShelfTransform(WorldTransform* root, std::string_view shelfPath)
{
    if (root == nullptr || Engine::Core::Strings::IsNullOrWhiteSpace(shelfPath))
    {
        return root;
    }
    WorldTransform* node = root;
    size_t start = 0;
    while (start <= shelfPath.size())
    {
        const size_t slash = shelfPath.find('/', start);
        const std::string_view segment =
            shelfPath.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (segment.empty())
        {
            // A leading or doubled slash ends the walk where it stands; a trailing one is ignored the same way.
            return node;
        }
        node = node->FindChild(segment);
        if (node == nullptr || slash == std::string_view::npos)
        {
            return node;
        }
        start = slash + 1;
    }
    return node;
}

// Searches the shelf's subtree first, then each ancestor's in turn, so the nearest match wins. At
// an ancestor the search covers its other children too, so the marker found may sit beside the
// shelf rather than on it.
ShelfTagMarker* ShelfAnchorProvider::FindTagMarker(WorldTransform* shelf)
{
    for (WorldTransform* node = shelf; node != nullptr; node = node->Parent())
    {
        if (auto* marker = node->Object().GetInChildren<ShelfTagMarker>(Inactive::Include))
        {
            return marker;
        }
    }
    return nullptr;
}

bool ShelfAnchorProvider::TryGetAnchorMarker(WorldTransform* shelf, WorldTransform*& marker)
{
    marker = nullptr;
    if (shelf == nullptr)
    {
        return false;
    }
    const auto markers = shelf->Object().GetAllInChildren<BookAnchorMarker>(Inactive::Include);
    if (markers.empty())
    {
        return false;
    }
    if (markers.size() > 1)
    {
        Log::Warning("[ShelfAnchorProvider] Shelf '" + shelf->Object().Name() +
                     "' has multiple BookAnchorMarker components. Using the first one found.");
    }
    marker = &markers.front()->Transform();
    return true;
}

// The index is a position in the anchors vector, which runs on across all shelves. An entry whose
// object has since been destroyed gives null and false, but keeps its place in the list.
bool ShelfAnchorProvider::TryGetAnchor(int32_t index, WorldTransform*& anchor) const
{
    anchor = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= anchors.size())
    {
        return false;
    }
    anchor = anchors[static_cast<size_t>(index)].Get();
    return anchor != nullptr;
}

// Anchors are children of their group, so destroying the group takes them along. A group that has
// already gone yields null and is passed over. ShelfTagMarkers is left for BuildAnchors to
// replace.
void ShelfAnchorProvider::DisposeGeneratedAnchors()
{
    if (_generatedGroups.empty())
    {
        return;
    }
    for (const auto& group : _generatedGroups)
    {
        if (WorldTransform* transform = group.Get())
        {
            Engine::World::Destroy(transform->Object());
        }
    }
    _generatedGroups.clear();
    anchors.clear();
}

void ShelfAnchorProvider::BuildAnchors(const LibraryPrefabCatalog::Entry& entry, WorldTransform* libraryRoot,
                                       int32_t overrideColumns, int32_t overrideRows)
{
    if (libraryRoot == nullptr)
    {
        Log::Error("[ShelfAnchorProvider] Library root missing, cannot generate anchors.");
        return;
    }
    // The previous groups go first, since _generatedGroups is then refilled shelf by shelf;
    // disposing later would destroy the new ones too.
    DisposeGeneratedAnchors();

    // Width and spacing of 0 count as unset and take the defaults, so spacing 0 becomes 0.01.
    // Padding of 0 is a real value, and only negatives are raised to 0.
    const float bookWidth = entry.BookWidth > 0.0f ? entry.BookWidth : ShelfCapacityCalculator::kDefaultBookWidth;
    const float spacing = entry.BookSpacing > 0.0f ? entry.BookSpacing : ShelfCapacityCalculator::kDefaultSpacing;
    const float padding = entry.EdgePadding >= 0.0f ? entry.EdgePadding : 0.0f;
    const int32_t forcedColumns = std::max(overrideColumns, 0);
    const int32_t rows = std::max(overrideRows, 1);

    std::vector<ShelfSource> shelves;
    if (!CollectShelves(entry, *libraryRoot, spacing, padding, shelves))
    {
        anchors.clear();
        shelfTagMarkers.clear();
        return;
    }
    // A level shown again after the camera framed the board must land where it lands on an unscaled board.
    const float unitScale = std::max(std::fabs(libraryRoot->LossyScale().x), 0.0001f);
    for (ShelfSource& shelf : shelves)
    {
        shelf.unitScale = unitScale;
    }

    std::vector<Ref<WorldTransform>> buffer;
    buffer.reserve(8 * std::max<size_t>(shelves.size(), 1));
    std::vector<Ref<ShelfTagMarker>> tagMarkers;
    for (const ShelfSource& shelf : shelves)
    {
        if (!GenerateAnchorsForShelf(shelf, bookWidth, buffer, forcedColumns, rows))
        {
            // Partial results are discarded; the groups made so far go with the next dispose.
            anchors.clear();
            shelfTagMarkers.clear();
            return;
        }
        // Added even when null, which keeps one tag entry per shelf, so index i of ShelfTagMarkers
        // matches shelf i.
        tagMarkers.emplace_back(FindTagMarker(shelf.shelf));
    }
    anchors = std::move(buffer);
    shelfTagMarkers = std::move(tagMarkers);
}

// Uses the first source that has anything: catalog shelves, then descriptor markers, then slot
// markers. They are never mixed, so a single catalog shelf causes the markers to be ignored. On
// false the vector may already hold the shelves before the failing one.
bool ShelfAnchorProvider::CollectShelves(const LibraryPrefabCatalog::Entry& entry, WorldTransform& root, float spacing,
                                         float padding, std::vector<ShelfSource>& shelves) const
{
    if (!entry.Shelves.empty())
    {
        for (const auto& descriptor : entry.Shelves)
        {
            WorldTransform* shelf = ResolveShelfTransform(&root, descriptor.ShelfPath);
            // One unresolved path fails the whole library; skipping the shelf would shift the slot
            // indices of every later one.
            if (shelf == nullptr)
            {
                Log::Error("[ShelfAnchorProvider] Shelf '" + descriptor.Id + "' path '" + descriptor.ShelfPath +
                           "' not found in prefab '" + entry.Id + "'.");
                return false;
            }
            ShelfSource source;
            source.shelf = shelf;
            source.id = descriptor.Id;
            source.usableWidth = descriptor.UsableWidth > 0.0f ? descriptor.UsableWidth : MeasureShelfWidth(shelf);
            source.spacing = descriptor.SpacingOverride > 0.0f ? descriptor.SpacingOverride : spacing;
            // The switch is at 0 rather than above it: an override of 0 on an entry with padding
            // 0.05 gives 0, while -1 keeps 0.05.
            source.padding = descriptor.EdgePaddingOverride >= 0.0f ? descriptor.EdgePaddingOverride : padding;
            source.offset = descriptor.LocalPositionOffset;
            shelves.push_back(std::move(source));
        }
        return true;
    }

    const auto descriptorMarkers = root.Object().GetAllInChildren<ShelfDescriptorMarker>(Inactive::Include);
    if (!descriptorMarkers.empty())
    {
        for (const ShelfDescriptorMarker* marker : descriptorMarkers)
        {
            ShelfSource source;
            source.shelf = &marker->Transform();
            source.id = marker->descriptorId.empty() ? marker->Object().Name() : marker->descriptorId;
            source.usableWidth =
                marker->usableWidthOverride > 0.0f ? marker->usableWidthOverride : MeasureShelfWidth(source.shelf);
            source.spacing = marker->spacingOverride > 0.0f ? marker->spacingOverride : spacing;
            source.padding = marker->edgePaddingOverride >= 0.0f ? marker->edgePaddingOverride : padding;
            source.offset = marker->localAnchorOffset;
            shelves.push_back(std::move(source));
        }
        return true;
    }

    const auto slotMarkers = root.Object().GetAllInChildren<ShelfSlotMarker>(Inactive::Include);
    if (!slotMarkers.empty())
    {
        for (const ShelfSlotMarker* marker : slotMarkers)
        {
            ShelfSource source;
            source.shelf = &marker->Transform();
            source.id = marker->Object().Name();
            source.usableWidth = MeasureShelfWidth(source.shelf);
            source.spacing = spacing;
            source.padding = padding;
            shelves.push_back(std::move(source));
        }
        return true;
    }

    Log::Error("[ShelfAnchorProvider] No shelf descriptors found for prefab '" + entry.Id +
               "' (expected ShelfDescriptorMarker components or ShelfSlotMarker).");
    return false;
}

// The layout is settled first because it is the step that can fail, and nothing has been created
// in the scene by then.
bool ShelfAnchorProvider::GenerateAnchorsForShelf(const ShelfSource& source, float bookWidth,
                                                  std::vector<Ref<WorldTransform>>& buffer, int32_t forcedColumns,
                                                  int32_t rows)
{
    ShelfLayout layout;
    if (!TryResolveLayout(source, bookWidth, forcedColumns, layout))
        return false;

    WorldTransform& shelf = *source.shelf;
    WorldTransform* marker = nullptr;
    TryGetAnchorMarker(&shelf, marker);
    WorldTransform& group = CreateGroupTransform(source.id, shelf, marker);
    // Recorded before any anchor is placed, so the next dispose finds this group even when a later
    // shelf fails.
    _generatedGroups.emplace_back(&group);

    layout.rows = rows;
    // The shelf height is shared evenly: 0.9 over 3 rows gives 0.3 each.
    layout.rowHeight = MeasureShelfHeight(&shelf) / static_cast<float>(std::max(rows, 1));
    // The negated test also catches NaN, which a plain <= 0 would let through.
    if (!(layout.rowHeight > 0.0f))
        layout.rowHeight = kDefaultRowHeight;
    ResolveColumnPitch(source, bookWidth, forcedColumns, marker, layout);
    PlaceAnchors(source, marker, group, layout, buffer);
    return true;
}

bool ShelfAnchorProvider::TryResolveLayout(const ShelfSource& source, float bookWidth, int32_t forcedColumns,
                                           ShelfLayout& layout)
{
    const float usableWidth = source.usableWidth;
    if (usableWidth <= 0.0f)
    {
        Log::Error("[ShelfAnchorProvider] Shelf '" + source.id + "' has invalid usable width (<= 0).");
        return false;
    }
    layout.spacing = source.spacing <= 0.0f ? ShelfCapacityCalculator::kDefaultSpacing : source.spacing;
    layout.padding = source.padding < 0.0f ? 0.0f : source.padding;

    const int32_t count = EstimateSlotCount(usableWidth, bookWidth, layout.spacing, layout.padding);
    if (count <= 0)
    {
        Log::Error(Format("[ShelfAnchorProvider] Shelf '{0}' width {1:0.###} cannot host any book with bookWidth "
                          "{2:0.###} spacing {3:0.###} padding {4:0.###}.",
                          source.id, usableWidth, bookWidth, layout.spacing, layout.padding));
        return false;
    }
    layout.columns = count;
    if (forcedColumns >= 1)
    {
        layout.columns = std::min(forcedColumns, count);
        if (forcedColumns > count)
        {
            Log::Warning(Format("[ShelfAnchorProvider] Requested {0} slots on shelf '{1}' but only {2} fit with the "
                                "current catalog settings. Clamping to {3}.",
                                forcedColumns, source.id, count, layout.columns));
        }
    }
    return true;
}

// Finds the first column's centre, measured from the middle of the shelf, and the step to the
// next. A marker replaces that origin, so start stays 0 and the pitch is book plus spacing even
// when columns are forced.
void ShelfAnchorProvider::ResolveColumnPitch(const ShelfSource& source, float bookWidth, int32_t forcedColumns,
                                             const WorldTransform* marker, ShelfLayout& layout)
{
    const float usableWidth = source.usableWidth;
    layout.pitch = bookWidth + layout.spacing;
    layout.start = 0.0f;
    if (marker != nullptr)
        return;
    if (forcedColumns >= 1)
    {
        // The columns share the whole width; padding plays no part.
        layout.pitch = usableWidth / static_cast<float>(layout.columns);
        // Width 2.0 in 4 columns gives a pitch of 0.5 and a start of -0.75, so the centres are
        // -0.75, -0.25, 0.25 and 0.75.
        layout.start = layout.pitch / 2.0f - usableWidth / 2.0f;
    }
    else
    {
        // Packed from the left: width 2.0, padding 0.05 and books of 0.2 start at -0.85. Nine
        // columns at pitch 0.21 end at 0.83, and the last book's edge at 0.93 leaves 0.02 spare
        // before the right padding.
        layout.start = layout.padding + bookWidth / 2.0f - usableWidth / 2.0f;
    }
}

// Appends rows times columns entries for this shelf. With a marker, positions are worked out in
// world space along its axes; without one, in the shelf's local space and then converted. The
// offset and start are used only in the second case.
void ShelfAnchorProvider::PlaceAnchors(const ShelfSource& source, WorldTransform* marker, WorldTransform& group,
                                       const ShelfLayout& layout, std::vector<Ref<WorldTransform>>& buffer)
{
    WorldTransform& shelf = *source.shelf;
    const WorldTransform& basis = marker != nullptr ? *marker : shelf;
    const auto rotation = basis.Rotation();
    const Vector3 right = basis.Right().Normalized();
    const Vector3 up = basis.Up().Normalized();

    const int32_t rows = layout.rows;
    const Vector3 shelfScale = shelf.LossyScale();
    // LocalToWorldPoint applies the shelf's scale, so lengths are divided by it beforehand: at
    // scale 2 a pitch of 0.21 becomes 0.105 local and 0.21 again in the world.
    const float sx = ScaleInverse(shelfScale.x);
    const float sy = ScaleInverse(shelfScale.y);
    const float rowStep = layout.rowHeight * sy;
    // Centres the rows on the offset: 3 rows with a step of 0.3 lie at -0.3, 0 and 0.3.
    const float rowBase = -rowStep * static_cast<float>(rows - 1) / 2.0f;
    const Vector3 markerPosition = marker != nullptr ? marker->Position() : Vector3();

    for (int32_t r = 0; r < rows; ++r)
    {
        for (int32_t c = 0; c < layout.columns; ++c)
        {
            const int32_t n = r * layout.columns + c;
            Vector3 position;
            if (marker != nullptr)
            {
                // The marker itself serves as the shelf's slot 0. No object is made for it, and
                // since it stands outside the group it outlives a dispose.
                if (r == 0 && c == 0)
                {
                    buffer.emplace_back(marker);
                    continue;
                }
                const float rowOffset =
                    layout.rowHeight * (static_cast<float>(r) - static_cast<float>(rows - 1) / 2.0f);
                // The pitch is in library units, so the board's scale is applied: 0.21 at
                // unitScale 0.5 puts column 2 at 0.21 to the right of the marker.
                position =
                    markerPosition + up * rowOffset + right * (layout.pitch * source.unitScale * static_cast<float>(c));
            }
            else
            {
                const Vector3 local(source.offset.x + (layout.start + layout.pitch * static_cast<float>(c)) * sx,
                                    source.offset.y + rowBase + rowStep * static_cast<float>(r), source.offset.z);
                position = shelf.LocalToWorldPoint(local);
            }
            WorldTransform& anchor = CreateAnchorTransform(source.id, n, group);
            anchor.SetPositionAndRotation(position, rotation);
            anchor.SetLocalScale(Vector3(1.0f, 1.0f, 1.0f));
            buffer.emplace_back(&anchor);
        }
    }
}

WorldTransform& ShelfAnchorProvider::CreateGroupTransform(const std::string& shelfId, WorldTransform& shelf,
                                                          WorldTransform* origin)
{
    SceneObject& object = SceneObject::Create(GroupName(shelfId));
    WorldTransform& group = object.Transform();
    if (origin != nullptr)
    {
        group.SetPositionAndRotation(origin->Position(), origin->Rotation());
        group.SetLocalScale(Vector3(1.0f, 1.0f, 1.0f));
        group.SetParent(shelf, true);
    }
    else
    {
        group.SetParent(shelf, false);
        group.SetLocalPosition(Vector3());
        group.SetLocalRotation(Engine::Math::Quaternion::Identity());
        group.SetLocalScale(Vector3(1.0f, 1.0f, 1.0f));
    }
    return group;
}

WorldTransform& ShelfAnchorProvider::CreateAnchorTransform(const std::string& shelfId, int32_t slotIndex,
                                                           WorldTransform& parent)
{
    SceneObject& object = SceneObject::Create(AnchorName(shelfId, slotIndex));
    WorldTransform& anchor = object.Transform();
    anchor.SetParent(parent, false);
    return anchor;
}

// Passes the entry's values on unchanged, since the calculator applies the defaults. A shelf that
// cannot be found counts as 0 and the rest are still measured, whereas BuildAnchors stops there.
// Slot markers are not consulted, so a template with nothing else gives an empty list.
std::vector<int32_t> ShelfAnchorProvider::CalculateShelfCapacities(const LibraryPrefabCatalog::Entry& entry,
                                                                   WorldTransform* libraryRoot)
{
    if (libraryRoot == nullptr)
    {
        return {};
    }
    const LibraryBookGeometry geometry{entry.BookWidth, entry.BookSpacing, entry.EdgePadding};
    std::vector<ShelfCapacityInput> inputs;

    if (!entry.Shelves.empty())
    {
        for (const auto& descriptor : entry.Shelves)
        {
            ShelfCapacityInput input;
            WorldTransform* shelf = ResolveShelfTransform(libraryRoot, descriptor.ShelfPath);
            if (shelf == nullptr)
            {
                Log::Error("[ShelfAnchorProvider] Shelf '" + descriptor.Id + "' path '" + descriptor.ShelfPath +
                           "' not found while calculating capacities.");
                // Still appended below, so the result keeps one entry per catalog shelf in the
                // same order.
                input.Resolved = false;
            }
            else
            {
                input.UsableWidth = descriptor.UsableWidth;
                input.MeasuredWidth = descriptor.UsableWidth > 0.0f ? 0.0f : MeasureShelfWidth(shelf);
                input.SpacingOverride = descriptor.SpacingOverride;
                input.EdgePaddingOverride = descriptor.EdgePaddingOverride;
            }
            inputs.push_back(input);
        }
        return ShelfCapacityCalculator::CalculateShelfCapacities(geometry, inputs);
    }

    const auto markers = libraryRoot->Object().GetAllInChildren<ShelfDescriptorMarker>(Inactive::Include);
    if (markers.empty())
    {
        Log::Error("[ShelfAnchorProvider] No shelf descriptors available to calculate capacities.");
        return {};
    }
    for (const ShelfDescriptorMarker* marker : markers)
    {
        ShelfCapacityInput input;
        input.UsableWidth = marker->usableWidthOverride;
        input.MeasuredWidth = marker->usableWidthOverride > 0.0f ? 0.0f : MeasureShelfWidth(&marker->Transform());
        input.SpacingOverride = marker->spacingOverride;
        input.EdgePaddingOverride = marker->edgePaddingOverride;
        inputs.push_back(input);
    }
    return ShelfCapacityCalculator::CalculateShelfCapacities(geometry, inputs);
}

} // namespace QLX::Runtime
