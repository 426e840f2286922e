/*
 * Turns a seed and a profile into a finished level description in one pass: resolve the shelves,
 * build the catalogue and visuals, lay out the solved arrangement, disorder a copy of it, then
 * derive the time limit and the locks. The steps share one context, and their order matters
 * because the later ones read what the disorder step leaves there.
 */
#include "game/levels/LevelGenerator.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "game/board/LevelRuntimeConfig.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/SubtractiveRandom.h"
#include "game/levels/detail/LevelGenContext.h"
#include "game/levels/detail/LevelGenDisorder.h"
#include "game/levels/detail/LevelGenLayout.h"
#include "game/levels/detail/LevelGenVisuals.h"
#include "platform/core/Errors.h"

namespace QLX::Runtime
{

using detail::LevelGenDisorder;
using detail::LevelGenLayout;

std::shared_ptr<const LevelRuntimeConfig> LevelGenerator::Generate(int32_t seed, const LevelGenProfile* profile)
{
    // A profile that is no longer alive is refused like a null one.
    if (profile == nullptr || !profile->IsAlive())
        throw Engine::Core::ArgumentNullError("profile");
    const LevelGenProfile& p = *profile;

    const detail::LibraryLayout layout = LevelGenLayout::ResolveLibraryLayout(p);
    SubtractiveRandom random(seed);
    // An image mosaic has one band whatever the profile says; otherwise rowsPerShelf counts but
    // not below 1, so 0 gives 1 and 3 gives 3.
    const int32_t bands = p.primaryRule == RuleId::ImageMosaic ? 1 : std::max(1, p.rowsPerShelf);
    std::optional<std::vector<int32_t>> perShelf;
    if (!layout.columnsPerShelf.empty())
        perShelf = layout.columnsPerShelf;
    const BoardDimensions shape(layout.shelfCount, 1, layout.columnCount, perShelf);
    const bool targetOrdinals = p.secondaryRule == RuleId::TargetOrder && p.useTargetOrdinal;

    const detail::SymbolMaps maps = LevelGenLayout::CreateSymbolMaps(seed, p, layout.shelfCount, bands);
    detail::LevelGenContext ctx{p, shape, bands, {}, {}, {}, random};
    ctx.catalog = LevelGenLayout::CreateCatalog(shape, bands, p, targetOrdinals, maps);
    std::vector<BookVisualDescriptor> visuals =
        detail::LevelGenVisuals::CreateVisualDescriptors(ctx.catalog, targetOrdinals, p);
    ctx.goal.resize(static_cast<size_t>(shape.TotalSlots()));
    // In the solved arrangement slot i holds the value i, so six slots give 0 to 5; start begins
    // as the same list and is then disordered.
    for (size_t i = 0; i < ctx.goal.size(); ++i)
        ctx.goal[i] = static_cast<int32_t>(i);
    ctx.start = ctx.goal;

    LevelGenDisorder::Run(ctx);
    // An estimate of 0 is raised to 1, so the time calculation and the level see at least one
    // swap.
    const float estimatedMinSwaps = static_cast<float>(std::max(1, ctx.minSwaps));
    const int32_t timeSeconds = LevelGenDisorder::ComputeTimeSeconds(p, estimatedMinSwaps);
    // Takes the start layout as the disorder step left it, so it cannot move above Run.
    detail::LockData locks = LevelGenDisorder::CreateLockData(shape, ctx.start, ctx.goal,
                                                              static_cast<int32_t>(ctx.catalog.size()), p, random);

    return std::make_shared<LevelRuntimeConfig>(LevelRuntimeConfig::Params{
        .seed = seed,
        .dimensions = shape,
        .primaryRule = p.primaryRule,
        .secondaryRule = p.secondaryRule,
        .timeSeconds = timeSeconds,
        .libraryId = layout.libraryId,
        .catalog = ctx.catalog,
        .startLayout = ctx.start,
        .goalLayout = ctx.goal,
        .visuals = visuals,
        .disorder = LevelDisorderSnapshot(ctx.misplacements, ctx.cycles, ctx.decoys, p.lockedBooksPercent,
                                          p.blockedSlotsPercent),
        .qolSettings = LevelQolSettings(p.smartSwapEnabled, p.hintLimit, p.undoLimit),
        .estimatedMinSwaps = estimatedMinSwaps,
        .lockedBooks = locks.lockedBooks,
        .blockedSlots = locks.blockedSlots,
        .logicalBandsPerShelf = bands,
    });
}

} // namespace QLX::Runtime
