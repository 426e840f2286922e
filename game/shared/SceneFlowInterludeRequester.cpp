/*
 * Reaches a state by way of the interlude, storing the real target in the shared context and
 * publishing a request for Interlude.
 */
#include "game/shared/SceneFlowInterludeRequester.h"

#include "framework/core/EventBus.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/sceneflow/SceneFlowInterludeContext.h"

namespace QLX::Playground
{

void SceneFlowInterludeRequester::RequestInterludeThen(AppState targetState)
{
    // Set before publishing, so a listener that reacts at once finds the target.
    DIVovoziDozo::SceneFlow::SceneFlowInterludeContext::SetPendingTarget(targetState);
    DIVovoziDozo::EventBus::Publish(DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent(AppState::Interlude));
}

void SceneFlowInterludeRequester::RequestGameplay()
{
    RequestInterludeThen(AppState::Gameplay);
}

} // namespace QLX::Playground
