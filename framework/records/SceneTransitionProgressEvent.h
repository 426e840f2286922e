#pragma once

#include "framework/records/AppState.h"
#include "framework/records/IEvent.h"

namespace DIVovoziDozo::SceneFlow
{

// Load progress (0 to 1) of the running transition. Loader reports reach the bus through the main-thread queue, so
// one can arrive after the transition's completed record.
class SceneTransitionProgressEvent : public IEvent
{
  public:
    SceneTransitionProgressEvent(AppState to, float progress) : _to(to), _progress(progress) {}

    AppState To() const { return _to; }
    float Progress() const { return _progress; }

  private:
    AppState _to;
    float _progress;
};

} // namespace DIVovoziDozo::SceneFlow
