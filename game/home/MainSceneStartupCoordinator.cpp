/*
 * Brings the main scene to the point where the loading flow may reveal it. The static half listens
 * for scene loads and puts a coordinator into the main scene when none is there; enabling that
 * coordinator starts a routine. On each frame the routine asks for the home screen, asks the room
 * selector to initialise, and then tests whether the scene counts as ready. Each request is
 * skipped once its goal is met, so repeating it is harmless. Every path to the ready gate goes
 * through ForceMarkReady, whose flag lets the gate be marked at most once per instance.
 */
#include "game/home/MainSceneStartupCoordinator.h"

#include "framework/sceneflow/SceneReadyGate.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIScreenNavigator.h"
#include "game/home/HomeSceneLinks.h"
#include "game/home/HomeScreenController.h"
#include "game/shared/BootTraceDiagnostics.h"
#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"

#include <algorithm>

namespace QLX::Playground
{

using DIVovoziDozo::SceneFlow::SceneReadyGate;
using DIVovoziDozo::UI::UICoreRoot;
using Engine::Core::Format;
using Engine::World::Inactive;
using Engine::World::SceneObject;
using Trace = Runtime::BootTraceDiagnostics;

namespace
{
// A local static is built on first use, so it does not depend on the order in which other files'
// statics are initialised. The reference lets the callers replace the stored subscription.
Engine::Core::Subscription& SceneLoadedSubscription()
{
    static Engine::Core::Subscription subscription;
    return subscription;
}

std::string Bool(bool value)
{
    return value ? "True" : "False";
}

// The "RoomLevelSelector" of the host scene, as the room module reports it.
bool SelectorPresent()
{
    const auto& room = HomeSceneLinks::RoomHooks();
    // An unset hook counts as no selector, and readiness then rests on the home screen alone.
    return room.selectorPresent && room.selectorPresent();
}
} // namespace

const Engine::Core::FieldList& MainSceneStartupCoordinator::Fields()
{
    using M = MainSceneStartupCoordinator;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<M>()
                                                    .Add("initialScreenId", &M::initialScreenId)
                                                    .Add("maxBootstrapFrames", &M::maxBootstrapFrames)
                                                    .Add("emergencyReadyDelaySeconds", &M::emergencyReadyDelaySeconds);
    return list;
}

void MainSceneStartupCoordinator::ResetRuntimeBootstrap()
{
    // Removed before the handle is cleared, since the handle is what identifies the handler.
    // Without a valid subscription the step is skipped, so resetting twice is harmless.
    if (SceneLoadedSubscription().IsValid())
        Engine::World::Scenes::SceneLoaded.Remove(SceneLoadedSubscription());
    SceneLoadedSubscription() = {};
}

void MainSceneStartupCoordinator::RegisterRuntimeBootstrap()
{
    // Dropping an earlier subscription first keeps a repeated registration from running the
    // handler twice for each scene load.
    ResetRuntimeBootstrap();
    SceneLoadedSubscription() = Engine::World::Scenes::SceneLoaded.Add(&MainSceneStartupCoordinator::OnSceneLoaded);
    const Engine::World::Scene active = Engine::World::Scenes::Active();
    Trace::Mark(BootTelemetrySource, "RUNTIME_BOOTSTRAP_REGISTERED",
                std::string("marker=") + RuntimeMarker + " scene=" + (active.IsValid() ? active.Name() : ""));
    // The active scene had loaded before the handler was added, so its own load event is not
    // waited for and it is checked here directly.
    TryEnsureInstance(active);
}

void MainSceneStartupCoordinator::OnSceneLoaded(Engine::World::Scene scene, Engine::World::LoadSceneMode)
{
    TryEnsureInstance(scene);
}

void MainSceneStartupCoordinator::TryEnsureInstance(const Engine::World::Scene& scene)
{
    if (!scene.IsValid() || !scene.IsLoaded())
        return;
    if (!Engine::Core::Strings::Equals(scene.Name(), MainSceneName, Engine::Core::StringComparison::OrdinalIgnoreCase))
        return;
    for (SceneObject* root : scene.Roots())
    {
        if (root == nullptr)
            continue;
        // Inactive objects are searched too, so a coordinator that is switched off in the scene
        // still counts and no second one is created beside it.
        if (auto* found = root->GetInChildren<MainSceneStartupCoordinator>(Inactive::Include))
        {
            Trace::Mark(BootTelemetrySource, "RUNTIME_BOOTSTRAP_FOUND_EXISTING",
                        std::string("marker=") + RuntimeMarker + " owner=" + found->Object().Name());
            return;
        }
    }
    SceneObject& object = SceneObject::Create("MainSceneStartupCoordinator");
    // Moved before the component is added, because the coordinator searches the scene its object
    // belongs to. Added first, it could be enabled while still in another scene and look there.
    Engine::World::Scenes::MoveToScene(object, scene);
    object.AddComponent<MainSceneStartupCoordinator>();
    Trace::Mark(BootTelemetrySource, "RUNTIME_BOOTSTRAP_CREATED",
                std::string("marker=") + RuntimeMarker + " owner=" + object.Name());
}

// Returns the first match in root order, inactive objects included, or null when the scene is
// invalid or not loaded.
template <class T> T* MainSceneStartupCoordinator::FindInHostScene() const
{
    const Engine::World::Scene scene = Object().Scene();
    if (!scene.IsValid() || !scene.IsLoaded())
        return nullptr;
    for (SceneObject* root : scene.Roots())
        if (root != nullptr)
            if (T* found = root->GetInChildren<T>(Inactive::Include))
                return found;
    return nullptr;
}

template <class T> int MainSceneStartupCoordinator::CountInHostScene() const
{
    const Engine::World::Scene scene = Object().Scene();
    if (!scene.IsValid() || !scene.IsLoaded())
        return 0;
    int count = 0;
    for (SceneObject* root : scene.Roots())
        if (root != nullptr)
            count += static_cast<int>(root->GetAllInChildren<T>(Inactive::Include).size());
    return count;
}

bool MainSceneStartupCoordinator::HasHomeScreen()
{
    // Once a coordinator exists, its own scene decides the answer, and a home screen that is
    // inactive there still counts. The wider search, which takes active objects only, serves the
    // case where there is no coordinator at all.
    if (auto* coordinator = Engine::World::FindFirst<MainSceneStartupCoordinator>(Inactive::Include))
        return coordinator->FindInHostScene<HomeScreenController>() != nullptr;
    return Engine::World::FindFirst<HomeScreenController>(Inactive::Exclude) != nullptr;
}

std::string MainSceneStartupCoordinator::FormatRootNames(const std::vector<SceneObject*>& roots)
{
    if (roots.empty())
        return "<none>";
    std::vector<std::string> parts;
    // Caps the log line at eight names: of twelve roots the last four are left out, while the
    // inventory still reports the full count of 12 separately.
    for (size_t i = 0; i < roots.size() && i < 8; ++i)
    {
        if (roots[i] == nullptr)
            parts.emplace_back("<null>");
        else
            parts.push_back(Format("{0}(active={1})", roots[i]->Name(), Bool(roots[i]->ActiveSelf())));
    }
    return Engine::Core::Strings::Join(";", parts);
}

void MainSceneStartupCoordinator::OnEnable()
{
    // Only one routine runs at a time. Disabling stops it and enabling starts again at frame 1,
    // but the ready flag survives, so a coordinator that had already marked the scene ends at its
    // first readiness test.
    if (!_bootstrapRoutine.IsRunning())
        _bootstrapRoutine = StartRoutine(BootstrapRoutine());
}

void MainSceneStartupCoordinator::OnDisable()
{
    if (_bootstrapRoutine.IsRunning())
        StopRoutine(_bootstrapRoutine);
    _bootstrapRoutine = {};
}

void MainSceneStartupCoordinator::EnsureHomeScreen(int frame)
{
    if (HasHomeScreen())
        return;
    // The active root is preferred, and the scene search also finds one that is not active yet. If
    // neither is usable the method just returns, because the routine calls it again on the next
    // frame.
    UICoreRoot* root = UICoreRoot::Active();
    if (root == nullptr)
        root = FindInHostScene<UICoreRoot>();
    if (root == nullptr || root->Navigator() == nullptr || Engine::Core::Strings::IsNullOrWhiteSpace(initialScreenId))
        return;
    root->Navigator()->ShowScreen(initialScreenId, false, {}, false);
    // The flag limits the trace to one entry. The request above it is still repeated on each frame
    // until a home screen is found.
    if (!_homeScreenRequested)
    {
        _homeScreenRequested = true;
        Trace::Mark(BootTelemetrySource, "HOME_SCREEN_REQUESTED",
                    Format("frame={0} screenId={1}", frame, initialScreenId), this);
    }
}

bool MainSceneStartupCoordinator::SelectorInitialized() const
{
    const auto& room = HomeSceneLinks::RoomHooks();
    return SelectorPresent() && room.selectorInitialized && room.selectorInitialized();
}

void MainSceneStartupCoordinator::EnsureRoomSelector(int frame)
{
    if (!SelectorPresent() || SelectorInitialized())
        return;
    const auto& room = HomeSceneLinks::RoomHooks();
    if (room.ensureSelectorInitialized)
        room.ensureSelectorInitialized();
    // The state is read again after the call, so the trace tells whether the request took effect
    // at once.
    Trace::Mark(BootTelemetrySource, "ROOM_SELECTOR_INIT_REQUESTED",
                Format("frame={0} initialized={1}", frame, Bool(SelectorInitialized())), this);
}

bool MainSceneStartupCoordinator::TryMarkReady(const std::string& reason, float startRealtime)
{
    if (_readyMarked)
        return true;
    // With a selector present, either its initialisation or a home screen is enough. With no
    // selector, only a home screen will do.
    const bool ready = SelectorPresent() ? (SelectorInitialized() || HasHomeScreen()) : HasHomeScreen();
    if (!ready)
        return false;
    ForceMarkReady(reason, startRealtime);
    return true;
}

void MainSceneStartupCoordinator::ForceMarkReady(const std::string& reason, float startRealtime)
{
    if (_readyMarked)
        return;
    // Set before the gate is looked up, so a missing gate is warned about once and the routine
    // ends instead of repeating the warning on each frame.
    _readyMarked = true;
    SceneReadyGate* gate = SceneReadyGate::Active();
    if (gate == nullptr)
        gate = FindInHostScene<SceneReadyGate>();
    if (gate == nullptr)
    {
        Trace::Warn(BootTelemetrySource, "SCENE_READY_GATE_MISSING", "reason=" + reason, this);
        return;
    }
    gate->MarkReady();
    // Both times are in seconds: a start at 2.0 and a mark at 2.35 give 350 ms.
    Trace::Mark(
        BootTelemetrySource, "SCENE_READY_GATE_MARKED",
        Format("reason={0} elapsedMs={1:0}", reason, (Engine::World::Time::RealSinceStart() - startRealtime) * 1000.0f),
        this);
}

void MainSceneStartupCoordinator::LogSceneInventory(const std::string& stage) const
{
    const Engine::World::Scene scene = Object().Scene();
    std::vector<SceneObject*> roots;
    if (scene.IsValid() && scene.IsLoaded())
        roots = scene.Roots();
    Trace::Mark(BootTelemetrySource, "SCENE_INVENTORY",
                Format("stage={0} scene={1} roots={2} rootNames={3} uiCoreRoots={4} selectors={5} gates={6} homes={7}",
                       stage, scene.IsValid() ? scene.Name() : "<invalid>", roots.size(), FormatRootNames(roots),
                       CountInHostScene<UICoreRoot>(), SelectorPresent() ? 1 : 0, CountInHostScene<SceneReadyGate>(),
                       CountInHostScene<HomeScreenController>()),
                this);
}

Engine::World::Routine MainSceneStartupCoordinator::BootstrapRoutine()
{
    const float start = Engine::World::Time::RealSinceStart();
    Trace::Mark(BootTelemetrySource, "BOOTSTRAP_BEGIN",
                Format("screenId={0} maxFrames={1} emergencyDelay={2:0.00}s", initialScreenId, maxBootstrapFrames,
                       emergencyReadyDelaySeconds),
                this);
    LogSceneInventory("bootstrap-begin");
    if (!SelectorPresent())
        Trace::Warn(BootTelemetrySource, "ROOM_SELECTOR_MISSING", "RoomLevelSelector not found at bootstrap begin.",
                    this);

    // The first budget is counted in frames, so a slow device gets as many attempts as a fast one.
    // With the default of 120 that is about two seconds at 60 frames a second. A value of 0 or
    // less goes straight to the timed window.
    for (int frame = 1; frame <= maxBootstrapFrames; ++frame)
    {
        EnsureHomeScreen(frame);
        EnsureRoomSelector(frame);
        if (TryMarkReady(Format("frame-{0}", frame), start))
            co_return;
        co_await Engine::World::Wait::NextFrame();
    }
    if (emergencyReadyDelaySeconds > 0.0f)
    {
        // The deadline is taken after the frame budget is spent, so this window adds to it. A
        // delay of 0 or less skips the window.
        const float deadline = Engine::World::Time::RealSinceStart() + emergencyReadyDelaySeconds;
        while (Engine::World::Time::RealSinceStart() < deadline)
        {
            EnsureHomeScreen(maxBootstrapFrames);
            EnsureRoomSelector(maxBootstrapFrames);
            if (TryMarkReady("emergency-window", start))
                co_return;
            co_await Engine::World::Wait::NextFrame();
        }
    }
    Trace::Warn(BootTelemetrySource, "BOOTSTRAP_TIMEOUT",
                Format("homePresent={0} selectorInitialized={1}", Bool(HasHomeScreen()), Bool(SelectorInitialized())),
                this);
    LogSceneInventory("bootstrap-timeout");
    // Marks the scene even though neither condition was met, so that the loading flow is not left
    // waiting.
    ForceMarkReady("forced-timeout", start);
}

} // namespace QLX::Playground
