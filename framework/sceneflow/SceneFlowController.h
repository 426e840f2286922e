#pragma once

#include "framework/records/AppState.h"
#include "framework/sceneflow/SceneFlowStateDefinition.h"
#include "platform/assets/AssetRef.h"
#include "platform/engine/CancellationToken.h"
#include "platform/engine/CancellationTokenSource.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Task.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace DIVovoziDozo::SceneFlow
{

class IAppStateHandler;
class SceneFlowConfig;

// Moves the app between states: runs the hooks of the state left and the state entered, unloads and loads scenes as
// the definitions say, routes through the Interlude state when the state left asks for it, keeps the previous scene
// for states that wait for readiness, and reports each transition on the bus (started, progress, completed or
// failed). One transition at a time: a request while one runs is refused, never queued. Main thread only.
// Hold it in a shared_ptr: a running transition keeps the controller alive.
class SceneFlowController : public std::enable_shared_from_this<SceneFlowController>
{
  public:
    SceneFlowController();
    ~SceneFlowController();
    SceneFlowController(const SceneFlowController&) = delete;
    SceneFlowController& operator=(const SceneFlowController&) = delete;

    // From the moment a transition has passed its checks until its final clean-up (its completed or failed record
    // included).
    bool IsTransitioning() const { return _transitionCts.has_value(); }
    AppState CurrentState() const { return _currentState; }
    const Engine::World::Scene& CurrentScene() const { return _currentScene; }
    bool IsInitialised() const { return _initialised; }

    // Stores the configuration and moves to its initial state; the flow accepts transitions once this completes.
    // A missing configuration is an argument error ("config").
    Engine::World::Task<> InitializeAsync(SceneFlowConfig* config, Engine::World::CancellationToken token);
    // One transition. Faults with the error that stopped it; a cancelled transition ends the task cancelled.
    Engine::World::Task<> GoToAsync(AppState targetState, Engine::World::CancellationToken token);
    // True when a transition runs and its cancellation had not been requested yet.
    bool CancelActiveTransition();
    // Unloads the previous scene a deferring transition kept, then settles the input event systems; completes at
    // once when nothing was deferred.
    Engine::World::Task<> TryUnloadDeferredPreviousSceneAsync(Engine::World::CancellationToken token);

    // Keeps the controller's memory while one of its coroutines runs.
    std::shared_ptr<const void> PinForAsync() const { return weak_from_this().lock(); }

  private:
    const SceneFlowStateDefinition* DefinitionOf(AppState state) const;
    Engine::World::Task<> LeaveCurrentState(Engine::World::CancellationToken token);
    Engine::World::Task<> UnloadConfiguredAdditiveScenes(std::vector<std::string> names,
                                                         Engine::World::CancellationToken token);
    struct ObtainedScene
    {
        Engine::World::Scene scene;
        bool loadedNewBaseScene = false;
    };
    // Coroutine parameters are values: a frame may outlive the caller's temporaries.
    Engine::World::Task<ObtainedScene> ObtainScene(AppState target, SceneFlowStateDefinition definition,
                                                   bool deferPreviousUnload, bool reuseActiveScene,
                                                   Engine::World::CancellationToken token);
    // Empties the one deferred-unload slot; the scene it held, if any.
    std::optional<Engine::World::Scene> TakeDeferredUnload();
    Engine::World::Task<> DeferOrUnloadPrevious(Engine::World::Scene previousScene, Engine::World::Scene newScene,
                                                bool deferPreviousUnload, Engine::World::CancellationToken token);
    std::shared_ptr<IAppStateHandler> ResolveHandler(const SceneFlowStateDefinition& definition);
    Engine::World::Task<> RunExitHook(AppState state, Engine::World::Scene scene,
                                      Engine::World::CancellationToken token);
    void PruneUnloadedAdditiveScenes();
    void EndTransition();

    std::map<AppState, std::shared_ptr<IAppStateHandler>> _handlers;
    std::map<AppState, SceneFlowStateDefinition> _stateDefinitions;
    std::map<AppState, Engine::World::Scene> _loadedAdditiveScenes;
    Engine::Assets::AssetRef<SceneFlowConfig> _config;
    AppState _currentState = AppState::Bootstrap;
    Engine::World::Scene _currentScene;
    bool _initialised = false;
    std::optional<Engine::World::CancellationTokenSource> _transitionCts;
    Engine::World::Scene _deferredUnloadScene;
    bool _hasDeferredUnload = false;
    bool _deferredEnsureEventSystem = false;
};

} // namespace DIVovoziDozo::SceneFlow
