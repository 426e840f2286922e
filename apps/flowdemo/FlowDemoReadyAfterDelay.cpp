/*
 * After a real-time pause, marks the ready gate that is active at that moment, or does nothing
 * when there is none.
 */
#include "FlowDemoReadyAfterDelay.h"
#include "platform/engine/Routines.h"

#include "framework/sceneflow/SceneReadyGate.h"

namespace FlowDemo
{

void FlowDemoReadyAfterDelay::OnStart()
{
    StartRoutine(MarkLater());
}

Engine::World::Routine FlowDemoReadyAfterDelay::MarkLater()
{
    co_await Engine::World::Wait::RealSeconds(delaySeconds);
    if (auto* gate = DIVovoziDozo::SceneFlow::SceneReadyGate::Active())
        gate->MarkReady();
}

} // namespace FlowDemo
