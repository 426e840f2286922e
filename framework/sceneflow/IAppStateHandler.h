#pragma once

#include "platform/engine/CancellationToken.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Task.h"

namespace DIVovoziDozo::SceneFlow
{

// Per-state hooks run by the scene flow: Enter after the state's scene is loaded (and made active for a base
// scene), before the transition is reported complete; Exit when the state is left, before its scene is unloaded.
// The scene is always a valid one; the token is the running transition's.
class IAppStateHandler
{
  public:
    virtual ~IAppStateHandler() = default;

    virtual Engine::World::Task<> EnterAsync(Engine::World::Scene scene, Engine::World::CancellationToken token) = 0;
    virtual Engine::World::Task<> ExitAsync(Engine::World::Scene scene, Engine::World::CancellationToken token) = 0;
};

} // namespace DIVovoziDozo::SceneFlow
