/*
 * Runs a scene transition as one coroutine: GoToAsync settles the target, leaves the current
 * state, unloads the listed additive scenes, obtains the new scene, deals with the previous one
 * and enters the new state. InitializeAsync has to come first, because it fills the table the
 * definitions are looked up in. The cancellation source exists just for the length of a transition
 * and so doubles as the busy flag. The current state and scene change only after the enter hook
 * has finished. A deferred previous scene waits in a single slot until
 * TryUnloadDeferredPreviousSceneAsync or a later transition takes it out.
 */
#include "framework/sceneflow/SceneFlowController.h"

#include "framework/core/EventBus.h"
#include "framework/core/EventSystemUtility.h"
#include "framework/records/SceneTransitionCompletedEvent.h"
#include "framework/records/SceneTransitionFailedEvent.h"
#include "framework/records/SceneTransitionProgressEvent.h"
#include "framework/records/SceneTransitionStartedEvent.h"
#include "framework/sceneflow/DefaultAppStateHandler.h"
#include "framework/sceneflow/SceneFlowConfig.h"
#include "framework/sceneflow/SceneFlowInterludeContext.h"
#include "framework/sceneflow/SceneLoader.h"
#include "platform/core/Errors.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Find.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"

#include <exception>
#include <optional>
#include <string>

namespace DIVovoziDozo::SceneFlow
{

using Engine::World::CancellationToken;
using Engine::World::Scene;
using Engine::World::Scenes;
using Engine::World::Task;

namespace
{

// A handle stays valid after its scene is unloaded; the flow only counts scenes that are still open.
bool IsLive(const Scene& scene)
{
    return scene.IsValid() && scene.IsLoaded();
}

// Rethrowing is how the type behind an exception_ptr is examined. The pointer must not be null,
// since rethrowing a null one is undefined.
bool IsCancellationError(const std::exception_ptr& error)
{
    try
    {
        std::rethrow_exception(error);
    }
    catch (const Engine::Core::OperationCanceledError&)
    {
        return true;
    }
    catch (...)
    {
        return false;
    }
}

std::string MessageOf(const std::exception_ptr& error)
{
    try
    {
        std::rethrow_exception(error);
    }
    catch (const Engine::Core::Error& e)
    {
        // The engine's error type is caught ahead of std::exception so that its own Message()
        // supplies the text.
        return e.Message();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    catch (...)
    {
        return "Unknown error.";
    }
}

// Publishes at once, unlike QueuedProgress. ObtainScene uses it to report 1 when the scene is
// already open and no loader runs.
void PublishProgress(AppState target, float value)
{
    EventBus::Publish(SceneTransitionProgressEvent(target, value));
}

// Loader reports are published later, through the main-thread queue, in the order they were made; a handler that
// throws there does not reach the transition.
SceneLoader::ProgressSink QueuedProgress(AppState target)
{
    // Both captures are copies, because the posted call can run after the sink has returned.
    return [target](float value)
    { Engine::World::MainThread::Post([target, value] { PublishProgress(target, value); }); };
}

} // namespace

SceneFlowController::SceneFlowController() = default;
SceneFlowController::~SceneFlowController() = default;

// The pointer refers into the map, so it dangles once InitializeAsync clears the table. Callers
// copy what they need before they suspend.
const SceneFlowStateDefinition* SceneFlowController::DefinitionOf(AppState state) const
{
    const auto it = _stateDefinitions.find(state);
    return it == _stateDefinitions.end() ? nullptr : &it->second;
}

Task<> SceneFlowController::InitializeAsync(SceneFlowConfig* config, CancellationToken token)
{
    if (config == nullptr)
        throw Engine::Core::ArgumentNullError("config");
    _config = config;
    _stateDefinitions.clear();
    // Later entries overwrite earlier ones.
    for (const SceneFlowStateDefinition& definition : config->States())
        _stateDefinitions[definition.state] = definition;
    _loadedAdditiveScenes.clear();
    _currentState = AppState::Bootstrap;
    // On a first call _initialised is still false here, so the move skips the same-state shortcut,
    // the interlude detour and the exit hook. If the move throws, the flag below is not set.
    co_await GoToAsync(config->InitialState(), token);
    _initialised = true;
}

Task<> SceneFlowController::GoToAsync(AppState targetState, CancellationToken token)
{
    // These checks all come before the cancellation source is created, so a refused request
    // publishes no record and leaves a running transition untouched.
    if (!_config)
        throw Engine::Core::InvalidOperationError("SceneFlowController is not initialised.");
    if (_transitionCts)
        throw Engine::Core::InvalidOperationError("A scene transition is already in progress.");
    if (targetState == _currentState && _initialised)
        co_return;
    const SceneFlowStateDefinition* requested = DefinitionOf(targetState);
    if (requested == nullptr)
        throw Engine::Core::InvalidOperationError("State '" + AppStateName(targetState) +
                                                  "' is not defined in SceneFlowConfig.");

    AppState target = targetState;
    SceneFlowStateDefinition definition = *requested;
    const SceneFlowStateDefinition* current = DefinitionOf(_currentState);
    // With useInterludeOnExit set on MainMenu, a request from there for state X goes to Interlude
    // and X is stored as the pending target. Leaving Interlude is exempt, otherwise the flow could
    // not get out of it. If the table has no Interlude entry, the move goes straight to X.
    if (targetState != AppState::Interlude && _initialised && _currentState != AppState::Interlude &&
        current != nullptr && current->useInterludeOnExit)
    {
        if (const SceneFlowStateDefinition* interlude = DefinitionOf(AppState::Interlude))
        {
            SceneFlowInterludeContext::SetPendingTarget(targetState);
            target = AppState::Interlude;
            definition = *interlude;
        }
    }

    // An additive load leaves the previous scene open anyway, so there is no unload to defer for
    // it.
    const bool deferPreviousUnload =
        definition.waitForSceneReady && definition.keepPreviousSceneUntilReady && !definition.loadAdditive;
    const Scene activeScene = Scenes::Active();
    // Going back from an additive state to base scene A takes this path when A is still active,
    // since additive scenes are not made active below. A is then used without a load.
    const bool reuseActiveScene =
        !definition.loadAdditive && IsLive(activeScene) && activeScene.Name() == definition.sceneName;
    // Read now because _currentScene is overwritten further down. A scene whose state is additive
    // with keepLoaded is exempt from the unload that follows a base load, as _loadedAdditiveScenes
    // goes on tracking it.
    const Scene previousScene = _currentScene;
    const bool preservePreviousScene = current != nullptr && current->loadAdditive && current->keepLoaded;

    // Linked to the caller's token, so either that token or CancelActiveTransition can stop the
    // run. From here on IsTransitioning is true.
    _transitionCts = Engine::World::CancellationTokenSource::CreateLinked(token);
    const CancellationToken transitionToken = _transitionCts->Token();
    // Runs when the frame ends, whichever way: after the completed or failed record has been delivered.
    struct EndOfTransition
    {
        SceneFlowController* controller;
        ~EndOfTransition() { controller->EndTransition(); }
    } endOfTransition{this};

    std::exception_ptr failure;
    try
    {
        // Names the target after the detour, so a diverted request is announced as a move to
        // Interlude.
        EventBus::Publish(SceneTransitionStartedEvent(_currentState, target, definition.sceneName,
                                                      definition.useLoadingOverlay, definition.allowCancel));
        co_await LeaveCurrentState(transitionToken);
        co_await UnloadConfiguredAdditiveScenes(definition.unloadAdditiveScenes, transitionToken);
        const ObtainedScene obtained =
            co_await ObtainScene(target, definition, deferPreviousUnload, reuseActiveScene, transitionToken);
        const Scene newScene = obtained.scene;
        // A base scene found already open may not be the active one, so activation is needed even
        // when nothing was loaded.
        if (IsLive(newScene) && !definition.loadAdditive)
            Scenes::SetActive(newScene);
        // A kept previous scene may still hold an event system of its own, so settling on one
        // waits until that scene is unloaded.
        if (deferPreviousUnload)
            _deferredEnsureEventSystem = true;
        else
            EventSystemUtility::EnsureSingleEventSystem();
        // A kept previous scene that becomes the current one again must not be unloaded later.
        if (_hasDeferredUnload && _deferredUnloadScene == newScene)
            TakeDeferredUnload();
        // A replace-mode load has normally closed the previous scene by now, and IsLive then skips
        // this step. A deferring load leaves it open, so it goes into the slot.
        if (obtained.loadedNewBaseScene && !preservePreviousScene && IsLive(previousScene) &&
            !(previousScene == newScene))
            co_await DeferOrUnloadPrevious(previousScene, newScene, deferPreviousUnload, transitionToken);
        const std::shared_ptr<IAppStateHandler> handler = ResolveHandler(definition);
        // CurrentState still gives the state being left while this hook runs. Both fields are set
        // before the completed record goes out, so its handlers see the new state.
        co_await handler->EnterAsync(newScene, transitionToken);
        _currentState = target;
        _currentScene = newScene;
        EventBus::Publish(SceneTransitionCompletedEvent(target, newScene));
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    if (failure)
    {
        // The failed record goes out before the rethrow, so bus listeners hear of the failure
        // before the awaiting caller does. Rethrowing the stored exception keeps its type, which
        // lets a cancellation end the task as cancelled.
        const bool cancelled = IsCancellationError(failure);
        EventBus::Publish(
            SceneTransitionFailedEvent(_currentState, target, cancelled ? "Cancelled" : MessageOf(failure), cancelled));
        std::rethrow_exception(failure);
    }
}

Task<> SceneFlowController::LeaveCurrentState(CancellationToken token)
{
    if (!_initialised)
        co_return;
    const SceneFlowStateDefinition* definition = DefinitionOf(_currentState);
    if (definition == nullptr)
        co_return;
    const AppState state = _currentState;
    // Copied before the first co_await, so nothing after it depends on the pointer into the table.
    const bool additive = definition->loadAdditive;
    const bool keepLoaded = definition->keepLoaded;
    // A scene that is already closed gets no exit hook, since there is nothing live to hand it.
    if (!IsLive(_currentScene))
    {
        _loadedAdditiveScenes.erase(state);
        co_return;
    }
    const Scene scene = _currentScene;
    co_await RunExitHook(state, scene, token);
    if (!additive)
    {
        // A base scene is replaced (or unloaded) by the load that follows, not here.
        _loadedAdditiveScenes.erase(state);
    }
    else if (keepLoaded)
    {
        // Tracking the scene lets ObtainScene return it without a load on the next visit, and lets
        // another state's unload list name it.
        _loadedAdditiveScenes[state] = scene;
    }
    else
    {
        co_await SceneLoader::UnloadAsync(scene, token);
        _loadedAdditiveScenes.erase(state);
    }
}

Task<> SceneFlowController::UnloadConfiguredAdditiveScenes(std::vector<std::string> names, CancellationToken token)
{
    std::vector<AppState> unloaded;
    for (const std::string& entry : names)
    {
        const std::string name = Engine::Core::Strings::Trim(entry);
        if (name.empty())
            continue;
        // Only scenes tracked by the flow are matched, so an open scene of the same name from
        // elsewhere is left alone. The match is copied out because the map must not be iterated
        // across the awaits below. A name listed twice finds its scene no longer live the second
        // time.
        std::optional<std::pair<AppState, Scene>> tracked;
        for (const auto& [state, scene] : _loadedAdditiveScenes)
        {
            if (IsLive(scene) && scene.Name() == name)
            {
                tracked.emplace(state, scene);
                break;
            }
        }
        if (!tracked)
            continue;
        co_await RunExitHook(tracked->first, tracked->second, token);
        co_await SceneLoader::UnloadAsync(tracked->second, token);
        unloaded.push_back(tracked->first);
    }
    // An exception above skips this step. Entries left behind are ignored by the lookups, which
    // test IsLive first.
    for (AppState state : unloaded)
        _loadedAdditiveScenes.erase(state);
}

Task<SceneFlowController::ObtainedScene>
SceneFlowController::ObtainScene(AppState target, SceneFlowStateDefinition definition, bool deferPreviousUnload,
                                 bool reuseActiveScene, CancellationToken token)
{
    ObtainedScene result;
    if (reuseActiveScene)
    {
        result.scene = Scenes::Active();
        PublishProgress(target, 1.0f);
        co_return result;
    }
    if (definition.loadAdditive)
    {
        const auto kept = _loadedAdditiveScenes.find(target);
        if (kept != _loadedAdditiveScenes.end() && IsLive(kept->second))
        {
            result.scene = kept->second;
            PublishProgress(target, 1.0f);
            co_return result;
        }
        result.scene = co_await SceneLoader::LoadAsync(definition.sceneName, true, QueuedProgress(target), token);
        // Without keepLoaded the scene is held only through _currentScene, and LeaveCurrentState
        // unloads it on the way out.
        if (definition.keepLoaded)
            _loadedAdditiveScenes[target] = result.scene;
        else
            _loadedAdditiveScenes.erase(target);
        co_return result;
    }
    // An open scene that is not active, such as one waiting in the deferred slot, is used as it
    // stands. loadedNewBaseScene then stays false, so the caller does not unload the previous
    // scene.
    const Scene open = Scenes::FindLoaded(definition.sceneName);
    if (IsLive(open))
    {
        result.scene = open;
        PublishProgress(target, 1.0f);
    }
    else
    {
        // The defer flag is passed as the loader's additive argument: true opens the new scene
        // beside the previous one, false replaces what is open.
        result.scene =
            co_await SceneLoader::LoadAsync(definition.sceneName, deferPreviousUnload, QueuedProgress(target), token);
        result.loadedNewBaseScene = true;
    }
    // A replace-mode load closes the additive scenes the flow kept; forget them without running their hooks.
    PruneUnloadedAdditiveScenes();
    co_return result;
}

Task<> SceneFlowController::DeferOrUnloadPrevious(Scene previousScene, Scene newScene, bool deferPreviousUnload,
                                                  CancellationToken token)
{
    if (!deferPreviousUnload)
    {
        co_await SceneLoader::UnloadAsync(previousScene, token);
        co_return;
    }
    // One slot only: a scene still waiting from an earlier deferral is unloaded now rather than forgotten open.
    if (const std::optional<Scene> pending = TakeDeferredUnload())
    {
        if (IsLive(*pending) && !(*pending == newScene))
            co_await SceneLoader::UnloadAsync(*pending, token);
    }
    // Going from A to B to C, where B and C both defer and A was not collected in between, unloads
    // A above and leaves B in the slot.
    _deferredUnloadScene = previousScene;
    _hasDeferredUnload = true;
}

std::shared_ptr<IAppStateHandler> SceneFlowController::ResolveHandler(const SceneFlowStateDefinition& definition)
{
    // Each state keeps one handler, created on first use, so the instance that entered a state is
    // also the one its exit hook runs on.
    const auto cached = _handlers.find(definition.state);
    if (cached != _handlers.end() && cached->second)
        return cached->second;
    std::shared_ptr<IAppStateHandler> handler;
    if (!definition.handlerTypeName.empty())
    {
        const Engine::Core::TypeInfo* type = Engine::Core::TypeRegistry::FindQualified(definition.handlerTypeName);
        // An unknown type name, or a type that is not a handler, falls through to the default
        // handler. Only a suitable type that cannot be created is an error.
        if (type != nullptr && Engine::Core::TypeRegistry::IsA<IAppStateHandler>(*type))
        {
            handler = Engine::Core::TypeRegistry::Create<IAppStateHandler>(*type);
            if (!handler)
                throw Engine::Core::InvalidOperationError("No parameterless constructor defined for type '" +
                                                          definition.handlerTypeName + "'.");
        }
    }
    if (!handler)
        handler = std::make_shared<DefaultAppStateHandler>();
    _handlers[definition.state] = handler;
    return handler;
}

Task<> SceneFlowController::RunExitHook(AppState state, Scene scene, CancellationToken token)
{
    std::shared_ptr<IAppStateHandler> handler;
    if (const SceneFlowStateDefinition* definition = DefinitionOf(state))
    {
        handler = ResolveHandler(*definition);
    }
    else
    {
        // A state without a definition still gets an exit hook, from its cached handler or from a
        // default one that is not stored.
        const auto cached = _handlers.find(state);
        handler =
            cached != _handlers.end() && cached->second ? cached->second : std::make_shared<DefaultAppStateHandler>();
    }
    co_await handler->ExitAsync(scene, token);
}

void SceneFlowController::PruneUnloadedAdditiveScenes()
{
    // erase returns the following iterator, so the loop never advances from a removed entry.
    for (auto it = _loadedAdditiveScenes.begin(); it != _loadedAdditiveScenes.end();)
        it = IsLive(it->second) ? std::next(it) : _loadedAdditiveScenes.erase(it);
}

bool SceneFlowController::CancelActiveTransition()
{
    if (!_transitionCts || _transitionCts->IsCancellationRequested())
        return false;
    // This only requests the stop. The transition ends when a step it awaits acts on the token, so
    // IsTransitioning can stay true for a while, and a second call in that time returns false.
    _transitionCts->Cancel();
    return true;
}

std::optional<Scene> SceneFlowController::TakeDeferredUnload()
{
    if (!_hasDeferredUnload)
        return std::nullopt;
    // The slot is emptied before the scene is handed out, so a caller that suspends during the
    // unload cannot have the same scene taken a second time.
    const Scene scene = _deferredUnloadScene;
    _deferredUnloadScene = Scene();
    _hasDeferredUnload = false;
    return scene;
}

Task<> SceneFlowController::TryUnloadDeferredPreviousSceneAsync(CancellationToken token)
{
    if (const std::optional<Scene> scene = TakeDeferredUnload())
    {
        if (IsLive(*scene))
            co_await SceneLoader::UnloadAsync(*scene, token);
    }
    // Tested apart from the slot, because a deferring transition sets this flag even when it had
    // no previous scene to keep.
    if (_deferredEnsureEventSystem)
    {
        _deferredEnsureEventSystem = false;
        // The new scene's event system wins over the one of the scene just unloaded.
        const Scene active = Scenes::Active();
        for (Engine::UI::UiEventSystem* system : Engine::World::FindAll<Engine::UI::UiEventSystem>())
        {
            if (system != nullptr && system->Object().Scene() == active)
            {
                EventSystemUtility::RememberPrimary(system);
                break;
            }
        }
        EventSystemUtility::EnsureSingleEventSystem();
    }
}

// Emptying the optional is what lets the next GoToAsync through. This is called from a destructor,
// so an exception leaving it would terminate the program.
void SceneFlowController::EndTransition()
{
    if (_transitionCts)
        _transitionCts->Dispose();
    _transitionCts.reset();
}

} // namespace DIVovoziDozo::SceneFlow
