#include "game/levels/detail/LibraryMeasure.h"

#include "game/levels/LevelGenProfile.h"
#include "game/levels/detail/LevelGenLayout.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace QLX::Runtime::detail
{

namespace
{

constexpr int32_t kFallbackColumns = 6;

int32_t FindUsable(const std::vector<LibraryMeasure::Candidate>& catalog, const std::string& id)
{
    for (size_t i = 0; i < catalog.size(); ++i)
    {
        if (catalog[i].id == id)
            return catalog[i].hasTemplate ? static_cast<int32_t>(i) : -1;
    }
    return -1;
}

} // namespace

LibraryMeasure::Selection LibraryMeasure::SelectEntry(const LevelGenProfile&, int32_t)
{
    // No library catalog is registered in this build: the generator uses its fallback layout.
    return {};
}

std::vector<int32_t> LibraryMeasure::TryCalculateShelfCapacities(const Selection&)
{
    return {};
}

int32_t LibraryMeasure::DetermineColumns(const Selection&, int32_t, int32_t)
{
    return kFallbackColumns;
}

int32_t LibraryMeasure::TrySelectLibraryEntry(const LevelGenProfile& profile, const std::vector<Candidate>& catalog,
                                              int32_t shelfCount)
{
    if (!profile.libraryId.empty())
    {
        const int32_t byId = FindUsable(catalog, profile.libraryId);
        if (byId >= 0)
            return byId;
    }
    const std::string tier = LevelGenLayout::TierId(shelfCount);
    return tier.empty() ? -1 : FindUsable(catalog, tier);
}

int32_t LibraryMeasure::TrySelectClosestLibraryEntry(const LevelGenProfile& profile,
                                                     const std::vector<Candidate>& catalog)
{
    const int32_t requested = std::max(1, profile.shelves);
    int32_t best = -1;
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < catalog.size(); ++i)
    {
        const Candidate& c = catalog[i];
        if (c.id.empty() || !c.hasTemplate || c.shelfDescriptorCount <= 0)
            continue;
        const int64_t distance = std::llabs(static_cast<int64_t>(c.shelfDescriptorCount) - requested);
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
    return !catalog.empty() && catalog.front().hasTemplate ? 0 : -1;
}

int32_t LibraryMeasure::ColumnsFromAnchors(const std::string& entryId, int32_t anchorCount,
                                           int32_t shelfDescriptorCount, int32_t shelfCount, int32_t rows)
{
    if (anchorCount <= 0)
        return kFallbackColumns;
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
    if (perRow <= 1)
        perRow = std::max(2, static_cast<int32_t>(std::ceil(perShelf)));
    return std::max(2, perRow);
}

} // namespace QLX::Runtime::detail
