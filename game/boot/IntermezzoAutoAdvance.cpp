/*
 * Runs the interlude's single timed step: enabling starts a routine that waits, chooses a state
 * and publishes one transition request on the event bus. Disabling stops the routine and arms the
 * component again.
 */
#include "game/boot/IntermezzoAutoAdvance.h"

#include "framework/core/EventBus.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/sceneflow/SceneFlowInterludeContext.h"
#include "platform/core/Fields.h"
#include "platform/engine/Wait.h"

namespace QLX::Playground
{

using DIVovoziDozo::SceneFlow::SceneFlowInterludeContext;

const Engine::Core::FieldList& IntermezzoAutoAdvance::Fields()
{
    using C = IntermezzoAutoAdvance;
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<C>().Add("delaySeconds", &C::delaySeconds).Add("targetState", &C::targetState);
    return list;
}

void IntermezzoAutoAdvance::OnEnable()
{
    if (_fired)
        return;
    _fired = true;
    _routine = StartRoutine(Advance());
}

void IntermezzoAutoAdvance::OnDisable()
{
    Engine::World::StopRoutine(_routine);
    _routine = {};
    _fired = false;
}

Engine::World::Routine IntermezzoAutoAdvance::Advance()
{
    // A delay of zero or less skips the wait, so the request goes out without a pause.
    if (delaySeconds > 0.0f)
        co_await Engine::World::Wait::RealSeconds(delaySeconds);
    AppState pending = AppState::Bootstrap;
    AppState target = targetState;
    // Taking the parked target also clears it, so it cannot leak into a later interlude. A parked
    // Interlude is refused because it would lead straight back to this scene.
    if (SceneFlowInterludeContext::TryConsumePendingTarget(pending) && pending != AppState::Interlude)
        target = pending;
    DIVovoziDozo::EventBus::Publish(DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent(target));
}

} // namespace QLX::Playground
