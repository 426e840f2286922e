/*
 * Drives a SceneFlowController through start-up, plain transitions, interlude redirects, additive
 * and deferred scenes, cancellation and failed loads. A test builds state definitions, passes them
 * to the controller in a config, steps the host until the returned task ends, and then compares
 * the event lines in the recorder, the hook calls in the shared handler log and the scenes the
 * engine reports. The event bus, the pending interlude target and the hook log are static, so they
 * are reset before a recorder subscribes, and tests that loop over cases repeat that order for a
 * new controller.
 */
#include "framework/sceneflow/SceneFlowController.h"

#include "SceneFlowTestSupport.h"

#include "framework/sceneflow/SceneFlowInterludeContext.h"
#include "platform/core/Errors.h"
#include "platform/engine/CancellationTokenSource.h"
#include "platform/engine/Scenes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace DIVovoziDozo::SceneFlow
{
namespace
{

using namespace Testing;
using Engine::World::CancellationToken;
using Engine::World::Scene;
using Engine::World::Scenes;
using Lines = std::vector<std::string>;

class SceneFlowControllerTest : public testing::Test
{
  public:
    void SetUp() override
    {
        ResetFrameworkStatics();
        // Definitions refer to their hook by type name, so the handler has to be in the type
        // registry before a hooked state is entered.
        RecordingHandler::Register();
        // The tests of failing loads rely on "NoSuchScene" and "Missing" being absent from this
        // list.
        for (const char* name : {"Menu", "Home", "Game", "Interlude", "Map", "Shop", "Overlay"})
            RegisterPlainScene(name);
        recorder = std::make_unique<FlowRecorder>();
    }
    void TearDown() override
    {
        recorder.reset();
        controller.reset();
        ResetFrameworkStatics();
    }

    // Only states built here leave "Enter" and "Exit" lines in the hook log. A state from plain
    // State() names no handler, so the log stays silent about it.
    static SceneFlowStateDefinition Hooked(AppState state, std::string scene)
    {
        SceneFlowStateDefinition definition = State(state, std::move(scene));
        definition.handlerTypeName = RecordingHandler::TypeName;
        return definition;
    }

    // Initialises the controller and then empties the recorder and the hook log, so a test sees
    // only what happens after the start. ASSERT_TRUE needs a function returning void and on
    // failure leaves just this helper, not the calling test.
    void Start(std::vector<SceneFlowStateDefinition> states, AppState initial = AppState::MainMenu)
    {
        config = MakeConfig(initial, std::move(states));
        auto task = controller->InitializeAsync(config.Get(), CancellationToken());
        StepUntilDone(host, task);
        ASSERT_TRUE(task.IsCompletedSuccessfully());
        recorder->Clear();
        RecordingHandler::Log().clear();
    }

    // The returned task may have succeeded, failed or been cancelled, or may still be running if
    // the frame budget ran out, so the caller has to check its outcome.
    Engine::World::Task<> Go(AppState state)
    {
        auto task = controller->GoToAsync(state, CancellationToken());
        StepUntilDone(host, task);
        return task;
    }

    // Persistent scenes are left out, so the result holds just the scenes the flow loads. The
    // order is that of LoadedScenes(), and the tests compare it as an ordered list such as Menu,
    // Home.
    static std::vector<std::string> LoadedSceneNames()
    {
        std::vector<std::string> names;
        for (const Scene& scene : Scenes::LoadedScenes())
            if (!scene.IsPersistent())
                names.push_back(scene.Name());
        return names;
    }

    // Declared first and therefore destroyed last, after the config, the controller and the
    // recorder.
    Engine::App::TestHost host;
    std::unique_ptr<FlowRecorder> recorder;
    std::shared_ptr<SceneFlowController> controller = std::make_shared<SceneFlowController>();
    // Holds a reference to the config asset for the whole test, as the controller is handed only
    // what Get() returns.
    Engine::Assets::AssetRef<SceneFlowConfig> config;
};

// The start has no state to leave. Its record names Bootstrap as the source, only the enter hook
// runs, and the menu's interlude flag has no effect although an Interlude state is defined.
TEST_F(SceneFlowControllerTest, FirstTransitionEntersTheInitialStateWithoutExitHookOrRedirect)
{
    SceneFlowStateDefinition menu = Hooked(AppState::MainMenu, "Menu");
    menu.useInterludeOnExit = true;
    config = MakeConfig(AppState::MainMenu, {menu, State(AppState::Interlude, "Interlude")});

    auto task = controller->InitializeAsync(config.Get(), CancellationToken());
    // Checked before a frame is stepped: the transition counts as running as soon as the call
    // returns.
    EXPECT_TRUE(controller->IsTransitioning());
    StepUntilDone(host, task);

    ASSERT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(recorder->lines, (Lines{"Started Bootstrap->MainMenu Menu", "Completed MainMenu Menu"}));
    EXPECT_EQ(RecordingHandler::Log(), (Lines{"Enter Menu"}));
    EXPECT_EQ(controller->CurrentState(), AppState::MainMenu);
    EXPECT_EQ(Scenes::Active().Name(), "Menu");
    EXPECT_FALSE(controller->IsTransitioning());
    EXPECT_FALSE(SceneFlowInterludeContext::HasPendingTarget());
    // Loader reports are scaled to 0..1 and end on 1.
    ASSERT_FALSE(recorder->progress.empty());
    for (float value : recorder->progress)
        EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << value;
    EXPECT_EQ(recorder->progress.back(), 1.0f);
}

// Each refusal must arrive as a faulted task from the call itself, since no frame is stepped here.
// The recorder is shared by the cases, so a single record from one of them would fail the test.
TEST_F(SceneFlowControllerTest, RefusedCallsPublishNothing)
{
    struct Case
    {
        const char* name;
        // Takes the fixture as an argument, so controller is read at call time and is the new one
        // made for the case.
        std::function<Engine::World::Task<>(SceneFlowControllerTest&)> call;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"not initialised", [](SceneFlowControllerTest& t) { return t.controller->GoToAsync(AppState::Home, {}); },
         "SceneFlowController is not initialised."},
        {"initial state missing",
         [](SceneFlowControllerTest& t)
         {
             // The initial state is Home but only MainMenu is defined, so the message has to name
             // Home.
             t.config = MakeConfig(AppState::Home, {State(AppState::MainMenu, "Menu")});
             return t.controller->InitializeAsync(t.config.Get(), {});
         },
         "State 'Home' is not defined in SceneFlowConfig."},
        {"no configuration", [](SceneFlowControllerTest& t) { return t.controller->InitializeAsync(nullptr, {}); },
         "Value cannot be null. (Parameter 'config')"},
    };
    for (const Case& c : cases)
    {
        // A controller per case keeps one refusal from influencing the IsInitialised check of the
        // next.
        controller = std::make_shared<SceneFlowController>();
        auto task = c.call(*this);
        ASSERT_TRUE(task.IsFaulted()) << c.name;
        EXPECT_EQ(task.Exception()->BaseError().Message(), c.message) << c.name;
        EXPECT_TRUE(recorder->lines.empty()) << c.name;
        EXPECT_FALSE(controller->IsInitialised()) << c.name;
    }
}

// On an initialised controller a request for the current state is a success that does nothing,
// while a request for an undefined state is an error. Both are settled inside the call, and
// neither may publish a transition or progress record.
TEST_F(SceneFlowControllerTest, SameStateIsNoTransitionAndUnknownStateIsRefused)
{
    Start({State(AppState::MainMenu, "Menu")});

    auto same = controller->GoToAsync(AppState::MainMenu, {});
    EXPECT_TRUE(same.IsCompletedSuccessfully());
    auto unknown = controller->GoToAsync(AppState::Shop, {});
    ASSERT_TRUE(unknown.IsFaulted());
    EXPECT_EQ(unknown.Exception()->BaseError().Message(), "State 'Shop' is not defined in SceneFlowConfig.");
    EXPECT_TRUE(recorder->lines.empty());
    EXPECT_TRUE(recorder->progress.empty());
}

// No frame passes between the two calls, so the first load is still running when the second is
// made. The refusal must not disturb the first request: the records show Home alone, with no line
// for Map.
TEST_F(SceneFlowControllerTest, SecondRequestWhileOneRunsIsRefused)
{
    Start({State(AppState::MainMenu, "Menu"), State(AppState::Home, "Home"), State(AppState::Map, "Map")});

    auto first = controller->GoToAsync(AppState::Home, {});
    auto second = controller->GoToAsync(AppState::Map, {});
    ASSERT_TRUE(second.IsFaulted());
    EXPECT_EQ(second.Exception()->BaseError().Message(), "A scene transition is already in progress.");
    StepUntilDone(host, first);
    EXPECT_TRUE(first.IsCompletedSuccessfully());
    EXPECT_EQ(recorder->lines, (Lines{"Started MainMenu->Home Home", "Completed Home Home"}));
}

// With an Interlude state defined, the request for Home becomes a transition to Interlude and Home
// is stored as the pending target. Without one the flag is ignored and the controller goes
// straight to Home, leaving nothing pending.
TEST_F(SceneFlowControllerTest, LeavingAnInterludeStateGoesThroughTheInterlude)
{
    struct Case
    {
        const char* name;
        bool interludeDefined;
        Lines expected;
        bool pending;
    };
    const std::vector<Case> cases = {
        {"with interlude", true, {"Started MainMenu->Interlude Interlude", "Completed Interlude Interlude"}, true},
        {"without interlude", false, {"Started MainMenu->Home Home", "Completed Home Home"}, false},
    };
    for (const Case& c : cases)
    {
        // The first case leaves Home as the pending target in static state. Without this reset it
        // would carry over into the second case, which expects none.
        ResetFrameworkStatics();
        recorder = std::make_unique<FlowRecorder>();
        controller = std::make_shared<SceneFlowController>();
        SceneFlowStateDefinition menu = State(AppState::MainMenu, "Menu");
        menu.useInterludeOnExit = true;
        std::vector<SceneFlowStateDefinition> states = {menu, State(AppState::Home, "Home")};
        if (c.interludeDefined)
            states.push_back(State(AppState::Interlude, "Interlude"));
        Start(states);

        EXPECT_TRUE(Go(AppState::Home).IsCompletedSuccessfully()) << c.name;
        EXPECT_EQ(recorder->lines, c.expected) << c.name;
        // Progress records name the state being loaded, so a redirected request reports Interlude
        // and not the Home that was asked for.
        for (AppState target : recorder->progressTargets)
            EXPECT_EQ(target, c.interludeDefined ? AppState::Interlude : AppState::Home) << c.name;
        EXPECT_EQ(SceneFlowInterludeContext::HasPendingTarget(), c.pending) << c.name;
        if (c.pending)
        {
            EXPECT_EQ(SceneFlowInterludeContext::PendingTarget(), AppState::Home) << c.name;
        }
    }
}

// The flag is set on the interlude itself here. Redirecting its exit would lead back to the
// interlude, so the request must go directly to Home and store no pending target.
TEST_F(SceneFlowControllerTest, RequestsFromTheInterludeAreNeverRedirected)
{
    SceneFlowStateDefinition interlude = State(AppState::Interlude, "Interlude");
    interlude.useInterludeOnExit = true;
    Start({interlude, State(AppState::Home, "Home")}, AppState::Interlude);

    EXPECT_TRUE(Go(AppState::Home).IsCompletedSuccessfully());
    EXPECT_EQ(recorder->lines, (Lines{"Started Interlude->Home Home", "Completed Home Home"}));
    EXPECT_FALSE(SceneFlowInterludeContext::HasPendingTarget());
}

// Both states use the scene "Menu". The change of state still runs the exit hook and then the
// enter hook, each with that same scene, but the scene is neither unloaded nor replaced.
TEST_F(SceneFlowControllerTest, StateWhoseSceneIsActiveReusesItAndStillRunsItsHooks)
{
    Start({Hooked(AppState::MainMenu, "Menu"), Hooked(AppState::Home, "Menu")});
    const Scene before = Scenes::Active();

    auto task = controller->GoToAsync(AppState::Home, {});
    // Nothing to load: the whole transition runs inside the call.
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(recorder->lines, (Lines{"Started MainMenu->Home Menu", "Completed Home Menu"}));
    // A single report of 1 is the mark of a reused scene. Other tests take more than one report as
    // the sign of a real load.
    EXPECT_EQ(recorder->progress, (std::vector<float>{1.0f}));
    EXPECT_EQ(RecordingHandler::Log(), (Lines{"Exit Menu", "Enter Menu"}));
    EXPECT_TRUE(Scenes::Active() == before);
}

// Goes Shop, Map, Shop. With keepLoaded the shop scene survives the visit to the map and is used
// again; without it the scene is unloaded on leaving and the second visit gets a different one.
// The hooks run the same way in both cases.
TEST_F(SceneFlowControllerTest, AdditiveStatesReuseTheirSceneOnlyWhenKeptLoaded)
{
    for (bool keepLoaded : {true, false})
    {
        ResetFrameworkStatics();
        recorder = std::make_unique<FlowRecorder>();
        controller = std::make_shared<SceneFlowController>();
        SceneFlowStateDefinition shop = Hooked(AppState::Shop, "Shop");
        shop.loadAdditive = true;
        shop.keepLoaded = keepLoaded;
        SceneFlowStateDefinition map = State(AppState::Map, "Map");
        // The map has to be additive as well. A replace-mode load would remove the shop scene
        // whatever keepLoaded says.
        map.loadAdditive = true;
        Start({State(AppState::MainMenu, "Menu"), shop, map});

        ASSERT_TRUE(Go(AppState::Shop).IsCompletedSuccessfully());
        const Scene first = controller->CurrentScene();
        EXPECT_EQ(Scenes::Active().Name(), "Menu") << "an additive scene is not made active";
        ASSERT_TRUE(Go(AppState::Map).IsCompletedSuccessfully());
        EXPECT_EQ(first.IsLoaded(), keepLoaded) << keepLoaded;
        recorder->Clear();
        ASSERT_TRUE(Go(AppState::Shop).IsCompletedSuccessfully());

        EXPECT_EQ(controller->CurrentScene() == first, keepLoaded) << keepLoaded;
        if (keepLoaded)
        {
            EXPECT_EQ(recorder->progress, (std::vector<float>{1.0f}));
        }
        else
        {
            EXPECT_GT(recorder->progress.size(), 1u);
        }
        // Only the recorder was cleared before the last step, so this log covers all three
        // transitions since Start.
        EXPECT_EQ(RecordingHandler::Log(), (Lines{"Enter Shop", "Exit Shop", "Enter Shop"})) << keepLoaded;
    }
}

// Leaving the shop runs its exit hook although the scene stays loaded. The map's unload list then
// names that same scene, and unloading it runs the hook again, which gives one Enter and two Exit
// lines.
TEST_F(SceneFlowControllerTest, KeptAdditiveSceneNamedForUnloadRunsItsExitHookTwice)
{
    SceneFlowStateDefinition shop = Hooked(AppState::Shop, "Shop");
    shop.loadAdditive = true;
    shop.keepLoaded = true;
    SceneFlowStateDefinition map = State(AppState::Map, "Overlay");
    map.loadAdditive = true;
    // The blank entry has no effect, and " Shop " still matches the scene "Shop" despite the
    // spaces around it.
    map.unloadAdditiveScenes = {"  ", " Shop "};
    Start({State(AppState::MainMenu, "Menu"), shop, map});
    ASSERT_TRUE(Go(AppState::Shop).IsCompletedSuccessfully());
    const Scene shopScene = controller->CurrentScene();

    ASSERT_TRUE(Go(AppState::Map).IsCompletedSuccessfully());

    EXPECT_EQ(RecordingHandler::Log(), (Lines{"Enter Shop", "Exit Shop", "Exit Shop"}));
    EXPECT_FALSE(shopScene.IsLoaded());
    EXPECT_EQ(LoadedSceneNames(), (Lines{"Menu", "Overlay"}));
}

// Home is not additive, so loading it removes both Menu and the kept Shop. The controller must
// then not offer the vanished shop scene for reuse.
TEST_F(SceneFlowControllerTest, ReplaceModeLoadForgetsKeptAdditiveScenesWithoutTheirHooks)
{
    SceneFlowStateDefinition shop = Hooked(AppState::Shop, "Shop");
    shop.loadAdditive = true;
    shop.keepLoaded = true;
    Start({State(AppState::MainMenu, "Menu"), shop, State(AppState::Home, "Home")});
    ASSERT_TRUE(Go(AppState::Shop).IsCompletedSuccessfully());
    ASSERT_TRUE(Go(AppState::Home).IsCompletedSuccessfully());
    EXPECT_EQ(LoadedSceneNames(), (Lines{"Home"}));
    // Drops the hook lines of the first visit and of the move to Home, so the last check covers
    // only the second entry.
    RecordingHandler::Log().clear();

    // Entering the shop again has to load it anew: the kept entry was pruned.
    recorder->Clear();
    ASSERT_TRUE(Go(AppState::Shop).IsCompletedSuccessfully());
    EXPECT_GT(recorder->progress.size(), 1u);
    EXPECT_EQ(RecordingHandler::Log(), (Lines{"Enter Shop"}));
}

// The transition to Home completes with Menu still loaded beside it, and Home is already the
// active scene. Menu goes only when TryUnloadDeferredPreviousSceneAsync is called.
TEST_F(SceneFlowControllerTest, DeferringStateKeepsThePreviousSceneUntilAskedAndMakesTheNewOneActive)
{
    SceneFlowStateDefinition home = State(AppState::Home, "Home");
    // The deferring states in these tests set both flags together.
    home.waitForSceneReady = true;
    home.keepPreviousSceneUntilReady = true;
    Start({State(AppState::MainMenu, "Menu"), home});

    ASSERT_TRUE(Go(AppState::Home).IsCompletedSuccessfully());
    EXPECT_EQ(LoadedSceneNames(), (Lines{"Menu", "Home"}));
    EXPECT_EQ(Scenes::Active().Name(), "Home");

    auto unload = controller->TryUnloadDeferredPreviousSceneAsync({});
    StepUntilDone(host, unload);
    EXPECT_TRUE(unload.IsCompletedSuccessfully());
    EXPECT_EQ(LoadedSceneNames(), (Lines{"Home"}));
    // Nothing is left to do a second time.
    EXPECT_TRUE(controller->TryUnloadDeferredPreviousSceneAsync({}).IsCompletedSuccessfully());
}

// One deferred scene is held at a time. Going to Home keeps Menu; going on to Map unloads Menu and
// keeps Home instead, so Home and Map remain until the explicit unload leaves Map alone.
TEST_F(SceneFlowControllerTest, SecondDeferralUnloadsTheSceneTheFirstOneKept)
{
    std::vector<SceneFlowStateDefinition> states = {State(AppState::MainMenu, "Menu")};
    // std::pair deduces const char* for both names, so the two pairs share one type, as the braced
    // list requires, although the literals differ in length.
    for (auto [state, scene] : {std::pair{AppState::Home, "Home"}, std::pair{AppState::Map, "Map"}})
    {
        SceneFlowStateDefinition deferring = State(state, scene);
        deferring.waitForSceneReady = true;
        deferring.keepPreviousSceneUntilReady = true;
        states.push_back(deferring);
    }
    Start(states);

    // The host accepts a request while it still waits for Home to become ready.
    ASSERT_TRUE(Go(AppState::Home).IsCompletedSuccessfully());
    ASSERT_TRUE(Go(AppState::Map).IsCompletedSuccessfully());
    EXPECT_EQ(LoadedSceneNames(), (Lines{"Home", "Map"}));

    auto unload = controller->TryUnloadDeferredPreviousSceneAsync({});
    StepUntilDone(host, unload);
    EXPECT_EQ(LoadedSceneNames(), (Lines{"Map"}));
}

// Menu is waiting to be unloaded when it becomes the target again. If the pending unload survived
// the return, the later call would remove the scene the controller is now in.
TEST_F(SceneFlowControllerTest, ReturningToTheKeptSceneCancelsItsDeferredUnload)
{
    SceneFlowStateDefinition home = State(AppState::Home, "Home");
    home.waitForSceneReady = true;
    home.keepPreviousSceneUntilReady = true;
    Start({State(AppState::MainMenu, "Menu"), home});
    ASSERT_TRUE(Go(AppState::Home).IsCompletedSuccessfully());

    ASSERT_TRUE(Go(AppState::MainMenu).IsCompletedSuccessfully());
    auto unload = controller->TryUnloadDeferredPreviousSceneAsync({});
    StepUntilDone(host, unload);
    EXPECT_EQ(controller->CurrentScene().Name(), "Menu");
    EXPECT_TRUE(controller->CurrentScene().IsLoaded());
}

// CancelActiveTransition returns true only when it cancels something: false while idle, true for
// the running transition, false when that one is already cancelled. The cancelled request still
// publishes a Failed record, and the controller stays in MainMenu.
TEST_F(SceneFlowControllerTest, CancelDuringTheLoadFailsAsCancelledAndKeepsTheState)
{
    Start({State(AppState::MainMenu, "Menu"), State(AppState::Home, "Home")});
    EXPECT_FALSE(controller->CancelActiveTransition());

    // The stand-in engine reaches 0.9 at the first scene step, after which the load activates: cancel before it.
    auto task = controller->GoToAsync(AppState::Home, {});
    EXPECT_TRUE(controller->CancelActiveTransition());
    EXPECT_FALSE(controller->CancelActiveTransition());
    StepUntilDone(host, task);

    EXPECT_TRUE(task.IsCanceled());
    EXPECT_EQ(recorder->lines, (Lines{"Started MainMenu->Home Home", "Failed MainMenu->Home Cancelled (cancel)"}));
    EXPECT_FALSE(controller->IsTransitioning());
    EXPECT_EQ(controller->CurrentState(), AppState::MainMenu);
    // The abandoned replace-mode load never wipes the open scene later.
    host.Step(5);
    EXPECT_EQ(LoadedSceneNames(), (Lines{"Menu"}));
}

// A failed load leaves the current state alone and frees the controller for another request. The
// retry uses the same controller and config; only the scene registration has changed.
TEST_F(SceneFlowControllerTest, UnknownSceneFailsWithTheLoaderMessageAndARetryRecovers)
{
    Start({State(AppState::MainMenu, "Menu"), State(AppState::Home, "NoSuchScene")});

    auto failed = Go(AppState::Home);
    ASSERT_TRUE(failed.IsFaulted());
    EXPECT_EQ(recorder->lines,
              (Lines{"Started MainMenu->Home NoSuchScene",
                     "Failed MainMenu->Home Scene 'NoSuchScene' could not be loaded. Ensure it is added to Build "
                     "Settings."}));
    EXPECT_EQ(controller->CurrentState(), AppState::MainMenu);

    // Once the scene exists the same request goes through.
    RegisterPlainScene("NoSuchScene");
    recorder->Clear();
    EXPECT_TRUE(Go(AppState::Home).IsCompletedSuccessfully());
    EXPECT_EQ(recorder->lines, (Lines{"Started MainMenu->Home NoSuchScene", "Completed Home NoSuchScene"}));
}

// A failed start leaves the controller uninitialised but able to take requests from its config.
// The first one still starts from Bootstrap, the second from MainMenu.
TEST_F(SceneFlowControllerTest, AfterAFailedStartEveryRequestRunsAFullTransition)
{
    // Home is defined, so the start is not refused at once. It fails later, when the unregistered
    // scene "Missing" cannot be loaded.
    config = MakeConfig(AppState::Home, {State(AppState::MainMenu, "Menu"), State(AppState::Home, "Missing")});
    auto start = controller->InitializeAsync(config.Get(), {});
    StepUntilDone(host, start);
    ASSERT_TRUE(start.IsFaulted());
    recorder->Clear();

    ASSERT_TRUE(Go(AppState::MainMenu).IsCompletedSuccessfully());
    EXPECT_EQ(recorder->lines, (Lines{"Started Bootstrap->MainMenu Menu", "Completed MainMenu Menu"}));
    recorder->Clear();
    // Still not initialised: the same state is loaded again rather than skipped.
    ASSERT_TRUE(Go(AppState::MainMenu).IsCompletedSuccessfully());
    EXPECT_EQ(recorder->lines, (Lines{"Started MainMenu->MainMenu Menu", "Completed MainMenu Menu"}));
    EXPECT_FALSE(controller->IsInitialised());
}

} // namespace
} // namespace DIVovoziDozo::SceneFlow
