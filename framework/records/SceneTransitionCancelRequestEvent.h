#pragma once

#include "framework/records/AppState.h"
#include "framework/records/IEvent.h"

namespace DIVovoziDozo::SceneFlow
{

// Asks to cancel the running transition to a state; the flow host reads Bootstrap as "whatever is running".
class SceneTransitionCancelRequestEvent : public IEvent
{
  public:
    explicit SceneTransitionCancelRequestEvent(AppState targetState) : _targetState(targetState) {}

    AppState TargetState() const { return _targetState; }

  private:
    AppState _targetState;
};

} // namespace DIVovoziDozo::SceneFlow
