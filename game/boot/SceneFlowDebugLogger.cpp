/*
 * Turns scene-flow bus records and engine scene events into text, one line for the engine log and
 * one marker for the boot trace per event. Initialize hands the handler functions to the event
 * sources and keeps the handles it gets back in a function-local static. ResetForTests returns
 * those same handles and clears the flag, after which Initialize can subscribe again. The handlers
 * keep nothing between calls, so the flag and the handles are the only state shared here.
 */
#include "game/boot/SceneFlowDebugLogger.h"

#include "framework/core/EventBus.h"
#include "framework/records/SceneReadyEvent.h"
#include "framework/records/SceneTransitionCompletedEvent.h"
#include "framework/records/SceneTransitionFailedEvent.h"
#include "framework/records/SceneTransitionProgressEvent.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/records/SceneTransitionStartedEvent.h"
#include "game/shared/BootTraceDiagnostics.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/Scenes.h"

namespace QLX::Playground
{

namespace
{

using namespace DIVovoziDozo::SceneFlow;
using Engine::Core::Format;
using Engine::Core::Log;
using Runtime::BootTraceDiagnostics;

constexpr const char* kTag = "[SCENE_FLOW]";

// True from the start of Initialize until ResetForTests. It guards both: a second Initialize would
// overwrite the handles of live subscriptions, and a reset without one has nothing to remove.
bool g_initialized = false;

// One handle per event source. Each has to go back to the source that issued it, so a new event
// needs a field here, a line in Initialize and a line in ResetForTests.
struct Subscriptions
{
    Engine::Core::Subscription request;
    Engine::Core::Subscription started;
    Engine::Core::Subscription progress;
    Engine::Core::Subscription completed;
    Engine::Core::Subscription failed;
    Engine::Core::Subscription ready;
    Engine::Core::Subscription loaded;
    Engine::Core::Subscription unloaded;
    Engine::Core::Subscription activeChanged;
};

// The handles live in a function-local static, so they are built on the first call and not during
// static initialization, whose order across source files is not fixed.
Subscriptions& Subs()
{
    static Subscriptions subs;
    return subs;
}

std::string StateName(AppState state)
{
    return AppStateName(state);
}

// Any mode other than Additive is written as "Single", so a new enum value would show up under
// that name until it gets its own case.
const char* ModeName(Engine::World::LoadSceneMode mode)
{
    return mode == Engine::World::LoadSceneMode::Additive ? "Additive" : "Single";
}

void OnRequest(const SceneTransitionRequestEvent& e)
{
    Log::Info(Format("{0} Request state={1}", kTag, StateName(e.TargetState())));
    BootTraceDiagnostics::Mark(SceneFlowDebugLogger::Source, "TRANSITION_REQUEST",
                               Format("targetState={0}", StateName(e.TargetState())));
}

void OnStarted(const SceneTransitionStartedEvent& e)
{
    Log::Info(Format("{0} Started from={1} to={2} scene={3} overlay={4} cancel={5}", kTag, StateName(e.From()),
                     StateName(e.To()), e.SceneName(), e.UseOverlay(), e.AllowCancel()));
    BootTraceDiagnostics::Mark(SceneFlowDebugLogger::Source, "TRANSITION_STARTED",
                               Format("from={0} to={1} scene={2} overlay={3} cancel={4}", StateName(e.From()),
                                      StateName(e.To()), e.SceneName(), e.UseOverlay(), e.AllowCancel()));
}

// Progress is written with two decimals in both outputs, so 0.5 reads "0.50" and values closer
// than that can look the same.
void OnProgress(const SceneTransitionProgressEvent& e)
{
    Log::Info(Format("{0} Progress to={1} value={2:0.00}", kTag, StateName(e.To()), e.Progress()));
    BootTraceDiagnostics::Mark(SceneFlowDebugLogger::Source, "TRANSITION_PROGRESS",
                               Format("to={0} value={1:0.00}", StateName(e.To()), e.Progress()));
}

void OnCompleted(const SceneTransitionCompletedEvent& e)
{
    // Name and loaded state are read once, so the log line and the trace marker describe the same
    // moment.
    const std::string scene = e.Scene().Name();
    const bool loaded = e.Scene().IsLoaded();
    Log::Info(Format("{0} Completed to={1} scene={2} loaded={3}", kTag, StateName(e.To()), scene, loaded));
    BootTraceDiagnostics::Mark(SceneFlowDebugLogger::Source, "TRANSITION_COMPLETED",
                               Format("to={0} scene={1} loaded={2}", StateName(e.To()), scene, loaded));
}

// A cancelled transition comes through here too and is written as a warning like a real failure;
// the cancel value tells the two apart.
void OnFailed(const SceneTransitionFailedEvent& e)
{
    Log::Warning(Format("{0} Failed from={1} to={2} reason={3} cancel={4}", kTag, StateName(e.From()),
                        StateName(e.To()), e.Reason(), e.IsCancellation()));
    BootTraceDiagnostics::Warn(SceneFlowDebugLogger::Source, "TRANSITION_FAILED",
                               Format("from={0} to={1} reason={2} cancel={3}", StateName(e.From()), StateName(e.To()),
                                      e.Reason(), e.IsCancellation()));
}

void OnReady(const SceneReadyEvent& e)
{
    // The log line stays at info level even on a timeout and carries it as a value. In the trace,
    // the timeout is told by the marker's name and its warning level instead, so the details hold
    // only the state.
    Log::Info(Format("{0} Ready state={1} timeout={2}", kTag, StateName(e.State()), e.IsTimeout()));
    const std::string details = Format("state={0}", StateName(e.State()));
    if (e.IsTimeout())
        BootTraceDiagnostics::Warn(SceneFlowDebugLogger::Source, "SCENE_READY_TIMEOUT", details);
    else
        BootTraceDiagnostics::Mark(SceneFlowDebugLogger::Source, "SCENE_READY", details);
}

// The engine's own events follow scenes by name and load mode and know nothing of the AppState
// values in the bus records. Reading both side by side shows which scene load belongs to which
// transition.
void OnSceneLoaded(Engine::World::Scene scene, Engine::World::LoadSceneMode mode)
{
    Log::Info(Format("{0} SceneLoaded name={1} mode={2}", kTag, scene.Name(), ModeName(mode)));
    BootTraceDiagnostics::Mark(SceneFlowDebugLogger::Source, "SCENE_LOADED",
                               Format("name={0} mode={1}", scene.Name(), ModeName(mode)));
}

void OnSceneUnloaded(Engine::World::Scene scene)
{
    Log::Info(std::string(kTag) + " SceneUnloaded name=" + scene.Name());
    BootTraceDiagnostics::Mark(SceneFlowDebugLogger::Source, "SCENE_UNLOADED", "name=" + scene.Name());
}

void OnActiveSceneChanged(Engine::World::Scene from, Engine::World::Scene to)
{
    Log::Info(std::string(kTag) + " ActiveSceneChanged from=" + from.Name() + " to=" + to.Name());
    BootTraceDiagnostics::Mark(SceneFlowDebugLogger::Source, "ACTIVE_SCENE_CHANGED",
                               "from=" + from.Name() + " to=" + to.Name());
}

} // namespace

void SceneFlowDebugLogger::Initialize()
{
    if (g_initialized)
        return;
    // Set before the subscriptions are made, so a nested call during them would return at once
    // instead of subscribing twice.
    g_initialized = true;
    Subscriptions& subs = Subs();
    subs.loaded = Engine::World::Scenes::SceneLoaded.Add(&OnSceneLoaded);
    subs.unloaded = Engine::World::Scenes::SceneUnloaded.Add(&OnSceneUnloaded);
    subs.activeChanged = Engine::World::Scenes::ActiveSceneChanged.Add(&OnActiveSceneChanged);
    using DIVovoziDozo::EventBus;
    subs.request = EventBus::Subscribe<SceneTransitionRequestEvent>(&OnRequest);
    subs.started = EventBus::Subscribe<SceneTransitionStartedEvent>(&OnStarted);
    subs.progress = EventBus::Subscribe<SceneTransitionProgressEvent>(&OnProgress);
    subs.completed = EventBus::Subscribe<SceneTransitionCompletedEvent>(&OnCompleted);
    subs.failed = EventBus::Subscribe<SceneTransitionFailedEvent>(&OnFailed);
    subs.ready = EventBus::Subscribe<SceneReadyEvent>(&OnReady);
    // The active scene is recorded as a starting point, since scenes that loaded before the
    // handlers were added left no line of their own. It comes last, so the marker means that all
    // handlers are in place.
    const std::string active = BootTraceDiagnostics::GetActiveSceneName();
    Log::Info(std::string(kTag) + " Logger initialized. ActiveScene=" + active);
    BootTraceDiagnostics::Mark(Source, "LOGGER_INITIALIZED", "activeScene=" + active);
}

bool SceneFlowDebugLogger::IsInitialized()
{
    return g_initialized;
}

void SceneFlowDebugLogger::ResetForTests()
{
    if (!g_initialized)
        return;
    Subscriptions& subs = Subs();
    // The removals mirror Initialize source by source. The template argument of Unsubscribe picks
    // the event type, so it must match the one its handle was subscribed with.
    Engine::World::Scenes::SceneLoaded.Remove(subs.loaded);
    Engine::World::Scenes::SceneUnloaded.Remove(subs.unloaded);
    Engine::World::Scenes::ActiveSceneChanged.Remove(subs.activeChanged);
    using DIVovoziDozo::EventBus;
    EventBus::Unsubscribe<SceneTransitionRequestEvent>(subs.request);
    EventBus::Unsubscribe<SceneTransitionStartedEvent>(subs.started);
    EventBus::Unsubscribe<SceneTransitionProgressEvent>(subs.progress);
    EventBus::Unsubscribe<SceneTransitionCompletedEvent>(subs.completed);
    EventBus::Unsubscribe<SceneTransitionFailedEvent>(subs.failed);
    EventBus::Unsubscribe<SceneReadyEvent>(subs.ready);
    // The old handles are cleared only after their removal, because they are the only means here
    // of naming the subscriptions.
    subs = {};
    g_initialized = false;
}

} // namespace QLX::Playground
