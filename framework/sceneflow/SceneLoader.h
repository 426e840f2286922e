#pragma once

#include "platform/engine/CancellationToken.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Task.h"

#include <functional>
#include <string>

namespace DIVovoziDozo::SceneFlow
{

// Loads and unloads scenes frame by frame for the scene flow. The engine holds a load at 0.9 until activation is
// allowed; the loader reports progress scaled to 0..1 and allows activation once the load reaches 0.9.
class SceneLoader
{
  public:
    using ProgressSink = std::function<void(float)>;

    // The loaded scene. A missing name is an argument error ("sceneName"); a name the engine does not know fails with
    // "Scene '<name>' could not be loaded. Ensure it is added to Build Settings.". Cancellation before activation
    // abandons the engine's load, so a cancelled replace-mode load never wipes the open scenes later.
    static Engine::World::Task<Engine::World::Scene>
    LoadAsync(std::string sceneName, bool additive, ProgressSink progress, Engine::World::CancellationToken token);

    // Completes at once for a scene that is not loaded or that the engine will not unload. Cancellation stops the
    // waiting, not the engine's unload.
    static Engine::World::Task<> UnloadAsync(Engine::World::Scene scene, Engine::World::CancellationToken token);
};

} // namespace DIVovoziDozo::SceneFlow
