/*
 * Boots simulated worlds with the scene boot controller in them and judges each run by the steps
 * it traces to the log and by the sign-in, save, audio and locale state it leaves behind. Most
 * tests open a log capture, create a world, register the services the boot should find, create the
 * controller and step the world until the boot ends. That order matters, because the controller
 * already acts on registered services while it is being created. Full runs go through
 * GameBootWorld and the real Boot scene, while BootTestWorld holds just the pieces a test adds.
 * The rest drives the mandatory update check directly and times the intermezzo's automatic
 * advance.
 */
#include "GameBootWorld.h"

#include "framework/audio/AudioModule.h"
#include "framework/audio/AudioTypes.h"
#include "framework/audio/IAudioService.h"
#include "framework/boot/BootModule.h"
#include "framework/boot/CoreBootstrap.h"
#include "framework/core/CoreModule.h"
#include "framework/playgames/GooglePlayGamesModule.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/sceneflow/SceneFlowBootstrap.h"
#include "framework/sceneflow/SceneFlowInterludeContext.h"
#include "framework/sceneflow/SceneFlowModule.h"
#include "framework/services/auth/GuestAuthService.h"
#include "framework/services/save/ICloudSaveProvider.h"
#include "framework/services/save/JsonLocalSaveProvider.h"
#include "framework/services/save/SaveService.h"
#include "framework/ui/UIModule.h"
#include "game/boot/GameScenes.h"
#include "game/boot/IntermezzoAutoAdvance.h"
#include "game/boot/SceneBootController.h"
#include "game/shared/BootLoginFailurePopup.h"
#include "game/state/LevelProgressStore.h"
#include "platform/app/App.h"
#include "platform/cloud/CloudErrors.h"
#include "platform/cloud/CloudFaults.h"
#include "platform/engine/Find.h"
#include "platform/l10n/Locale.h"
#include "platform/l10n/Localization.h"
#include "platform/playgames/PlayGamesStandIn.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/KitPopup.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/UiRaycaster.h"

#include <map>

#include <algorithm>

#include <optional>

namespace QLX::Playground::Testing
{
namespace
{

using DIVovoziDozo::EventBus;
using DIVovoziDozo::SceneFlow::AppState;
using DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent;
using Engine::Cloud::Fault;
using Engine::Core::Log;

// The frame number of the first trace line of a step.
std::optional<int> FrameOf(const Log::ScopedCapture& log, const std::string& step)
{
    for (const auto& entry : log.Entries())
    {
        // Calling rfind with position 0 is a starts-with test. The step is matched as a prefix, so
        // asking for CLOUD_SYNC would already stop at the earlier
        // CLOUD_SYNC_DISABLED_UNTIL_EXTERNAL_LOGIN line; pass a name that no earlier step begins
        // with.
        if (entry.text.rfind("[BOOT_TLM]", 0) != 0 || entry.text.find(" step=" + step) == std::string::npos)
            continue;
        // The 7 is the length of " frame=", which puts the position on the first digit. A trace
        // line that matched is expected to carry this field.
        const size_t at = entry.text.find(" frame=") + 7;
        // The conversion stops at the first character that is not a digit, so the fields after the
        // frame number do no harm.
        return std::stoi(entry.text.substr(at));
    }
    // An absent step gives no value instead of a number, so the caller can assert on it before
    // subtracting frames.
    return std::nullopt;
}

// Runs the whole boot through the real scenes and compares the complete trace. The sign-in tests
// further down use InOrder and tolerate extra steps; this one does not.
TEST(SceneBootSequence, LinuxGuestBootRunsItsStepsInOrderAndLandsOnMain)
{
    // Opened before the world is built, so that nothing logged during start-up is lost.
    Log::ScopedCapture log;
    GameBootWorld world;
    RequestRecorder recorder;
    world.host.Start(GameScenes::BootScene);
    ASSERT_TRUE(world.StepUntilScene(GameScenes::MainScene));
    // A few more frames after Main is reached, so that steps which finish after the scene change
    // are in the trace too.
    world.host.Step(5);

    // Compared for equality, so an added, dropped or moved step fails the test and this list must
    // change with the boot. CORE_AUTH_DONE comes before the guest fallback, which is why the
    // fallback logs GUEST_CORE_ALREADY_AUTH instead of replacing the service. The repeated
    // TASK_WAIT pairs are separate waits: one inside the first cloud login and two after the cloud
    // refresh has started.
    const std::vector<std::string> expected = {
        "AWAKE",
        "CLOUD_SYNC_DISABLED_UNTIL_EXTERNAL_LOGIN",
        "START_ENTER",
        "LETTRA_BOOT_BEGIN",
        "LETTRA_BOOT_SKIPPED",
        "FMOD_PREFS_BEGIN",
        "FMOD_PREFS_END",
        "BOOT_START",
        "BOOT_WAIT_FRAME_BEGIN",
        "BOOT_WAIT_FRAME_END",
        "NIMBO_INIT",
        "NIMBO_INIT_DONE",
        "CORE_AUTH",
        "CORE_AUTH_BEGIN",
        "CORE_AUTH_SERVICE",
        "CORE_AUTH_DONE",
        "NIMBO_EXTERNAL_AUTH",
        "NIMBO_EXTERNAL_BEGIN",
        "NIMBO_EXTERNAL_GUEST_SERVICE",
        "GUEST_FALLBACK_BEGIN",
        "GUEST_CORE_BEGIN",
        "GUEST_CORE_ALREADY_AUTH",
        "GUEST_FALLBACK_CORE_DONE",
        "NIMBO_ANON_BEGIN",
        "NIMBO_ANON_DONE",
        "GUEST_FALLBACK_NIMBO_DONE",
        "FORCE_UPDATE",
        "CLOUD_SYNC",
        "CLOUD_SYNC_BEGIN",
        "CLOUD_SYNC_SKIPPED",
        "LOAD_PROGRESS_BEGIN",
        "PLAYERSTATE_LOCAL_MIRROR",
        "FIRST_CLOUD_LOGIN_INIT",
        "TASK_WAIT_BEGIN",
        "TASK_WAIT_END",
        "FIRST_CLOUD_LOGIN_DONE",
        "CLOUD_REFRESH_STARTED",
        "TASK_WAIT_BEGIN",
        "TASK_WAIT_END",
        "TASK_WAIT_BEGIN",
        "TASK_WAIT_END",
        "SAVE_HAS_DATA",
        "LOAD_PROGRESS_END",
        "DISPLAY_NAME_SAVE",
        "LOCALE_APPLY_SKIPPED",
        "SCENE_TRANSITION_REQUEST",
        "BOOT_END",
        "START_EXIT",
    };
    EXPECT_EQ(StepsOf(log, SceneBootController::TraceSource), expected);
    // The controller asks once, for Home; the flow's own start reused the Boot scene.
    EXPECT_EQ(recorder.requests, std::vector<AppState>{AppState::Home});
    EXPECT_EQ(LinesWith(log, "SceneLoaded name=Boot mode=Single").size(), 0u);
    EXPECT_EQ(LinesWith(log, "[SCENE_FLOW] Completed to=Home scene=Main loaded=True").size(), 1u);
    // The flow host's keeper made the Bootstrap object outlive the Boot scene.
    EXPECT_EQ(LinesWith(log, "source=SceneFlowBootstrapKeeper step=AWAKE_DONE | bootstrapObject=Bootstrap").size(), 1u);
    EXPECT_FALSE(Engine::World::Scenes::FindLoaded(GameScenes::BootScene).IsValid());
    // Exactly one frame between the two waits of the boot's first step.
    const auto begin = FrameOf(log, "BOOT_WAIT_FRAME_BEGIN");
    const auto end = FrameOf(log, "BOOT_WAIT_FRAME_END");
    // Both values must exist before they are dereferenced; an ASSERT leaves the test here, where
    // an EXPECT would run on into the subtraction.
    ASSERT_TRUE(begin && end);
    EXPECT_EQ(*end - *begin, 1);
    // Signed in as the guest, with an anonymous cloud session; the framework's objects survived the boot scene.
    auto auth = BootTestWorld::Registered<Auth::IAuthService>();
    ASSERT_NE(auth, nullptr);
    // The cast checks the concrete type behind the interface, since another sign-in service would
    // satisfy the null check as well.
    EXPECT_NE(dynamic_cast<Auth::GuestAuthService*>(auth.get()), nullptr);
    EXPECT_TRUE(Engine::Cloud::Auth::IsSignedIn());
    EXPECT_NE(Engine::World::FindFirst<DIVovoziDozo::SceneFlow::SceneFlowBootstrap>(), nullptr);
    EXPECT_NE(Engine::World::FindFirst<NimboBootstrap>(), nullptr);
    // Inactive objects are included so that a controller that was merely switched off would still
    // be found. Null therefore means it went away with the Boot scene.
    EXPECT_EQ(Engine::World::FindFirst<SceneBootController>(Engine::World::Inactive::Include), nullptr);
    // Each auth-flow line carries the trace id and the snapshot.
    const auto lines = LinesWith(log, "[AUTH_FLOW]#");
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_NE(line.find(" coreSignedIn="), std::string::npos) << line;
}

// One outcome of the external sign-in: the service to boot with, the fallback setting, the
// expected trace and the state expected once the boot has ended.
struct SignInRow
{
    const char* name;
    // A factory instead of an instance, so the service is made while its own row runs, after that
    // row's world exists, and no row inherits sign-in state from another.
    std::function<std::shared_ptr<FakeExternalAuth>()> service;
    bool fallback;
    // Steps that must appear, in this order (others may lie between).
    std::vector<std::string> steps;
    // Steps that must not appear.
    std::vector<std::string> absent;
    // Whether the registered sign-in service is the guest one after the boot, which shows if the
    // fallback swapped it.
    bool guestAfter;
    // Whether a cloud session is open at the end. It may come from the external sign-in or from
    // the anonymous one, so it can be true while linked is false, as in the row where the guest
    // takes over.
    bool cloudSignedIn;
    bool linked;
};

// Separates three results that are easily confused: which service stays registered, whether the
// cloud is signed in, and whether the cloud player is tied to the external account. An empty token
// with the fallback on ends as guest, signed in and not linked; with the fallback off the original
// service stays and no session is opened.
TEST(SceneBootSignIn, ExternalSignInOutcomesAndTheGuestFallback)
{
    const std::vector<SignInRow> rows = {
        {"Play Games signs in and the cloud player is tied to it",
         [] { return std::make_shared<FakeExternalAuth>("acct-ok"); },
         true,
         {"CORE_AUTH_DONE", "NIMBO_EXTERNAL_REQUEST", "NIMBO_EXTERNAL_DONE", "BOOT_END"},
         {"GUEST_FALLBACK_BEGIN", "NIMBO_ANON_BEGIN"},
         false,
         true,
         true},
        {"no token: the fallback replaces the service by the guest",
         []
         {
             auto s = std::make_shared<FakeExternalAuth>("acct-empty");
             s->answers = {FakeExternalAuth::Answer::Empty};
             return s;
         },
         true,
         {"NIMBO_EXTERNAL_FALSE_RESULT", "GUEST_FALLBACK_BEGIN", "GUEST_CORE_REPLACED_SERVICE", "GUEST_CORE_DONE",
          "NIMBO_ANON_DONE", "GUEST_FALLBACK_NIMBO_DONE", "BOOT_END"},
         {"NIMBO_EXTERNAL_DONE"},
         true,
         true,
         false},
        {"no token and the fallback off: only logged",
         []
         {
             // Same failure as in the row above. GUEST_FALLBACK_BEGIN is still traced because the
             // setting is looked at inside the fallback, which then stops at
             // GUEST_FALLBACK_DISABLED before it touches the service or the anonymous session.
             auto s = std::make_shared<FakeExternalAuth>("acct-empty");
             s->answers = {FakeExternalAuth::Answer::Empty};
             return s;
         },
         false,
         {"NIMBO_EXTERNAL_FALSE_RESULT", "GUEST_FALLBACK_BEGIN", "GUEST_FALLBACK_DISABLED", "BOOT_END"},
         {"GUEST_CORE_REPLACED_SERVICE", "NIMBO_ANON_BEGIN"},
         false,
         false,
         false},
        {"the core sign-in is cancelled: the external sign-in is tried anyway",
         []
         {
             auto s = std::make_shared<FakeExternalAuth>("acct-c");
             // A cancelled core sign-in does not end the attempt: the boot notes
             // NIMBO_EXTERNAL_CORE_NOT_SIGNED, asks for the external sign-in all the same, and the
             // player still ends up linked.
             s->signInOutcome = FakeExternalAuth::SignInOutcome::Cancelled;
             return s;
         },
         true,
         {"CORE_AUTH_CANCELLED", "NIMBO_EXTERNAL_CORE_NOT_SIGNED", "NIMBO_EXTERNAL_REQUEST", "BOOT_END"},
         {"CORE_AUTH_DONE"},
         false,
         true,
         true},
        {"an unavailable service that is not the guest: both sign-ins skipped",
         []
         {
             auto s = std::make_shared<FakeExternalAuth>("acct-u");
             // Being unavailable counts as a skip and not as a failure. The fallback therefore
             // stays out although it is enabled, and the boot ends without any cloud session.
             s->available = false;
             return s;
         },
         true,
         {"CORE_AUTH_SKIPPED", "NIMBO_EXTERNAL_SKIPPED", "BOOT_END"},
         {"NIMBO_EXTERNAL_REQUEST", "GUEST_FALLBACK_BEGIN"},
         false,
         false,
         false},
    };
    for (const SignInRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Log::ScopedCapture log;
        BootTestWorld world;
        auto service = row.service();
        // Registered before the controller is created, so that the boot finds this service and not
        // an empty slot.
        DIVovoziDozo::ServicesLocator::Register<Auth::IAuthService>(service);
        world.CreateBootstrap();
        // The callback sets fields on the new controller before its boot reads them; setting them
        // after this call could come too late.
        SceneBootController* controller =
            CreateController([&](SceneBootController& c) { c.forceGuestOnLoginFailure = row.fallback; });
        ASSERT_TRUE(RunToEnd(world, *controller));
        const auto steps = StepsOf(log, SceneBootController::TraceSource);
        EXPECT_TRUE(InOrder(steps, row.steps)) << testing::PrintToString(steps);
        // InOrder accepts unrelated steps in between, so a step that must not happen has to be
        // counted separately.
        for (const std::string& step : row.absent)
            EXPECT_EQ(std::count(steps.begin(), steps.end(), step), 0) << step;
        auto auth = BootTestWorld::Registered<Auth::IAuthService>();
        EXPECT_EQ(dynamic_cast<Auth::GuestAuthService*>(auth.get()) != nullptr, row.guestAfter);
        EXPECT_EQ(Engine::Cloud::Auth::IsSignedIn(), row.cloudSignedIn);
        EXPECT_EQ(controller->ExternalNimboLinked(), row.linked);
        // The replacement is expected exactly once and must name both services, which ties the new
        // guest to the service it displaced.
        if (row.guestAfter)
            EXPECT_EQ(AuthFlowLines(log, "GUEST_CORE_REPLACED_SERVICE | previousService=FakeExternalAuth "
                                         "newService=GuestAuthService"),
                      1u);
        // Without a scene-flow host the boot asks for nothing and says so.
        EXPECT_TRUE(InOrder(steps, {"SCENE_FLOW_BOOTSTRAP_MISSING", "BOOT_END", "START_EXIT"}));
    }
}

// The Android path: the cloud session first, then Google Play Games' automatic sign-in linked to it when it succeeds.
TEST(SceneBootSignIn, AndroidRestoresTheCloudSessionThenLinksAnAutomaticPlayGamesSignIn)
{
    using Engine::PlayGames::PlayGamesStandIn;
    using Engine::PlayGames::SignInStatus;
    // One Android start: how Play Games answers by itself, which service is registered, an
    // optional cloud fault, and what the trace and the sign-in state must show afterwards.
    struct Row
    {
        const char* name;
        // No value means that Play Games gives no answer at all, which is a different case from a
        // Canceled or InternalError status.
        std::optional<SignInStatus> automatic;
        // Returns the interface type because one row supplies the guest service instead of the
        // fake external one.
        std::function<std::shared_ptr<Auth::IAuthService>()> service;
        // Left empty where nothing should fail; the loop tests it before the call, since calling
        // an empty std::function throws.
        std::function<void()> faults;
        std::vector<std::string> steps;
        std::vector<std::string> absent;
        // Text of an auth-flow line that must occur exactly once. It pins the details after the
        // step name, such as the status, which the step lists cannot show.
        std::string line;
        // Also decides two further checks in the loop: a display name is captured and the service
        // is asked to sign in once just where this is true.
        bool coreSignedIn;
        bool linked;
        bool cloudSignedIn;
    };
    const auto playGames = [] { return std::make_shared<FakeExternalAuth>("acct-android"); };
    const std::vector<Row> rows = {
        {"signed in automatically: the service signs in and the cloud player is linked",
         SignInStatus::Success,
         playGames,
         {},
         {"NIMBO_SESSION_RESTORE", "NIMBO_ANON_DONE", "GPG_AUTO_ATTEMPT", "GPG_AUTO_NAME_CAPTURED",
          "GPG_AUTO_CORE_AUTH_DONE", "GPG_AUTO_EXTERNAL_DONE", "BOOT_END"},
         {"CORE_AUTH_BEGIN", "NIMBO_EXTERNAL_BEGIN", "GUEST_FALLBACK_BEGIN", "GPG_AUTO_SKIPPED"},
         "GPG_AUTO_EXTERNAL_DONE | linked=True",
         true,
         true,
         true},
        {"cancelled: the service is not asked",
         SignInStatus::Canceled,
         playGames,
         {},
         {"NIMBO_ANON_DONE", "GPG_AUTO_ATTEMPT", "GPG_AUTO_RESULT", "BOOT_END"},
         {"GPG_AUTO_CORE_AUTH_DONE", "GPG_AUTO_EXTERNAL_DONE"},
         "GPG_AUTO_RESULT | status=Canceled",
         false,
         false,
         true},
        {"internal error",
         SignInStatus::InternalError,
         playGames,
         {},
         {"NIMBO_ANON_DONE", "GPG_AUTO_RESULT", "BOOT_END"},
         {"GPG_AUTO_CORE_AUTH_DONE"},
         "GPG_AUTO_RESULT | status=InternalError",
         false,
         false,
         true},
        {"no answer at all: the boot goes on after its wait",
         std::nullopt,
         playGames,
         {},
         {"GPG_AUTO_ATTEMPT", "GPG_AUTO_RESULT", "BOOT_END"},
         {"GPG_AUTO_CORE_AUTH_DONE"},
         "GPG_AUTO_RESULT | status=faulted error=no answer within 10 s",
         false,
         false,
         true},
        {"the guest service: nothing to link",
         SignInStatus::Success,
         [] { return std::make_shared<Auth::GuestAuthService>(); },
         {},
         {"NIMBO_ANON_DONE", "GPG_AUTO_SKIPPED", "BOOT_END"},
         {"GPG_AUTO_RESULT", "GUEST_FALLBACK_BEGIN"},
         "GPG_AUTO_SKIPPED | AuthService unavailable: GuestAuthService",
         false,
         false,
         true},
        {"a failed anonymous session is logged and the link still tried",
         SignInStatus::Success,
         playGames,
         []
         {
             // The fault hits the anonymous sign-in alone. The open cloud session that this row
             // expects at the end therefore comes from the Play Games link that follows, which
             // shows that the link does not depend on the anonymous session.
             Engine::Cloud::CloudFaults::Inject("Auth.SignInAnonymously",
                                                Fault::Request(Engine::Cloud::CommonErrorCodes::TransportError), 1);
         },
         {"NIMBO_ANON_FAILED", "GPG_AUTO_ATTEMPT", "GPG_AUTO_CORE_AUTH_DONE", "BOOT_END"},
         {"GUEST_FALLBACK_BEGIN"},
         "NIMBO_ANON_FAILED",
         true,
         true,
         true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Log::ScopedCapture log;
        BootTestWorld world;
        // The platform override is global state and not part of the world, so it has to be undone
        // by hand after the run.
        Engine::App::App::SetPlatformOverride(Engine::App::AppPlatform::Android);
        PlayGamesStandIn::SetAvailable(true);
        PlayGamesStandIn::SetAutomaticOutcome(row.automatic);
        // The pointer is kept so that the fake's own sign-in counter can be read after the boot.
        auto service = row.service();
        DIVovoziDozo::ServicesLocator::Register<Auth::IAuthService>(service);
        // The fault has to be in place before the controller starts, because the anonymous session
        // is opened before Play Games is asked.
        if (row.faults)
            row.faults();
        world.CreateBootstrap();
        SceneBootController* controller = CreateController();
        // The higher limit leaves room for the row without an answer, where the boot waits out its
        // 10 s before it goes on.
        const bool ended = RunToEnd(world, *controller, 900);
        // Reset before the assertion below: a failing ASSERT returns from the test at once and
        // would leave Android switched on for the tests that follow.
        Engine::App::App::SetPlatformOverride(std::nullopt);
        ASSERT_TRUE(ended);
        const auto steps = StepsOf(log, SceneBootController::TraceSource);
        EXPECT_TRUE(InOrder(steps, row.steps)) << testing::PrintToString(steps);
        for (const std::string& step : row.absent)
            EXPECT_EQ(std::count(steps.begin(), steps.end(), step), 0) << step;
        EXPECT_EQ(AuthFlowLines(log, row.line), 1u) << row.line;
        EXPECT_EQ(controller->CoreAuthSignedIn(), row.coreSignedIn);
        EXPECT_EQ(controller->ExternalNimboLinked(), row.linked);
        EXPECT_EQ(Engine::Cloud::Auth::IsSignedIn(), row.cloudSignedIn);
        // A successful Play Games answer is not enough for a captured name. In the guest row the
        // status is Success, yet coreSignedIn is false and no such line is expected, because the
        // link is skipped first.
        EXPECT_EQ(AuthFlowLines(log, "GPG_AUTO_NAME_CAPTURED | displayName=Reader"), row.coreSignedIn ? 1u : 0u);
        // The cast gives null for the guest service, which has no counter, so that row passes over
        // this check.
        if (auto* fake = dynamic_cast<FakeExternalAuth*>(service.get()))
            EXPECT_EQ(fake->signIns, row.coreSignedIn ? 1 : 0) << "the service signs in only after Play Games did";
    }
}

// A missing collaborator costs its own step and nothing more. Each gap is traced as skipped or as
// having no service, and the boot still reaches BOOT_END and START_EXIT.
TEST(SceneBootSequence, NoSignInServiceAndNoCloudBootstrapStillEndsTheBoot)
{
    Log::ScopedCapture log;
    BootTestWorld world;
    SceneBootController* controller = CreateController();
    ASSERT_TRUE(RunToEnd(world, *controller));
    const auto steps = StepsOf(log, SceneBootController::TraceSource);
    EXPECT_TRUE(InOrder(
        steps, {"NIMBO_INIT_SKIPPED", "CORE_AUTH_NO_SERVICE", "NIMBO_EXTERNAL_SKIPPED", "BOOT_END", "START_EXIT"}))
        << testing::PrintToString(steps);
    // Several auth-flow lines may carry this snapshot text, so its presence is checked and not a
    // count.
    EXPECT_EQ(LinesWith(log, "coreAuthService=<missing>").size() > 0, true);
}

// The scene that is active while the boot runs, the state it should move on to, and whether it has
// to ask for a transition.
struct RequestRow
{
    const char* scene;
    AppState next;
    bool requested;
};

// The request is left out when Main is already showing and the next state is Home or MainMenu,
// since the player is then where the boot would send them. The scene name is compared without
// regard to case: "main" and "MAIN" count as Main. Gameplay is requested even from Main, and from
// Boot both states are requested.
TEST(SceneBootSequence, TheRequestAtTheEndDependsOnTheActiveSceneAndTheNextState)
{
    const std::vector<RequestRow> rows = {
        {"main", AppState::Home, false}, {"MAIN", AppState::MainMenu, false}, {"Main", AppState::Gameplay, true},
        {"Boot", AppState::Home, true},  {"Boot", AppState::MainMenu, true},
    };
    for (const RequestRow& row : rows)
    {
        SCOPED_TRACE(std::string(row.scene) + " -> " + DIVovoziDozo::SceneFlow::AppStateName(row.next));
        Log::ScopedCapture log;
        BootTestWorld world;
        // An empty builder is enough, because the scene's name is what matters here and not its
        // content.
        Engine::World::Scenes::Register(row.scene, [](Engine::World::Scene&) {});
        Engine::World::Scenes::LoadAsync(row.scene);
        // Loading is asynchronous, so the scene needs frames to become the active one.
        world.Step(2);
        // Guards the row's premise: with another scene active, the result below would say nothing
        // about this one.
        ASSERT_EQ(Engine::World::Scenes::Active().Name(), row.scene);
        RequestRecorder recorder;
        // A host that never starts: the boot only needs its reference.
        auto& hostObject = Engine::World::SceneObject::Create("Host");
        // Deactivated before the component is added, since a component added to an active object
        // would wake up straight away and start the scene flow.
        hostObject.SetActive(false);
        auto* host = hostObject.AddComponent<DIVovoziDozo::SceneFlow::SceneFlowBootstrap>();
        SceneBootController* controller = CreateController(
            [&](SceneBootController& c)
            {
                // With a host assigned the boot does not take the SCENE_FLOW_BOOTSTRAP_MISSING
                // path, so a missing request can be put down to the scene and the next state.
                c.sceneFlowBootstrap = host;
                c.nextState = row.next;
            });
        ASSERT_TRUE(RunToEnd(world, *controller));
        const auto steps = StepsOf(log, SceneBootController::TraceSource);
        // The published event and the traced step are checked separately, so a step that is logged
        // without a request being sent, or the reverse, is caught.
        EXPECT_EQ(recorder.requests.size(), row.requested ? 1u : 0u);
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "SCENE_TRANSITION_REQUEST"), row.requested ? 1 : 0);
        EXPECT_TRUE(InOrder(steps, {"BOOT_END", "START_EXIT"}));
    }
}

// The controller looks for the save service while it is being created. If the core boot has
// already registered one, its cloud sync is switched off at that point; if the core boot comes
// later, there is nothing to switch off and the step is missing from the trace.
TEST(SceneBootSequence, CloudSyncIsSwitchedOffOnlyWhenTheSaveServiceCameFirst)
{
    for (const bool coreFirst : {true, false})
    {
        SCOPED_TRACE(coreFirst ? "core boot first" : "boot controller first");
        Log::ScopedCapture log;
        BootTestWorld world;
        auto makeCore = []
        {
            auto& object = Engine::World::SceneObject::Create("Bootstrap");
            object.AddComponent<DIVovoziDozo::CoreBootstrap>();
        };
        if (coreFirst)
            makeCore();
        CreateController();
        if (!coreFirst)
            makeCore();
        // The test steps no frame before reading the trace, so what it sees was logged during
        // creation and not by the later boot.
        const auto steps = StepsOf(log, SceneBootController::TraceSource);
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "CLOUD_SYNC_DISABLED_UNTIL_EXTERNAL_LOGIN"),
                  coreFirst ? 1 : 0);
    }
}

// With a label assigned, the login text is shown early in the boot and the loading text is what
// remains at its end.
TEST(SceneBootSequence, StatusTextsWithAndWithoutALabel)
{
    Log::ScopedCapture log;
    BootTestWorld world;
    auto& labelObject = Engine::World::SceneObject::Create("Status");
    auto* label = labelObject.AddComponent<Engine::UI::RichTextLabel>();
    SceneBootController* controller = CreateController([&](SceneBootController& c) { c.statusLabel = label; });
    // After a single frame the boot is still under way, so the first text can be read before the
    // second one overwrites it.
    world.Step();
    EXPECT_EQ(label->Text(), "Connessione / Login...");
    ASSERT_TRUE(RunToEnd(world, *controller));
    EXPECT_EQ(label->Text(), "Caricamento...");
    // No line with this tag may appear while a label is there to take the texts.
    EXPECT_TRUE(LinesWith(log, "[BOOT_LETTRA]").empty());
}

// One timing case: the delay set on the component, the target parked before it is enabled, and
// when and where the request must go.
struct AdvanceRow
{
    const char* name;
    float delay;
    std::optional<AppState> parked;
    // Seconds stepped before the request is expected (none: no request at all within 5 s).
    std::optional<double> after;
    // The parked target if there is a usable one, otherwise the component's own target, which is
    // Gameplay in these rows.
    AppState expected;
};

// A parked target wins over the component's own, except when it is the interlude itself, which
// would lead straight back here. Delays of zero or less send the request during enabling, without
// waiting for a frame.
TEST(IntermezzoAutoAdvanceTest, MovesOnToTheParkedTargetOrItsOwnAfterTheDelay)
{
    const std::vector<AdvanceRow> rows = {
        {"nothing parked", 2.0f, std::nullopt, 2.0, AppState::Gameplay},
        {"Home parked", 2.0f, AppState::Home, 2.0, AppState::Home},
        {"the interlude itself parked", 2.0f, AppState::Interlude, 2.0, AppState::Gameplay},
        {"no delay", 0.0f, AppState::Home, 0.0, AppState::Home},
        {"negative delay", -1.0f, std::nullopt, 0.0, AppState::Gameplay},
    };
    for (const AdvanceRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        BootTestWorld world;
        // The parked target is static and outlives the world, so a value left by an earlier row or
        // test would otherwise decide this one.
        DIVovoziDozo::SceneFlow::SceneFlowInterludeContext::ResetState();
        if (row.parked)
            DIVovoziDozo::SceneFlow::SceneFlowInterludeContext::SetPendingTarget(*row.parked);
        RequestRecorder recorder;
        auto& object = Engine::World::SceneObject::Create("Intermezzo");
        // The object is inactive while the delay is set, because enabling starts the wait. Added
        // to an active object, the component would begin with its default delay and ignore the
        // row's value.
        object.SetActive(false);
        object.AddComponent<IntermezzoAutoAdvance>()->delaySeconds = row.delay;
        object.SetActive(true);
        if (*row.after == 0.0)
        {
            // In the frame it was enabled.
            EXPECT_EQ(recorder.requests, std::vector<AppState>{row.expected});
        }
        else
        {
            // Brackets the due time with a margin of 0.1 s: for a delay of 2.0 nothing may have
            // been sent at 1.9 s, and the request must be there at 2.1 s. The margin keeps the
            // check independent of the exact frame in which the delay runs out.
            world.host.Advance(*row.after - 0.1);
            EXPECT_TRUE(recorder.requests.empty());
            world.host.Advance(0.2);
            EXPECT_EQ(recorder.requests, std::vector<AppState>{row.expected});
        }
        // Moving on uses up the parked target, including the interlude target that was not
        // followed, so the next intermezzo does not inherit it.
        EXPECT_FALSE(DIVovoziDozo::SceneFlow::SceneFlowInterludeContext::HasPendingTarget());
        // Waits longer than the longest delay in the table once more, to show that the request is
        // sent once and does not repeat.
        world.host.Advance(3.0);
        EXPECT_EQ(recorder.requests.size(), 1u);
    }
}

// Uses the component's default delay. The numbers are chosen so that time counted before or during
// the disabled spell would make the request come too early.
TEST(IntermezzoAutoAdvanceTest, DisablingBeforeTheDelayCancelsAndTheNextEnableWaitsAgain)
{
    BootTestWorld world;
    DIVovoziDozo::SceneFlow::SceneFlowInterludeContext::ResetState();
    RequestRecorder recorder;
    auto& object = Engine::World::SceneObject::Create("Intermezzo");
    auto* advance = object.AddComponent<IntermezzoAutoAdvance>();
    world.host.Advance(1.0);
    advance->SetEnabled(false);
    // Longer than the default delay, so a wait that was still running would have sent its request
    // by now.
    world.host.Advance(3.0);
    EXPECT_TRUE(recorder.requests.empty());
    advance->SetEnabled(true);
    // Together with the 1.0 s before disabling this makes 2.5 s of enabled time. That there is
    // still no request shows that the wait began again from zero.
    world.host.Advance(1.5);
    EXPECT_TRUE(recorder.requests.empty());
    // Now 2.2 s after the second enable, which is past the default delay.
    world.host.Advance(0.7);
    EXPECT_EQ(recorder.requests, std::vector<AppState>{AppState::Gameplay});
}

} // namespace
} // namespace QLX::Playground::Testing

namespace QLX::Playground::Testing
{
namespace
{

// The last group of digits counts: "1.4.27" gives 27, "release 3 (build 105)" gives 105 and "1.0"
// gives 0. Spaces around the number are ignored. A negative number gives 0 and not its absolute
// value, text without digits gives 0, and a number too large for 32 bits is held at 2147483647
// instead of wrapping around.
TEST(MandatoryUpdateGate, BuildNumbersFromVersionTexts)
{
    const std::vector<std::pair<std::string, std::int32_t>> rows = {
        {"27", 27},   {"1.4.27", 27}, {"release 3 (build 105)", 105}, {"-5", 0},    {"beta", 0}, {"1.0", 0},
        {" 42 ", 42}, {"", 0},        {"v99999999999", 2147483647},   {"1.0.1", 1},
    };
    for (const auto& [text, build] : rows)
        EXPECT_EQ(SceneBootController::ParseBuildNumber(text), build) << "'" << text << "'";
}

// One remote configuration and the decision it must lead to.
struct GateRow
{
    const char* name;
    // The settings every platform gets, and those of the override for the desktop ("other") platform.
    const char* settings;
    // Empty means that no override is written into the configuration at all.
    const char* otherOverride;
    bool blocks;
    // The reason tells apart the cases that all let the boot go on: switched off, no usable
    // minimum, or new enough.
    const char* reason;
    // Filled in when the decision blocks and 0 otherwise, even where a minimum was configured: the
    // row whose minimum equals the build expects 0 and not 1.
    std::int32_t required;
};

// Both arguments are pasted in as they are and must be valid JSON objects. With settings {} and
// override {"a":1} the result is
// {"settings":{},"overrides":[{"conditions":{"app":{"platform":"other"}},"settings":{"a":1}}]}.
std::string RemoteConfigWith(const std::string& settings, const std::string& otherOverride)
{
    std::string text = "{\"settings\":" + settings + ",\"overrides\":[";
    // An empty override leaves the list as [], which is still valid JSON.
    if (!otherOverride.empty())
        text += "{\"conditions\":{\"app\":{\"platform\":\"other\"}},\"settings\":" + otherOverride + "}";
    return text + "]}";
}

// The flag is decided first: switched off, it wins even over a minimum of 5 for build 1. Next
// comes the minimum, where zero, negative and absent values all count as missing. Last comes the
// comparison, which blocks when the minimum is strictly above the local build. With minimums of 2
// and 7 the required build is 7.
TEST(MandatoryUpdateGate, DecisionsFromRemoteConfigurationOnTheDesktop)
{
    // The desktop build's version text "1.0.1" gives build 1; the desktop takes the larger of the two minimums.
    const std::vector<GateRow> rows = {
        {"the shipped configuration", R"({"force_update_enabled":false,"min_supported_build_android":0})", "", false,
         "force-disabled", 0},
        {"flag as a number, minimum above the build", R"({"force_update_enabled":false})",
         R"({"force_update_enabled":1,"min_supported_build_android":5,"min_supported_build_ios":3})", true,
         "local-build-too-old", 5},
        {"flag as a bool, the iOS minimum is the larger", R"({})",
         R"({"force_update_enabled":true,"min_supported_build_android":2,"min_supported_build_ios":7})", true,
         "local-build-too-old", 7},
        {"flag 0", R"({})", R"({"force_update_enabled":0,"min_supported_build_android":5})", false, "force-disabled",
         0},
        {"no minimum", R"({})", R"({"force_update_enabled":true})", false, "missing-min-build", 0},
        {"negative minimum", R"({})", R"({"force_update_enabled":true,"min_supported_build_android":-4})", false,
         "missing-min-build", 0},
        {"minimum equal to the build", R"({})", R"({"force_update_enabled":true,"min_supported_build_android":1})",
         false, "up-to-date", 0},
        {"an override for another platform does not apply", R"({"force_update_enabled":false})", "", false,
         "force-disabled", 0},
    };
    for (const GateRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        BootTestWorld world;
        Engine::Cloud::CloudProject::SetRemoteConfiguration(RemoteConfigWith(row.settings, row.otherOverride));
        // The check is skipped for a player who is not signed in, so without this call no row
        // would reach its configuration.
        world.StartCloudSignedIn();
        auto& object = Engine::World::SceneObject::Create("Gate");
        // Kept inactive so that the controller's own boot does not start and the evaluation below
        // is the one being tested.
        object.SetActive(false);
        auto* controller = object.AddComponent<SceneBootController>();
        const ForceUpdateDecision decision = world.Await(controller->EvaluateMandatoryUpdateAsync());
        EXPECT_EQ(decision.ShouldBlock(), row.blocks);
        EXPECT_EQ(decision.Reason(), row.reason);
        EXPECT_EQ(decision.RequiredBuild(), row.required);
        EXPECT_EQ(decision.LocalBuild(), 1);
        // The message quotes the required build, which holds a real number in a blocking decision.
        if (row.blocks)
            EXPECT_EQ(controller->BuildMandatoryUpdateMessage(decision),
                      "Nuovo aggiornamento richiesto.\nBuild richiesta: " + std::to_string(row.required) +
                          "\nBuild corrente: 1");
    }
}

// The general settings switch the gate off and the override for "other" switches it on with a
// minimum of 105. A desktop build 1 is therefore blocked only if the override is applied over the
// general values.
const char* kBlockingConfig = R"({"settings":{"force_update_enabled":false,"min_supported_build_android":0},
  "overrides":[{"conditions":{"app":{"platform":"other"}},
                "settings":{"force_update_enabled":true,"min_supported_build_ios":105}}]})";

// Follows a blocking decision through the real Boot scene: the boot stops at the gate, nothing is
// loaded or requested, and the app stays open until the player taps.
TEST(MandatoryUpdateGate, ABlockingConfigurationStopsTheBootBehindThePopupWhoseButtonsQuitOnce)
{
    Log::ScopedCapture log;
    GameBootWorld world;
    Engine::Cloud::CloudProject::SetRemoteConfiguration(kBlockingConfig);
    RequestRecorder recorder;
    world.host.Start(GameScenes::BootScene);
    SceneBootController* controller = nullptr;
    // The controller belongs to the Boot scene and may not exist in the first frames, so it is
    // looked up again after each step. The bound of 600 frames turns a boot that hangs into a
    // failed assertion.
    for (int i = 0; i < 600 && (controller == nullptr || !controller->IsBootFinished()); ++i)
    {
        world.host.Step();
        controller = Engine::World::FindFirst<SceneBootController>();
    }
    ASSERT_NE(controller, nullptr);
    // A blocked boot also counts as finished, although it does not trace BOOT_END; the flag says
    // that the sequence has stopped, not that it got through.
    ASSERT_TRUE(controller->IsBootFinished());
    bool loaded = false;
    // Subscribed after the boot has stopped, so it can catch a late load only. Whether something
    // was loaded earlier is covered by the check of the last payload further down.
    controller->SaveDataLoaded.Add([&loaded](const std::string&) { loaded = true; });
    world.host.Step(30);

    const auto steps = StepsOf(log, SceneBootController::TraceSource);
    EXPECT_TRUE(InOrder(steps, {"FORCE_UPDATE", "FORCE_UPDATE_BLOCKED"})) << testing::PrintToString(steps);
    // These steps all lie behind the gate, so a single one of them would mean that the boot had
    // passed it.
    for (const char* absent : {"CLOUD_SYNC", "LOAD_PROGRESS_BEGIN", "LOAD_PROGRESS_END", "SCENE_TRANSITION_REQUEST",
                               "BOOT_END", "START_EXIT"})
        EXPECT_EQ(std::count(steps.begin(), steps.end(), absent), 0) << absent;
    EXPECT_TRUE(recorder.requests.empty());
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(controller->LastLoadedPayload().empty());
    EXPECT_EQ(LinesWith(log, "[FORCE_UPDATE] Blocked localBuild=1 requiredBuild=105 reason=local-build-too-old").size(),
              1u);

    // The popup shows the shipped Italian text, the continue button hidden and both cancel buttons shown.
    auto* popup = Engine::World::FindFirst<UI::BootLoginFailurePopup>();
    ASSERT_NE(popup, nullptr);
    // The shipped "Update_Text" of the selected locale, not the built-in message.
    EXPECT_NE(popup->CopyText().find("Quillmere"), std::string::npos) << popup->CopyText();
    EXPECT_FALSE(popup->continueButton->Object().ActiveSelf());
    EXPECT_TRUE(popup->cancelButton->Object().ActiveSelf());
    EXPECT_TRUE(popup->cancelButtonAlt->Object().ActiveSelf());
    // With a popup present, blocking does not quit by itself; it takes the tap below.
    EXPECT_FALSE(Engine::App::App::IsQuitting());

    int quits = 0;
    // Subscribed before the tap, because the quit may run while the tap is being handled.
    Engine::App::App::Quitting.Add([&quits] { ++quits; });
    // The quit takes down the scenes together with the controller and the popup, so neither
    // pointer may be used after this line.
    ASSERT_TRUE(world.host.TapPath("BootCanvas/BootLoginFailurePopup/Panel/CancelButton"));
    // The tap quit the app: the quit sequence ran once and took the scenes with it.
    EXPECT_TRUE(Engine::App::App::IsQuitting());
    EXPECT_EQ(quits, 1);
}

// The same failed fetch is run with both settings. By default it is logged and the boot loads
// progress as usual; with blocking on, it is treated like a required update. No popup exists in
// this world, so the message goes to the status label and the app quits without waiting for a tap.
TEST(MandatoryUpdateGate, AFailedFetchGoesOnUnlessTheBootIsToBlockThenWithoutAPopupItQuitsAtOnce)
{
    for (const bool block : {false, true})
    {
        SCOPED_TRACE(block ? "block when unavailable" : "go on");
        Log::ScopedCapture log;
        BootTestWorld world;
        world.StartCloudSignedIn();
        // Injected after the sign-in, so that the session is open and the fetch is what fails.
        Engine::Cloud::CloudFaults::Inject(Engine::Cloud::CloudOperation::RemoteConfigFetch,
                                           Fault::Request(Engine::Cloud::CommonErrorCodes::TransportError));
        auto& labelObject = Engine::World::SceneObject::Create("Status");
        auto* label = labelObject.AddComponent<Engine::UI::RichTextLabel>();
        SceneBootController* controller = CreateController(
            [&](SceneBootController& c)
            {
                c.blockWhenRemoteConfigUnavailable = block;
                c.statusLabel = label;
            });
        // What the screen and the controller hold when the app begins to quit, before the quit takes the scene.
        int quits = 0;
        std::string shown;
        bool blocked = false;
        bool triggered = false;
        // Copies the values out instead of keeping them to be read later, because the label and
        // the controller may be gone once the quit is through.
        auto look = [&]
        {
            shown = label->Text();
            blocked = controller->MandatoryUpdateBlocked();
            triggered = controller->MandatoryUpdateActionTriggered();
        };
        Engine::App::App::Quitting.Add(
            [&]
            {
                ++quits;
                look();
            });
        // The reference gives null once the controller is destroyed, whereas the plain pointer
        // would dangle. In the loop condition it has to be tested before IsBootFinished is called.
        const Engine::World::Ref<SceneBootController> alive(controller);
        for (int i = 0; i < 300 && alive.Get() != nullptr && !controller->IsBootFinished(); ++i)
            world.Step();
        // When the app does not quit, the handler above has not run, and this is where the values
        // are taken.
        if (alive.Get() != nullptr)
            look();
        // The failure is reported in both cases; the setting decides what follows from it.
        EXPECT_EQ(LinesWith(log, "[FORCE_UPDATE] Remote config check failed: ").size(), 1u);
        EXPECT_EQ(blocked, block);
        const auto steps = StepsOf(log, SceneBootController::TraceSource);
        // Loading progress is the visible sign that the boot went on past the gate.
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "LOAD_PROGRESS_BEGIN"), block ? 0 : 1);
        EXPECT_EQ(quits, block ? 1 : 0);
        if (block)
        {
            EXPECT_EQ(LinesWith(log, "reason=remote-config-unavailable").size(), 1u);
            EXPECT_EQ(
                LinesWith(log, "[FORCE_UPDATE] Force-update popup not found. Falling back to immediate quit.").size(),
                1u);
            // The shipped "Update_Text" of the selected locale stands in for the built-in message.
            EXPECT_NE(shown.find("Quillmere"), std::string::npos) << shown;
            EXPECT_TRUE(triggered);
        }
    }
}

// Calls the quit action directly, as two triggers for the same popup would. The first call sets
// the flag and the second must leave the quit count at one.
TEST(MandatoryUpdateGate, TwoQuitTriggersQuitOnce)
{
    BootTestWorld world;
    auto& object = Engine::World::SceneObject::Create("Gate");
    // Inactive, so that no boot runs beside the two calls.
    object.SetActive(false);
    auto* controller = object.AddComponent<SceneBootController>();
    int quits = 0;
    Engine::App::App::Quitting.Add([&quits] { ++quits; });
    controller->HandleMandatoryUpdateAction();
    EXPECT_TRUE(controller->MandatoryUpdateActionTriggered());
    controller->HandleMandatoryUpdateAction();
    // One more frame gives a quit that was merely requested the chance to run before the count is
    // read.
    world.Step();
    EXPECT_EQ(quits, 1);
}

// Uses the blocking configuration on purpose: had it been fetched, the boot would have been
// stopped.
TEST(MandatoryUpdateGate, NotSignedInSkipsTheCheck)
{
    Log::ScopedCapture log;
    BootTestWorld world;
    Engine::Cloud::CloudProject::SetRemoteConfiguration(kBlockingConfig);
    // No cloud bootstrap and no sign-in service: the cloud session never opens.
    SceneBootController* controller = CreateController();
    ASSERT_TRUE(RunToEnd(world, *controller));
    EXPECT_EQ(LinesWith(log, "[FORCE_UPDATE] Skipping mandatory update check: player is not signed in.").size(), 1u);
    EXPECT_FALSE(controller->MandatoryUpdateBlocked());
    // A count of zero shows that the check gave up before the request, and not that the request
    // was made and failed.
    EXPECT_EQ(Engine::Cloud::CloudFaults::CallCount(Engine::Cloud::CloudOperation::RemoteConfigFetch), 0);
}

// A cloud save that keeps blobs in memory.
class MemoryCloudSave : public DIVovoziDozo::Services::Save::ICloudSaveProvider
{
  public:
    Engine::World::Task<DIVovoziDozo::Services::Save::SaveBlobPtr> LoadAsync(std::string key,
                                                                             Engine::World::CancellationToken) override
    {
        // An unknown key gives a null blob, not an error, which stands for a player without a
        // cloud save.
        const auto it = blobs.find(key);
        co_return it == blobs.end() ? nullptr : it->second;
    }
    Engine::World::Task<bool> SaveAsync(std::string key, DIVovoziDozo::Services::Save::SaveBlobPtr blob,
                                        Engine::World::CancellationToken) override
    {
        // A later save under the same key replaces the earlier blob, and the result is true
        // whatever is passed, so this provider does not simulate failure.
        blobs[key] = blob;
        co_return true;
    }
    std::map<std::string, DIVovoziDozo::Services::Save::SaveBlobPtr> blobs;
};

// Two boots run in one world and share the save service and the preferences. The first migrates,
// records that under MigratedKey and leaves sync off; the second finds the record, skips the
// migration and leaves sync on.
TEST(SceneBootProgress, TheMigrationRunsOnceForALinkedPlayerAndSyncStaysOnAfterwards)
{
    Log::ScopedCapture log;
    BootTestWorld world;
    auto save = std::make_shared<DIVovoziDozo::Services::Save::SaveService>(
        std::make_shared<DIVovoziDozo::Services::Save::JsonLocalSaveProvider>(), std::make_shared<MemoryCloudSave>(),
        true);
    // Registered before the core bootstrap is added. The later checks read this instance, so they
    // mean something only if the boot works with it too.
    DIVovoziDozo::ServicesLocator::Register<DIVovoziDozo::Services::Save::ISaveService>(save);
    DIVovoziDozo::ServicesLocator::Register<Auth::IAuthService>(std::make_shared<FakeExternalAuth>("acct-linked"));
    Engine::World::SceneObject::Create("Bootstrap").AddComponent<DIVovoziDozo::CoreBootstrap>();
    world.CreateBootstrap();

    SceneBootController* first = CreateController();
    // Already off before the boot has run: creating the controller switched it off, since the save
    // service was there first.
    EXPECT_FALSE(save->IsCloudSyncEnabled());
    ASSERT_TRUE(RunToEnd(world, *first));
    EXPECT_TRUE(first->ExternalNimboLinked());
    auto steps = StepsOf(log, SceneBootController::TraceSource);
    EXPECT_TRUE(InOrder(steps, {"CLOUD_SYNC_BEGIN", "CLOUD_SYNC_DONE", "CLOUD_SYNC_DISABLED_AFTER_MIGRATION"}))
        << testing::PrintToString(steps);
    // This stored value is what the second boot goes by, so it must be written in the first one.
    EXPECT_EQ(Engine::Prefs::Preferences::GetInt(SceneBootController::MigratedKey, 0), 1);
    EXPECT_FALSE(save->IsCloudSyncEnabled());

    // A capture of its own, so that the steps of the first boot, which include CLOUD_SYNC_DONE, do
    // not get into the count for the second.
    Log::ScopedCapture second;
    SceneBootController* again = CreateController();
    ASSERT_TRUE(RunToEnd(world, *again));
    steps = StepsOf(second, SceneBootController::TraceSource);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "CLOUD_SYNC_DONE"), 0);
    EXPECT_EQ(LinesWith(second, "Migration already completed.").size(), 1u);
    // The opposite of the state after the first boot: once the migration is behind the player,
    // sync is left on.
    EXPECT_TRUE(save->IsCloudSyncEnabled());
}

// A linked account is not enough for the migration. The test supplies no cloud provider, the save
// service refuses to enable sync, and the boot ends normally.
TEST(SceneBootProgress, ALinkedPlayerWithoutACloudProviderIsNotMigrated)
{
    Log::ScopedCapture log;
    BootTestWorld world;
    DIVovoziDozo::ServicesLocator::Register<Auth::IAuthService>(std::make_shared<FakeExternalAuth>("acct-local"));
    Engine::World::SceneObject::Create("Bootstrap").AddComponent<DIVovoziDozo::CoreBootstrap>();
    world.CreateBootstrap();
    SceneBootController* controller = CreateController();
    ASSERT_TRUE(RunToEnd(world, *controller));
    EXPECT_EQ(LinesWith(log, "SaveService refused cloud sync enable.").size(), 1u);
    // The key stays unset, so a later boot that does have a provider can still migrate.
    EXPECT_FALSE(Engine::Prefs::Preferences::HasKey(SceneBootController::MigratedKey));
}

// Stores progress first and then boots over it, so the values must travel from the save to the
// audio service and the locale selection.
TEST(SceneBootProgress, SavedVolumesAndLocaleAreApplied)
{
    Log::ScopedCapture log;
    BootTestWorld world;
    Runtime::LevelProgressData saved;
    saved.musicVolume = 0.25f;
    saved.sfxVolume = 0.5f;
    // Upper case on purpose: the locale's own code is "en", so the match must not depend on case.
    saved.localeCode = "EN";
    // Waited for before the controller is created, so that the boot finds finished data.
    world.Await(Runtime::LevelProgressStore::SaveAsync(saved));
    Engine::World::SceneObject::Create("Bootstrap").AddComponent<DIVovoziDozo::CoreBootstrap>();
    SceneBootController* controller = CreateController();
    ASSERT_TRUE(RunToEnd(world, *controller));
    auto audio = BootTestWorld::Registered<DIVovoziDozo::Audio::IAudioService>();
    ASSERT_NE(audio, nullptr);
    EXPECT_FLOAT_EQ(audio->GetVolume(DIVovoziDozo::Audio::AudioChannel::Music), 0.25f);
    EXPECT_FLOAT_EQ(audio->GetVolume(DIVovoziDozo::Audio::AudioChannel::Sfx), 0.5f);
    // An ASSERT, because the next line dereferences the locale.
    ASSERT_NE(Engine::L10n::Localization::SelectedLocale(), nullptr);
    EXPECT_EQ(Engine::L10n::Localization::SelectedLocale()->Code(), "en");
    EXPECT_EQ(LinesWith(log, "step=LOCALE_APPLY_DONE | selectedLocale=en").size(), 1u);
}

// A slot without data still counts as a completed load, and the name held by the sign-in service
// ends up in the local progress.
TEST(SceneBootProgress, ActiveSlotWithoutDataRaisesAnEmptyPayloadAndTheDisplayNameIsStoredTrimmedOnce)
{
    Log::ScopedCapture log;
    BootTestWorld world;
    auto named = std::make_shared<FakeExternalAuth>("acct-name");
    DIVovoziDozo::ServicesLocator::Register<Auth::IAuthService>(named);
    Engine::World::SceneObject::Create("Bootstrap").AddComponent<DIVovoziDozo::CoreBootstrap>();
    world.CreateBootstrap();
    std::vector<std::string> payloads;
    // The handler is added through the callback so that it is in place before the boot loads;
    // added after the run it would miss the event.
    SceneBootController* controller =
        CreateController([&](SceneBootController& c)
                         { c.SaveDataLoaded.Add([&payloads](const std::string& p) { payloads.push_back(p); }); });
    ASSERT_TRUE(RunToEnd(world, *controller));
    // A list with one empty string differs from an empty list: the event must be raised once, with
    // nothing in it.
    EXPECT_EQ(payloads, std::vector<std::string>{""});
    EXPECT_EQ(LinesWith(log, "step=LOAD_PROGRESS_END | payloadLength=0").size(), 1u);
    // Read back from the local store and not from the controller, which proves that the name was
    // really written.
    EXPECT_EQ(Runtime::LevelProgressStore::LoadLocalOnly().displayName, "Reader");
    // Cleared once the name is stored, so that nothing is left waiting to be written a second
    // time.
    EXPECT_TRUE(controller->PendingDisplayName().empty());
}

} // namespace
} // namespace QLX::Playground::Testing
