/*
 * Waits out a real-time pause, then publishes a transition request for the target taken from the
 * interlude context.
 */
#include "FlowDemoInterludeAdvance.h"
#include "platform/engine/Routines.h"

#include "framework/core/EventBus.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/sceneflow/SceneFlowInterludeContext.h"

namespace FlowDemo
{

using DIVovoziDozo::SceneFlow::AppState;

void FlowDemoInterludeAdvance::OnStart()
{
    StartRoutine(Advance());
}

Engine::World::Routine FlowDemoInterludeAdvance::Advance()
{
    co_await Engine::World::Wait::RealSeconds(delaySeconds);
    AppState target = AppState::Home;
    // Target is set again on failure, so the request goes to Home whatever a failed call left in
    // it.
    if (!DIVovoziDozo::SceneFlow::SceneFlowInterludeContext::TryConsumePendingTarget(target))
        target = AppState::Home;
    DIVovoziDozo::EventBus::Publish(DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent(target));
}

} // namespace FlowDemo
