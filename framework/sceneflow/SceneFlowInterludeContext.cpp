/*
 * Passes one app state from the code that sets it to the code that takes it, through two plain
 * statics without a lock. Only the flag tells whether a target is pending, because Bootstrap in
 * the state field can be either a real target or the idle value.
 */
#include "framework/sceneflow/SceneFlowInterludeContext.h"

namespace DIVovoziDozo::SceneFlow
{

bool SceneFlowInterludeContext::_hasPendingTarget = false;
AppState SceneFlowInterludeContext::_pendingTarget = AppState::Bootstrap;

void SceneFlowInterludeContext::SetPendingTarget(AppState target)
{
    _pendingTarget = target;
    _hasPendingTarget = true;
}

bool SceneFlowInterludeContext::HasPendingTarget()
{
    return _hasPendingTarget;
}

AppState SceneFlowInterludeContext::PendingTarget()
{
    return _pendingTarget;
}

bool SceneFlowInterludeContext::TryConsumePendingTarget(AppState& target)
{
    if (!_hasPendingTarget)
    {
        // Written on failure too, so the caller's variable does not keep an older state.
        target = AppState::Bootstrap;
        return false;
    }
    _hasPendingTarget = false;
    target = _pendingTarget;
    return true;
}

void SceneFlowInterludeContext::ResetState()
{
    _hasPendingTarget = false;
    _pendingTarget = AppState::Bootstrap;
}

} // namespace DIVovoziDozo::SceneFlow
