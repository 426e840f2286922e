#pragma once

#include "framework/sceneflow/IAppStateHandler.h"

namespace DIVovoziDozo::SceneFlow
{

// The hook of states that name none: both steps are already complete.
class DefaultAppStateHandler : public IAppStateHandler
{
  public:
    Engine::World::Task<> EnterAsync(Engine::World::Scene scene, Engine::World::CancellationToken token) override;
    Engine::World::Task<> ExitAsync(Engine::World::Scene scene, Engine::World::CancellationToken token) override;
};

} // namespace DIVovoziDozo::SceneFlow
