#include "game/board/BoardInteractionController.h"
#include "game/board/BoardModule.h"
#include "game/board/BoardView.h"
#include "game/board/BookView.h"
#include "game/board/RuntimeLevelConfigStore.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/LevelsModule.h"
#include "game/play/GamePlayScene.h"

#include "platform/app/TestHost.h"
#include "platform/assets/Resources.h"
#include "platform/engine/Find.h"
#include "platform/input/SyntheticInput.h"
#include "platform/render/Camera.h"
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
// with the runtime HUD over the board.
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

// The same frame while a book is dragged across the board: the pointer moves every frame.
void BM_GamePlayFrameDragging(benchmark::State& state)
{
    App::TestHost host;
    StartGamePlay(host);
    auto* view = World::FindFirst<QLX::Runtime::BoardView>();
    auto* interaction = World::FindFirst<QLX::Runtime::BoardInteractionController>();
    auto screenOf = [view](int32_t slot)
    {
        const auto screen = Render::Camera::Main()->WorldToScreen(view->GetOccupant(slot)->GetColliderWorldCenter());
        return Math::Vector2(screen.x, screen.y);
    };
    const Math::Vector2 a = screenOf(1);
    const Math::Vector2 b = screenOf(12);
    Input::SyntheticInput::MoveMouse(a.x, a.y);
    Input::SyntheticInput::PressMouse();
    host.Step(8);
    if (interaction == nullptr || !interaction->IsDragging())
        state.SkipWithError("the press did not become a drag");
    int64_t frame = 0;
    for (auto _ : state)
    {
        const float t = static_cast<float>(frame++ % 60) / 60.0f;
        const Math::Vector2 at = Math::Vector2::LerpUnclamped(a, b, t);
        Input::SyntheticInput::MoveMouse(at.x, at.y);
        host.Step(1, 1.0 / 60.0);
    }
    state.counters["draw_calls"] = Render::LastFrameStats().drawCalls;
    state.counters["ui_batches"] = Render::LastFrameStats().uiBatches;
    state.counters["dragging"] = interaction != nullptr && interaction->IsDragging() ? 1 : 0;
}
// Twenty seconds of play: the level's countdown must not end the drag.
BENCHMARK(BM_GamePlayFrameDragging)->Unit(benchmark::kMicrosecond)->Iterations(1200);

} // namespace
