/*
 * Picks a library entry from the registered prefab catalog, then derives shelf capacities or a
 * column count from a short-lived copy of its template. SelectEntry reduces the entries to plain
 * candidates, so the choice itself works without prefabs. The Selection it returns holds an index
 * that both measuring methods look up again in the registered catalog, so it is valid only while
 * the entries keep their order. A standard exception during measuring is logged and becomes an
 * empty list or the fallback column count.
 */
#include "game/levels/detail/LibraryMeasure.h"

#include "game/board/LibraryCatalogRegistry.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/board/ShelfAnchorProvider.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/detail/LevelGenLayout.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>

namespace QLX::Runtime::detail
{

namespace
{

// Used when there is no entry, no template, no anchor, or when measuring throws.
constexpr int32_t kFallbackColumns = 6;

// The first entry with the id decides: if it has no template the result is -1, even when a later
// entry repeats the id with one.
int32_t FindUsable(const std::vector<LibraryMeasure::Candidate>& catalog, const std::string& id)
{
    for (size_t i = 0; i < catalog.size(); ++i)
    {
        if (catalog[i].id == id)
            return catalog[i].hasTemplate ? static_cast<int32_t>(i) : -1;
    }
    return -1;
}

// A default Selection has index -1 and so yields null, as does an index past the end of the
// current catalog.
const LibraryPrefabCatalog::Entry* EntryOf(const LibraryMeasure::Selection& selection)
{
    const LibraryPrefabCatalog* catalog = LibraryCatalogRegistry::Catalog();
    if (catalog == nullptr || selection.index < 0 || static_cast<size_t>(selection.index) >= catalog->Entries().size())
        return nullptr;
    return &catalog->Entries()[static_cast<size_t>(selection.index)];
}

// A temporary instance of a library template, measured and destroyed at once whatever happens.
class MeasuringInstance
{
  public:
    explicit MeasuringInstance(const Engine::World::Template& source) : _object(&Engine::World::Instantiate(source)) {}
    ~MeasuringInstance() { Engine::World::DestroyNow(*_object); }
    // Copying is barred because two holders would destroy the same scene object twice.
    MeasuringInstance(const MeasuringInstance&) = delete;
    MeasuringInstance& operator=(const MeasuringInstance&) = delete;

    Engine::World::Transform& Root() const { return _object->Transform(); }
    // Inactive children count too, so a provider on a disabled part of the template is reused. One
    // that has to be added sits on the temporary copy and goes away with it.
    ShelfAnchorProvider& Provider() const
    {
        if (auto* found = _object->GetInChildren<ShelfAnchorProvider>(Engine::World::Inactive::Include))
            return *found;
        return *_object->AddComponent<ShelfAnchorProvider>();
    }

  private:
    Engine::World::SceneObject* _object;
};

} // namespace

LibraryMeasure::Selection LibraryMeasure::SelectEntry(const LevelGenProfile& profile, int32_t shelfCount)
{
    // The default status is NoCatalog, so returning early reports a missing or empty catalog
    // without setting anything.
    Selection selection;
    const LibraryPrefabCatalog* catalog = LibraryCatalogRegistry::Catalog();
    if (catalog == nullptr || catalog->Entries().empty())
        return selection;
    // One candidate per entry in the same order, entries without a template included, so an index
    // into this list is also an index into the catalog.
    std::vector<Candidate> candidates;
    for (const LibraryPrefabCatalog::Entry& entry : catalog->Entries())
        candidates.push_back({entry.Id, entry.Prefab.Get() != nullptr, static_cast<int32_t>(entry.Shelves.size())});
    int32_t index = TrySelectLibraryEntry(profile, candidates, shelfCount);
    if (index < 0)
        index = TrySelectClosestLibraryEntry(profile, candidates);
    if (index < 0)
    {
        selection.status = SelectionStatus::NotFound;
        return selection;
    }
    selection.status = SelectionStatus::Found;
    selection.index = index;
    selection.entryId = candidates[static_cast<size_t>(index)].id;
    return selection;
}

std::vector<int32_t> LibraryMeasure::TryCalculateShelfCapacities(const Selection& selection)
{
    const LibraryPrefabCatalog::Entry* entry = EntryOf(selection);
    if (entry == nullptr || entry->Prefab.Get() == nullptr)
        return {};
    try
    {
        MeasuringInstance instance(*entry->Prefab.Get());
        // The returned reference is not needed; the call makes sure that the copy carries a
        // provider before the calculation gets its root.
        instance.Provider();
        return ShelfAnchorProvider::CalculateShelfCapacities(*entry, &instance.Root());
    }
    catch (const std::exception& e)
    {
        // Unwinding has already destroyed the temporary copy by the time this handler runs.
        Engine::Core::Log::Warning("[LevelGenerator] Failed to calculate capacities for library '" + entry->Id +
                                   "': " + e.what());
        return {};
    }
}

int32_t LibraryMeasure::DetermineColumns(const Selection& selection, int32_t shelfCount, int32_t rows)
{
    const LibraryPrefabCatalog::Entry* entry = EntryOf(selection);
    if (entry == nullptr || entry->Prefab.Get() == nullptr)
        return kFallbackColumns;
    try
    {
        MeasuringInstance instance(*entry->Prefab.Get());
        ShelfAnchorProvider& provider = instance.Provider();
        // The anchors have to be built on this copy first, since the column count below is taken
        // from their number.
        provider.BuildAnchors(*entry, &instance.Root(), 0, rows);
        return ColumnsFromAnchors(entry->Id, static_cast<int32_t>(provider.Anchors().size()),
                                  static_cast<int32_t>(entry->Shelves.size()), shelfCount, rows);
    }
    catch (const std::exception& e)
    {
        Engine::Core::Log::Warning("[LevelGenerator] Failed to derive columns for library '" + entry->Id +
                                   "': " + e.what());
        return kFallbackColumns;
    }
}

int32_t LibraryMeasure::TrySelectLibraryEntry(const LevelGenProfile& profile, const std::vector<Candidate>& catalog,
                                              int32_t shelfCount)
{
    // A requested id that is unknown or lacks a template is no failure; the choice moves on to the
    // tier.
    if (!profile.libraryId.empty())
    {
        const int32_t byId = FindUsable(catalog, profile.libraryId);
        if (byId >= 0)
            return byId;
    }
    const std::string tier = LevelGenLayout::TierId(shelfCount);
    // An empty tier id selects nothing, which also keeps it from matching an entry that has no id.
    return tier.empty() ? -1 : FindUsable(catalog, tier);
}

int32_t LibraryMeasure::TrySelectClosestLibraryEntry(const LevelGenProfile& profile,
                                                     const std::vector<Candidate>& catalog)
{
    // Compares against the shelves of the profile, not the shelf count given to SelectEntry, and
    // treats zero or less as one.
    const int32_t requested = std::max(1, profile.shelves);
    int32_t best = -1;
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < catalog.size(); ++i)
    {
        const Candidate& c = catalog[i];
        if (c.id.empty() || !c.hasTemplate || c.shelfDescriptorCount <= 0)
            continue;
        // Widened to 64 bits so that the difference cannot overflow.
        const int64_t distance = std::llabs(static_cast<int64_t>(c.shelfDescriptorCount) - requested);
        // The strict comparison keeps the earlier entry on a tie: for 4 requested shelves, entries
        // with 3 and then 5 are both 1 away, and the one with 3 wins.
        if (distance < bestDistance)
        {
            best = static_cast<int32_t>(i);
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    if (best >= 0)
        return best;
    // The last resort accepts a first entry without id or shelf descriptors, but it still needs a
    // template.
    return !catalog.empty() && catalog.front().hasTemplate ? 0 : -1;
}

// Splits the anchors evenly over shelves and then rows, rounding down: 72 anchors on 3 shelves
// with 2 rows give 24 per shelf and 12 columns.
int32_t LibraryMeasure::ColumnsFromAnchors(const std::string& entryId, int32_t anchorCount,
                                           int32_t shelfDescriptorCount, int32_t shelfCount, int32_t rows)
{
    if (anchorCount <= 0)
        return kFallbackColumns;
    // The entry's own shelf count wins over the requested one, because the anchors were built from
    // that entry.
    const int32_t shelves = shelfDescriptorCount > 0 ? shelfDescriptorCount : std::max(1, shelfCount);
    const float perShelf = static_cast<float>(anchorCount) / std::max(1.0f, static_cast<float>(shelves));
    const int32_t rowCount = std::max(1, rows);
    int32_t perRow = static_cast<int32_t>(std::floor(perShelf / static_cast<float>(rowCount)));
    if (perShelf < static_cast<float>(rowCount))
    {
        Engine::Core::Log::Warning(Engine::Core::Format(
            "[LevelGenerator] Library '{0}' provides insufficient anchors per shelf ({1:0.##}) for {2} rows. "
            "Columns clamped to {3}.",
            entryId, perShelf, rowCount, perRow));
    }
    // With one column or none per row, the whole shelf is counted as a single row instead. 10
    // anchors on 2 shelves with 4 rows give 5 per shelf and 1 per row, so the result is 5 columns.
    // It never falls below 2.
    if (perRow <= 1)
        perRow = std::max(2, static_cast<int32_t>(std::ceil(perShelf)));
    return std::max(2, perRow);
}

} // namespace QLX::Runtime::detail
