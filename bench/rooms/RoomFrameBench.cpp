#include "game/board/BoardModule.h"
#include "game/levels/LevelsModule.h"
#include "game/rooms/RoomsModule.h"
#include "game/rooms/content/RoomScene.h"

#include "platform/anim/NavAgent.h"
#include "platform/app/TestHost.h"
#include "platform/engine/Find.h"
#include "platform/math/Vector3.h"
#include "platform/render/Render.h"

#include <benchmark/benchmark.h>

using namespace Engine;

namespace
{

// CPU cost of one frame of the library room, headless (engine frame, the mascot's agent, animator and tap handling,
// the lamps' polling, the shelves' particles, the null render step), with the mascot walking between two far
// points of the room the whole time.
void BM_RoomFrameMascotWalking(benchmark::State& state)
{
    App::TestHost host;
    QLX::Runtime::BoardModule::RegisterTypes();
    QLX::Runtime::LevelsModule::RegisterTypes();
    QLX::Playground::RoomsModule::RegisterTypes();
    host.Start(QLX::Playground::RoomScene::SceneName);
    host.Step(30);
    auto* agent = World::FindFirst<Anim::NavAgent>();
    if (agent == nullptr)
    {
        state.SkipWithError("no mascot in the room");
        return;
    }
    const Math::Vector3 ends[2] = {{-2.6f, 0.0f, -2.5f}, {2.6f, 0.0f, 7.6f}};
    int leg = 0;
    agent->SetDestination(ends[leg]);
    for (auto _ : state)
    {
        host.Step(1, 1.0 / 60.0);
        if (!agent->HasPath() || agent->RemainingDistance() < 0.3f)
        {
            leg = 1 - leg;
            agent->SetDestination(ends[leg]);
        }
    }
    state.counters["draw_calls"] = Render::LastFrameStats().drawCalls;
    state.counters["ui_batches"] = Render::LastFrameStats().uiBatches;
}
BENCHMARK(BM_RoomFrameMascotWalking)->Unit(benchmark::kMicrosecond);

} // namespace
