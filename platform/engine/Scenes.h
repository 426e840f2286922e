#pragma once

#include "platform/core/Event.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneOperation.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::World
{

class SceneObject;

// Scenes by name and the loaded set. A scene is a builder function registered by name; loading one runs it into a
// fresh scene (parentless objects go there), then runs the creation batch of its objects. The persistent scene
// exists from engine start, comes first in find order and is never unloaded before quit.
class Scenes
{
  public:
    using Builder = std::function<void(World::Scene& scene)>;

    // Registering a name again replaces its builder.
    static void Register(std::string name, Builder builder);
    static bool IsRegistered(std::string_view name);

    // Queued (see SceneOperation); none, with an error in the log, for an unknown name. A single-mode load unloads
    // every non-persistent scene before it builds the new one.
    static SceneOperation LoadAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Completes at the next scene step; none for an invalid or unloaded scene, the persistent scene, or the only
    // loaded non-persistent scene. "Active" passes to the first remaining scene in load order.
    static SceneOperation UnloadAsync(const Scene& scene);

    static Scene Active();
    // False when the scene is not a loaded, non-persistent scene; otherwise fires ActiveSceneChanged when it changes.
    static bool SetActive(const Scene& scene);
    // The first loaded scene of that name in load order, else invalid.
    static Scene FindLoaded(std::string_view name);
    // Find order: the persistent scene, then the others in load order.
    static std::vector<Scene> LoadedScenes();
    static Scene PersistentScene();

    // Moves a root object's subtree into the persistent scene at once; on a non-root object: a warning, no effect.
    static void MarkPersistent(SceneObject& root);
    static void MoveToScene(SceneObject& root, const Scene& scene);

    // After the scene's creation batch, before its OnStart.
    static Core::Event<Scene, LoadSceneMode> SceneLoaded;
    // After its objects are destroyed.
    static Core::Event<Scene> SceneUnloaded;
    static Core::Event<Scene, Scene> ActiveSceneChanged;

    // Frame step 5: pending activations and unloads.
    static void Step();
    // Quit: every scene unloaded with its callbacks, the persistent one last.
    static void UnloadAllForQuit();
    // Drops queued operations and event subscriptions (registered builders stay).
    static void ResetForTests();
};

} // namespace Engine::World
