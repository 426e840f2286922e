/*
 * Supplies state hooks that do no work: both ignore the scene and token and hand back a completed
 * task, so callers needn't wait.
 */
#include "framework/sceneflow/DefaultAppStateHandler.h"

namespace DIVovoziDozo::SceneFlow
{

Engine::World::Task<> DefaultAppStateHandler::EnterAsync(Engine::World::Scene, Engine::World::CancellationToken)
{
    return Engine::World::Task<>::CompletedTask();
}

Engine::World::Task<> DefaultAppStateHandler::ExitAsync(Engine::World::Scene, Engine::World::CancellationToken)
{
    return Engine::World::Task<>::CompletedTask();
}

} // namespace DIVovoziDozo::SceneFlow
