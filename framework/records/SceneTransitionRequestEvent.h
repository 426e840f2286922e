#pragma once

#include "framework/records/AppState.h"
#include "framework/records/IEvent.h"

namespace DIVovoziDozo::SceneFlow
{

// Asks the scene flow to move to a state.
class SceneTransitionRequestEvent : public IEvent
{
  public:
    explicit SceneTransitionRequestEvent(AppState targetState) : _targetState(targetState) {}

    AppState TargetState() const { return _targetState; }

  private:
    AppState _targetState;
};

} // namespace DIVovoziDozo::SceneFlow
