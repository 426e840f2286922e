#pragma once

#include "framework/records/AppState.h"
#include "framework/records/IEvent.h"

namespace DIVovoziDozo::SceneFlow
{

// The scene of a state is ready to be shown, or (IsTimeout) the flow host stopped waiting for it.
class SceneReadyEvent : public IEvent
{
  public:
    SceneReadyEvent(AppState state, bool isTimeout) : _state(state), _isTimeout(isTimeout) {}

    AppState State() const { return _state; }
    bool IsTimeout() const { return _isTimeout; }

  private:
    AppState _state;
    bool _isTimeout;
};

} // namespace DIVovoziDozo::SceneFlow
