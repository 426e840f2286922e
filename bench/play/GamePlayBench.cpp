#include "game/board/BoardModule.h"
#include "game/board/RuntimeLevelConfigStore.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/LevelsModule.h"
#include "game/play/GamePlayScene.h"

#include "platform/app/TestHost.h"
#include "platform/assets/Resources.h"
#include "platform/render/Render.h"

#include <benchmark/benchmark.h>

using namespace Engine;

namespace
{

// The largest shipped board: three shelves of seven books, the library finale.
constexpr const char* kLargestProfile = "LevelGen/Shipped/Level21_LibraryFinale";
constexpr int kLargestSeed = 1777;

void StartGamePlay(App::TestHost& host)
{
    QLX::Runtime::BoardModule::RegisterTypes();
    QLX::Runtime::LevelsModule::RegisterTypes();
    QLX::Playground::GamePlayScene::Register();
    host.Start("GamePlay");
    auto profile = Assets::Resources::Load<QLX::Runtime::LevelGenProfile>(kLargestProfile);
    QLX::Runtime::RuntimeLevelConfigStore::Set(profile.Get(), kLargestSeed);
    // Past the start: the level is pushed, the books are built and the HUD has laid out.
    host.Step(30);
}

// CPU cost of one whole gameplay frame, headless (engine frame, HUD refreshes, the countdown, the null render step),
// with the runtime HUD over the board. The drag in progress joins once the board interaction is in the scene.
void BM_GamePlayFrameHeadless(benchmark::State& state)
{
    App::TestHost host;
    StartGamePlay(host);
    for (auto _ : state)
        host.Step(1, 1.0 / 60.0);
    state.counters["draw_calls"] = Render::LastFrameStats().drawCalls;
    state.counters["ui_batches"] = Render::LastFrameStats().uiBatches;
}
BENCHMARK(BM_GamePlayFrameHeadless)->Unit(benchmark::kMicrosecond);

} // namespace
