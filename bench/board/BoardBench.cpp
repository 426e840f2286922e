/*
 * Measures two costs of a level's board: judging an unchanged grid against its rules, and a whole
 * swap through the controller with listeners attached. Both use the same made-up level, in which
 * the goal puts every book in the slot of its own number and the start is a fixed shuffle of that.
 * The first needs only board objects. The second needs a running scene, so it sets up clock,
 * engine and loader, runs one frame to bring the controller up, and only then hands over the
 * level; it undoes this at the end.
 */
#include "game/board/BoardController.h"
#include "game/board/BoardValidator.h"
#include "game/board/LevelRuntimeLoader.h"

#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <numeric>
#include <vector>

using namespace QLX::Runtime;

namespace
{

constexpr int kShelves = 10;
constexpr int kRows = 2;
constexpr int kColumns = 12;
// 10 * 2 * 12 = 240, the length of the catalog, both layouts and every list with one entry a slot.
constexpr int kSlots = kShelves * kRows * kColumns;
// Two colour groups side by side on every row, volumes rising inside each group.
constexpr int kBands = 2;

std::vector<BookMeta> MakeCatalog()
{
    std::vector<BookMeta> catalog(kSlots);
    for (int slot = 0; slot < kSlots; ++slot)
    {
        // Rows are counted through all shelves, so every band gets a colour of its own. Slot 31 is
        // row 2, column 7, band 7 / 6 = 1: colour 2 * 2 + 1 = 5, volume 7 % 6 = 1.
        const int row = slot / kColumns;
        const int column = slot % kColumns;
        const int band = column / (kColumns / kBands);
        BookMeta& book = catalog[static_cast<size_t>(slot)];
        book.Id = slot;
        book.GroupMask = BookGroupMask::ColorPalette;
        book.ColorIndex = row * kBands + band;
        book.VolumeIndex = column % (kColumns / kBands);
    }
    return catalog;
}

// A start layout that leaves most rows unsolved: a fixed shuffle of the goal.
std::vector<int32_t> MakeStart()
{
    std::vector<int32_t> layout(kSlots);
    std::iota(layout.begin(), layout.end(), 0);
    // The fixed start value gives the same layout in every run, which keeps timings comparable.
    uint32_t state = 12345u;
    for (int i = kSlots - 1; i > 0; --i)
    {
        // Unsigned arithmetic wraps by definition. The first step gives 87628868, and 87628868 %
        // 240 = 68, so slots 239 and 68 trade books; swapping keeps each book in the layout
        // exactly once.
        state = state * 1664525u + 1013904223u;
        std::swap(layout[static_cast<size_t>(i)], layout[state % static_cast<uint32_t>(i + 1)]);
    }
    return layout;
}

std::shared_ptr<const LevelRuntimeConfig> MakeConfig()
{
    const auto catalog = MakeCatalog();
    std::vector<int32_t> goal(kSlots);
    std::iota(goal.begin(), goal.end(), 0);
    // Designated initialisers must follow the order in which Params declares its fields. The band
    // count has to match the one MakeCatalog used for the colours.
    return std::make_shared<const LevelRuntimeConfig>(LevelRuntimeConfig::Params{
        .seed = 1,
        .dimensions = BoardDimensions(kShelves, kRows, kColumns),
        .primaryRule = RuleId::ColorPalette,
        .secondaryRule = RuleId::Volumes,
        .timeSeconds = 180,
        .libraryId = "LIBRARY_TIER10",
        .catalog = catalog,
        .startLayout = MakeStart(),
        .goalLayout = goal,
        .visuals = std::vector<BookVisualDescriptor>(kSlots),
        .qolSettings = LevelQolSettings(false, 3, 5),
        .lockedBooks = std::vector<bool>(kSlots, false),
        .blockedSlots = std::vector<bool>(kSlots, false),
        .logicalBandsPerShelf = kBands,
    });
}

void BM_BoardValidatorEvaluate(benchmark::State& state)
{
    const auto config = MakeConfig();
    // States, grid and validator are built outside the loop, so only Evaluate is timed.
    auto start = std::make_shared<BoardState>(config->Dimensions(), config->Catalog(), config->StartLayout());
    auto goal = std::make_shared<BoardState>(config->Dimensions(), config->Catalog(), config->GoalLayout());
    const BoardGrid grid(start, goal);
    const BoardValidator validator(config->PrimaryRule(), config->SecondaryRule(), kBands);
    for (auto _ : state)
    {
        auto result = validator.Evaluate(grid);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_BoardValidatorEvaluate);

void BM_BoardControllerTrySwapWithReason(benchmark::State& state)
{
    // This clock moves only when told to, so no level time passes while the swaps are measured.
    auto clock = std::make_shared<Engine::Core::ManualClock>();
    Engine::Core::Clock::SetProvider(clock);
    Engine::World::ResetEngineForTests();
    LevelRuntimeLoader::ResetState();
    BoardController* controllerPtr = nullptr;
    Engine::World::Scenes::Register("BoardBench",
                                    [&controllerPtr](Engine::World::Scene&)
                                    {
                                        auto& level = Engine::World::SceneObject::Create("Level");
                                        level.AddComponent<LevelRuntimeLoader>();
                                        controllerPtr = level.AddComponent<BoardController>();
                                    });
    // The builder above fills controllerPtr when the scene is brought up, so the frame below must
    // run before the pointer is used.
    Engine::World::Scenes::LoadAsync("BoardBench");
    clock->AdvanceSeconds(1.0 / 60.0);
    Engine::World::FrameLoop::RunFrame();
    BoardController& controller = *controllerPtr;
    LevelRuntimeLoader::PushPreview(MakeConfig());
    // A subscriber on every event, as the view, the timer and the HUDs are in a level.
    int64_t seen = 0;
    controller.BoardEvaluated.Add([&](const BoardValidationResult& r) { seen += r.IsSolved() ? 1 : 0; });
    controller.SwapPerformed.Add([&](int a, int) { seen += a; });
    controller.SwapCountChanged.Add([&](int n) { seen += n; });
    int i = 0;
    for (auto _ : state)
    {
        BoardValidationResult result;
        BoardController::SwapFailureReason reason;
        // The pairs start 0 and 5, then 7 and 18. The two slots never coincide: they differ by 6i
        // + 5, which is odd, while 240 is even.
        const int a = (i * 7) % kSlots;
        const int b = (i * 13 + 5) % kSlots;
        ++i;
        benchmark::DoNotOptimize(controller.TrySwapWithReason(a, b, result, reason));
    }
    // Uses the sum, so that the compiler cannot drop the listeners' work.
    benchmark::DoNotOptimize(seen);
    // Runs while seen is still in scope, as the listeners hold references to it.
    Engine::World::ResetEngineForTests();
    LevelRuntimeLoader::ResetState();
    Engine::Core::Clock::SetProvider(nullptr);
}
BENCHMARK(BM_BoardControllerTrySwapWithReason);

} // namespace
