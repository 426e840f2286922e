/*
 * Measures three costs of player state: a server call through the embedded cloud, applying a large
 * match answer to the cache, and saving progress that is unchanged. Each benchmark first builds a
 * BenchWorld, outside its timed loop, and works through the static interfaces of the store, the
 * cache and the cloud. That state belongs to the whole process, so two BenchWorlds must not live
 * at once: the second would reset the first. Where a result arrives asynchronously, Wait runs
 * engine frames until the task completes.
 */
#include "game/serverhost/ServerHost.h"
#include "game/state/CloudCodeApi.h"
#include "game/state/LevelProgressStore.h"
#include "game/state/PlayerStateCache.h"
#include "platform/cloud/Auth.h"
#include "platform/cloud/Cloud.h"
#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/FrameHooks.h"
#include "platform/io/Directory.h"
#include "platform/io/Paths.h"
#include "platform/prefs/Preferences.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace QLX;

namespace
{

// A fresh data folder, a manual clock, the game server in the embedded cloud and a signed-in player.
class BenchWorld
{
  public:
    // The order matters: the data folder and the clock are in place before the resets, so whatever
    // starts afterwards uses them, and the server is installed before the cloud initialises and
    // the player signs in.
    BenchWorld()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qlx-state-bench-XXXXXX").string();
        _dir = ::mkdtemp(pattern.data()) ? pattern : std::filesystem::temp_directory_path().string();
        Engine::IO::Paths::SetPersistentDataOverride(_dir);
        Engine::Core::Clock::SetProvider(clock);
        Engine::World::ResetEngineForTests();
        Engine::Cloud::Cloud::ResetForTests();
        Engine::Prefs::Preferences::ResetForTests();
        Playground::PlayerStateCache::ResetForTests();
        Playground::ServerHostOptions options;
        options.receiptKey = "bench-key";
        Playground::ServerHost::Install(options);
        Wait(Engine::Cloud::Cloud::InitializeAsync());
        Wait(Engine::Cloud::Auth::SignInAnonymouslyAsync());
    }

    // Takes the server down before the state it worked with. The clock member outlives this body,
    // so it still exists during the resets and is no longer the provider when it is released.
    ~BenchWorld()
    {
        Playground::ServerHost::Uninstall();
        Engine::Prefs::Preferences::ResetForTests();
        Playground::PlayerStateCache::ResetForTests();
        Engine::Cloud::Cloud::ResetForTests();
        Engine::World::ResetEngineForTests();
        Engine::Core::Clock::SetProvider(nullptr);
        Engine::IO::Paths::ResetOverrides();
        Engine::IO::Directory::Delete(_dir, true);
    }

    // Returns at once for a completed task. There is no limit on the frames it runs, so a task
    // passed here must be able to finish while this thread does nothing but run frames.
    template <class T> static void Wait(const Engine::World::Task<T>& task)
    {
        while (!task.IsCompleted())
            Engine::World::FrameLoop::RunFrame();
    }

    // Time stands still until a benchmark advances it. The member is initialised before the
    // constructor's body, which hands it to Clock::SetProvider.
    std::shared_ptr<Engine::Core::ManualClock> clock = std::make_shared<Engine::Core::ManualClock>(
        Engine::Core::DateTime(2024, 3, 10, 12, 0, 0, 0, Engine::Core::DateTimeKind::Utc));

  private:
    std::string _dir;
};

// One "GetPlayerState" through the client, the embedded cloud and the server, with its log lines, until its
// answer is back on the main thread.
void BM_ServerCallThroughEmbeddedCloud(benchmark::State& state)
{
    BenchWorld world;
    const std::vector<int32_t> ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (auto _ : state)
    {
        // A second of play between calls keeps the player inside the server's rate limit.
        world.clock->AdvanceSeconds(1.0);
        auto task = Playground::CloudCodeApi::GetPlayerStateAsync(ids, true);
        BenchWorld::Wait(task);
        if (!task.Result())
            state.SkipWithError("the call failed");
        benchmark::DoNotOptimize(task.Result());
    }
}
BENCHMARK(BM_ServerCallThroughEmbeddedCloud)->Unit(benchmark::kMicrosecond);

// A match answer naming 1000 levels applied to the cache, including the mirror write and its flush to disk.
void BM_ApplyThousandLevelStateWithMirror(benchmark::State& state)
{
    BenchWorld world;
    Playground::ApplyMatchDeltasResponse answer;
    answer.wallet = Playground::CloudWallet{1200, 3, 2, 1};
    answer.progressSummary = Playground::CloudProgressSummary{2000, 1001, 1000, 17};
    // The daily state needs a value before its field can be reached through the arrow on the next
    // line.
    answer.daily = Playground::CloudDailyState{};
    answer.daily->cycleLength = 8;
    for (int level = 1; level <= 1000; ++level)
    {
        // The values cycle through 0 to 3 here and 0 to 50 below; level 1000 gets 1000 % 4 = 0 and
        // 1000 % 51 = 31.
        answer.levels.emplace_back(std::to_string(level), level % 4);
        answer.levelBestCoins.emplace_back(std::to_string(level), level % 51);
    }
    // Built once and applied again in each iteration, so from the second round on the cache is
    // given an answer it has already taken in.
    const std::optional<Playground::ApplyMatchDeltasResponse> response(std::move(answer));
    int coins = 0;
    for (auto _ : state)
    {
        Playground::PlayerStateCache::ApplyMatchResponse(response);
        benchmark::DoNotOptimize(coins += Playground::PlayerStateCache::GetCoins());
    }
    state.counters["levels"] = static_cast<double>(Playground::PlayerStateCache::LoadedLevelCount());
}
BENCHMARK(BM_ApplyThousandLevelStateWithMirror)->Unit(benchmark::kMicrosecond);

// Saving progress of 300 levels that has not changed: one read and a compare, no write.
void BM_SaveUnchangedProgressOf300Levels(benchmark::State& state)
{
    BenchWorld world;
    Runtime::LevelProgressData data;
    for (int level = 1; level <= 300; ++level)
        data.levels.emplace_back(level, level % 4, level % 51);
    data.environmentStars = {{"LIBRARY_DEFAULT", 120}, {"LIBRARY_ATTIC", 40}};
    data.displayName = "Reader";
    // Totals are recomputed after the lists are filled, since levels added later would not be
    // counted.
    data.RecomputeTotals();
    Runtime::LevelProgressStore::SaveAsync(data);
    // The loop saves the copy read back from the store, not the one built above, so the data
    // compared has been through one save and load.
    const Runtime::LevelProgressData loaded = Runtime::LevelProgressStore::LoadLocalOnly();
    for (auto _ : state)
    {
        // The task is not waited for and no frames run here, so the time covers what SaveAsync
        // does before it returns.
        auto task = Runtime::LevelProgressStore::SaveAsync(loaded);
        benchmark::DoNotOptimize(task.IsCompleted());
    }
}
BENCHMARK(BM_SaveUnchangedProgressOf300Levels)->Unit(benchmark::kMicrosecond);

} // namespace
