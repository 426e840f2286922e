#pragma once

#include "framework/records/AppState.h"
#include "framework/records/IEvent.h"
#include "platform/engine/Scene.h"

#include <utility>

namespace DIVovoziDozo::SceneFlow
{

// The state's scene is loaded, its handler has entered, and it is now the current state.
class SceneTransitionCompletedEvent : public IEvent
{
  public:
    SceneTransitionCompletedEvent(AppState to, Engine::World::Scene scene) : _to(to), _scene(std::move(scene)) {}

    AppState To() const { return _to; }
    const Engine::World::Scene& Scene() const { return _scene; }

  private:
    AppState _to;
    Engine::World::Scene _scene;
};

} // namespace DIVovoziDozo::SceneFlow
