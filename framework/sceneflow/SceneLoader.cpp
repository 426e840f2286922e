/*
 * Wraps the engine's scene operations in coroutines that look at the operation once per frame. A
 * load is started with activation held back, polled until it reaches the threshold, then released
 * and polled until it is done. The hold leaves a window in which a cancelled load can still be
 * dropped before it replaces the open scenes.
 */
#include "framework/sceneflow/SceneLoader.h"

#include "platform/core/Errors.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Tasks.h"

#include <algorithm>

namespace DIVovoziDozo::SceneFlow
{

namespace
{
// The engine's load stops here until activation is allowed.
constexpr float kActivationThreshold = 0.9f;
} // namespace

// The name is taken by value because the coroutine's frame must own it across the frame waits; a
// reference could outlive the caller's string.
Engine::World::Task<Engine::World::Scene> SceneLoader::LoadAsync(std::string sceneName, bool additive,
                                                                 ProgressSink progress,
                                                                 Engine::World::CancellationToken token)
{
    using namespace Engine::World;
    if (sceneName.empty())
        throw Engine::Core::ArgumentNullError("sceneName");
    token.ThrowIfCancellationRequested();

    SceneOperation operation = Scenes::LoadAsync(sceneName, additive ? LoadSceneMode::Additive : LoadSceneMode::Single);
    if (!operation)
        throw Engine::Core::InvalidOperationError("Scene '" + sceneName +
                                                  "' could not be loaded. Ensure it is added to Build Settings.");
    operation.SetActivationAllowed(false);

    while (!operation.IsDone())
    {
        if (token.IsCancellationRequested())
        {
            // Abandon comes first because the next call throws and leaves the coroutine, after
            // which nobody would hold the operation.
            operation.Abandon();
            token.ThrowIfCancellationRequested();
        }
        const float raw = operation.Progress();
        // Raw 0.45 is reported as 0.5 and raw 0.9 as 1.0; the clamp keeps the rise from 0.9 to 1.0
        // after activation at 1.0.
        if (progress)
            progress(std::clamp(raw / kActivationThreshold, 0.0f, 1.0f));
        if (raw >= kActivationThreshold)
            operation.SetActivationAllowed(true);
        co_await NextFrame();
    }

    // The operation's own scene, not a look-up by name: an older scene of the same name may still be open.
    Scene scene = operation.Scene();
    if (!scene.IsValid() || !scene.IsLoaded())
        throw Engine::Core::InvalidOperationError("Scene '" + sceneName + "' was loaded but is not valid.");
    // A load that finishes between two passes may not have reported 1.0 yet, so success sends it
    // here; a sink can receive 1.0 more than once.
    if (progress)
        progress(1.0f);
    co_return scene;
}

Engine::World::Task<> SceneLoader::UnloadAsync(Engine::World::Scene scene, Engine::World::CancellationToken token)
{
    using namespace Engine::World;
    if (!scene.IsValid() || !scene.IsLoaded())
        co_return;
    SceneOperation operation = Scenes::UnloadAsync(scene);
    if (!operation)
        co_return;
    while (!operation.IsDone())
    {
        token.ThrowIfCancellationRequested();
        co_await NextFrame();
    }
}

} // namespace DIVovoziDozo::SceneFlow
