#pragma once

#include "framework/records/AppState.h"
#include "framework/records/IEvent.h"

#include <string>
#include <utility>

namespace DIVovoziDozo::SceneFlow
{

// A transition has begun: From is the flow's current state, To the state being loaded (Interlude when the transition
// was redirected), with its scene and the overlay options of its definition.
class SceneTransitionStartedEvent : public IEvent
{
  public:
    SceneTransitionStartedEvent(AppState from, AppState to, std::string sceneName, bool useOverlay, bool allowCancel)
        : _from(from), _to(to), _sceneName(std::move(sceneName)), _useOverlay(useOverlay), _allowCancel(allowCancel)
    {
    }

    AppState From() const { return _from; }
    AppState To() const { return _to; }
    const std::string& SceneName() const { return _sceneName; }
    bool UseOverlay() const { return _useOverlay; }
    bool AllowCancel() const { return _allowCancel; }

  private:
    AppState _from;
    AppState _to;
    std::string _sceneName;
    bool _useOverlay;
    bool _allowCancel;
};

} // namespace DIVovoziDozo::SceneFlow
