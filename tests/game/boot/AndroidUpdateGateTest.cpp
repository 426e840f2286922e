/*
 * Drives the forced-update gate against a fake Java side that records each bridge call as text. A
 * table of Android set-ups checks how the quit ends the app and when it falls back to the engine's
 * own quit, and a second table checks which build number the gate takes as the local one. The last
 * test joins the two: a full game boot is blocked by a remote minimum, and a tap on the popup must
 * lead to the same activity calls. The platform override is global state, so each case holds it in
 * a scoped object.
 */
#include "GameBootWorld.h"

#include "game/shared/BootLoginFailurePopup.h"
#include "platform/android/ActivityStandIn.h"
#include "platform/android/Android.h"
#include "platform/android/FakeJavaWorld.h"
#include "platform/android/JavaError.h"
#include "platform/app/App.h"
#include "platform/cloud/CloudProject.h"
#include "platform/engine/Find.h"
#include "platform/engine/MainThread.h"
#include "platform/playgames/PlayGamesStandIn.h"

#include <algorithm>
#include <unistd.h>

namespace QLX::Playground::Testing
{
namespace
{

using Engine::Android::ActivityOptions;
using Engine::Android::ActivityStandIn;
using Engine::Android::FakeJavaWorld;
using Engine::Android::JavaValue;

// The app pretends to run on Android with the host activity of the stand-in; everything back on the way out.
class PretendAndroid
{
  public:
    // The options come by value because the quit hook is replaced here whatever the caller put in
    // it.
    explicit PretendAndroid(ActivityOptions options = {})
    {
        options.Quit = [this] { ++activityQuits; };
        Engine::App::App::SetPlatformOverride(Engine::App::AppPlatform::Android);
        world = ActivityStandIn::Install(options);
    }
    // The bridge goes first and the platform second, so the app is never on the real platform with
    // the fake still installed.
    ~PretendAndroid()
    {
        FakeJavaWorld::Uninstall();
        Engine::App::App::SetPlatformOverride(std::nullopt);
    }
    // A copy would leave the hook counting on the first object, and its destructor would uninstall
    // the fake while the other was still in use.
    PretendAndroid(const PretendAndroid&) = delete;
    PretendAndroid& operator=(const PretendAndroid&) = delete;

    // Matches the whole recorded text, arguments included, so "finish()" does not also count
    // "finishAndRemoveTask()".
    size_t CallsOf(const std::string& call) const
    {
        const auto calls = world->Calls();
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
    }

    std::shared_ptr<FakeJavaWorld> world;
    // Every finish, killProcess and exit of the stand-in lands here instead of ending the test.
    int activityQuits = 0;
};

// The object is switched off before the component is added, so the gate's methods can be called
// directly without its boot starting.
SceneBootController* MakeGate()
{
    auto& object = Engine::World::SceneObject::Create("Gate");
    object.SetActive(false);
    return object.AddComponent<SceneBootController>();
}

// killProcess is recorded with its argument, so the expected text needs the number of the process
// that runs the test.
const std::string kPid = std::to_string(::getpid());

struct QuitRow
{
    const char* name;
    std::int32_t sdk;
    // Changes the stand-in after it is installed (a broken SDK field, no activity, a refused post).
    std::function<void(FakeJavaWorld&)> change;
    // Calls the bridge must have seen exactly once, in this order.
    std::vector<std::string> calls;
    // Calls that must not happen.
    std::vector<std::string> absent;
    // True when the activity route is not available and the engine's own quit has to end the app
    // instead.
    bool engineQuits;
    // The log line expected exactly once; null means that no quit fallback may be logged at all.
    const char* warning;
};

// The popup's buttons end the app the way an Android app ends itself: on the activity's UI thread, and once.
TEST(AndroidUpdateGate, TheQuitClosesTheActivityOnItsUiThreadOnceWithItsFallbacks)
{
    // The fake writes a runnable argument as a fixed placeholder, which lets the post be compared
    // as plain text.
    const std::string onUi = "android.app.Activity.runOnUiThread(<runnable>)";
    const std::string kill = "android.os.Process.killProcess(" + kPid + ")";
    const std::string exit = "java.lang.System.exit(0)";
    // The rows follow the quit as far as it gets. With no activity nothing is posted; with a
    // refused post the attempt is recorded but nothing runs; with an unreadable SDK_INT the post
    // succeeds and the failure comes inside the posted work, which still finishes the activity but
    // goes no further to the kill and exit.
    const std::vector<QuitRow> rows = {
        {"a current Android: the task goes from the recent apps, then the process",
         33,
         {},
         {onUi, "android.app.Activity.finishAndRemoveTask()", "android.os.Process.myPid()", kill, exit},
         {"android.app.Activity.finish()"},
         false,
         nullptr},
        {"before SDK 21 the activity only finishes",
         19,
         {},
         {onUi, "android.app.Activity.finish()", kill, exit},
         {"android.app.Activity.finishAndRemoveTask()"},
         false,
         nullptr},
        {"a failure on the UI thread finishes the activity",
         33,
         [](FakeJavaWorld& w) { w.SetStaticField("android.os.Build$VERSION", "SDK_INT", std::string("unknown")); },
         {onUi, "android.app.Activity.finish()"},
         {kill, exit},
         false,
         "[FORCE_UPDATE] Android quit fallback (UI thread): "},
        {"no current activity: the engine quits",
         33,
         [](FakeJavaWorld& w) { w.SetStaticField(Engine::Android::Android::PlayerClassName, "currentActivity", {}); },
         {},
         {onUi},
         true,
         nullptr},
        {"the post is refused: the engine quits",
         33,
         [](FakeJavaWorld& w)
         {
             // The method is replaced by one that throws. The call is still recorded before it
             // fails, which is why this row expects the post once and the engine's quit as well.
             w.DefineMethod("android.app.Activity", "runOnUiThread",
                            [](const Engine::Android::JavaObject&, FakeJavaWorld::Args&) -> JavaValue {
                                throw Engine::Android::JavaError("java.lang.IllegalStateException: activity destroyed");
                            });
         },
         {onUi},
         {kill, exit},
         true,
         "[FORCE_UPDATE] Android quit fallback: java.lang.IllegalStateException: activity destroyed"},
    };
    for (const QuitRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Log::ScopedCapture log;
        BootTestWorld world;
        ActivityOptions options;
        options.SdkInt = row.sdk;
        PretendAndroid android(options);
        if (row.change)
            row.change(*android.world);
        SceneBootController* gate = MakeGate();
        int engineQuits = 0;
        // Counts the engine's quit notifications, so a quit raised twice shows up where IsQuitting
        // alone would not tell.
        Engine::App::App::Quitting.Add([&engineQuits] { ++engineQuits; });

        // The popup's two buttons, or a button and the missing-popup path: one quit.
        gate->HandleMandatoryUpdateAction();
        // The second call comes before any step, while the first one's work is still waiting, so
        // the guard against a double quit cannot depend on that work having run.
        gate->HandleMandatoryUpdateAction();
        EXPECT_EQ(android.CallsOf("android.os.Process.myPid()"), 0u) << "the work waits for the UI thread";
        // The step and the drain let the posted work run; the calls are read only after both.
        world.Step();
        Engine::World::MainThread::Drain();

        const auto calls = android.world->Calls();
        // The position of the last match, from which the next search starts. In the first row the
        // post is found first, then finishAndRemoveTask is looked for from there on, so a kill
        // recorded ahead of it would be reported as out of order. Other calls may lie between the
        // expected ones.
        size_t at = 0;
        for (const std::string& call : row.calls)
        {
            EXPECT_EQ(android.CallsOf(call), 1u) << call;
            const auto found = std::find(calls.begin() + static_cast<std::ptrdiff_t>(at), calls.end(), call);
            EXPECT_NE(found, calls.end()) << call << " out of order in " << testing::PrintToString(calls);
            // After a miss the position stays where it was, so one missing call does not make the
            // later ones fail too.
            if (found != calls.end())
                at = static_cast<size_t>(found - calls.begin());
        }
        for (const std::string& call : row.absent)
            EXPECT_EQ(android.CallsOf(call), 0u) << call;
        EXPECT_EQ(engineQuits, row.engineQuits ? 1 : 0);
        EXPECT_EQ(Engine::App::App::IsQuitting(), row.engineQuits);
        if (row.warning != nullptr)
            EXPECT_EQ(LinesWith(log, row.warning).size(), 1u) << row.warning;
        else
            EXPECT_TRUE(LinesWith(log, "Android quit fallback").empty());
    }
}

// The 64-bit code wins when it is positive, then the 32-bit one, then the version text. 5000000000
// does not fit the 32-bit result and is held at 2147483647 instead of wrapping round to some other
// build number.
TEST(AndroidUpdateGate, TheLocalBuildIsThePackageVersionCode)
{
    struct Row
    {
        const char* name;
        std::int32_t versionCode;
        // Empty stands for a device whose package info has no such field, which is a different
        // case from a field that holds 0.
        std::optional<std::int64_t> longVersionCode;
        std::int32_t expected;
    };
    // The desktop build's version text "1.0.1" gives 1 when the code cannot be used.
    const std::vector<Row> rows = {
        {"the 64-bit code", 7, 105, 105},
        {"an old Android without the 64-bit field", 104, std::nullopt, 104},
        {"a 64-bit code past the 32-bit range sticks at its top", 7, 5000000000LL, 2147483647},
        {"a 64-bit code of 0 falls back to the 32-bit one", 12, 0, 12},
        {"a negative code: the version text decides", -3, std::nullopt, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        BootTestWorld world;
        ActivityOptions options;
        options.VersionCode = row.versionCode;
        options.LongVersionCode = row.longVersionCode;
        PretendAndroid android(options);
        EXPECT_EQ(SceneBootController::ResolveLocalBuildNumber(), row.expected);
    }
    {
        SCOPED_TRACE("a package the manager does not know");
        Log::ScopedCapture log;
        BootTestWorld world;
        PretendAndroid android;
        // The activity now names a package other than the installed one, so the lookup fails. The
        // resolver reports that as 0 with one log line, and the full resolution goes on to the
        // version text, which gives 1.
        android.world->DefineMethod("android.app.Activity", "getPackageName",
                                    [](const Engine::Android::JavaObject&, FakeJavaWorld::Args&)
                                    { return JavaValue(std::string("com.example.other")); });
        EXPECT_EQ(SceneBootController::TryGetAndroidBuildNumber(), 0);
        EXPECT_EQ(LinesWith(log, "[FORCE_UPDATE] Android build resolver failed: ").size(), 1u);
        EXPECT_EQ(SceneBootController::ResolveLocalBuildNumber(), 1);
    }
    {
        SCOPED_TRACE("the desktop has no bridge and says nothing about it");
        Log::ScopedCapture log;
        BootTestWorld world;
        // No Android override is in force here, so 0 is the normal answer and must not be logged
        // as a failure.
        EXPECT_EQ(SceneBootController::TryGetAndroidBuildNumber(), 0);
        EXPECT_TRUE(LinesWith(log, "Android build resolver").empty());
    }
}

// The game's own Boot scene on an Android phone whose build is older than the remote minimum for Android: the
// popup stops the boot, and its button closes the activity on its UI thread instead of quitting the engine.
TEST(AndroidUpdateGate, AnOldAndroidBuildStopsTheGameBootAndItsButtonClosesTheActivity)
{
    Log::ScopedCapture log;
    GameBootWorld world;
    // The base settings leave the gate off and only the Android override turns it on, so a block
    // proves that the override was applied. The iOS minimum differs on purpose: reading the wrong
    // key would show 900 instead of 105 in the log.
    Engine::Cloud::CloudProject::SetRemoteConfiguration(
        R"({"settings":{"force_update_enabled":false},
            "overrides":[{"conditions":{"app":{"platform":"android"}},
                          "settings":{"force_update_enabled":1,"min_supported_build_android":105,
                                      "min_supported_build_ios":900}}]})");
    ActivityOptions options;
    // One below the minimum of 105, the closest build that must still be blocked.
    options.LongVersionCode = 104;
    PretendAndroid android(options);
    Engine::PlayGames::PlayGamesStandIn::SetAvailable(true);
    // The automatic sign-in ends as cancelled, so the boot gets past that step and reaches the
    // update check without a Play Games account.
    Engine::PlayGames::PlayGamesStandIn::SetAutomaticOutcome(Engine::PlayGames::SignInStatus::Canceled);
    RequestRecorder recorder;
    world.host.Start(GameScenes::BootScene);
    SceneBootController* controller = nullptr;
    // The controller exists only once the scene has loaded, so it is looked up again after each
    // step. The limit of 900 steps turns a boot that hangs into a failed assertion.
    for (int i = 0; i < 900 && (controller == nullptr || !controller->IsBootFinished()); ++i)
    {
        world.host.Step();
        controller = Engine::World::FindFirst<SceneBootController>();
    }
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->IsBootFinished());
    const auto steps = StepsOf(log, SceneBootController::TraceSource);
    EXPECT_TRUE(InOrder(steps, {"NIMBO_SESSION_RESTORE", "GPG_AUTO_ATTEMPT", "FORCE_UPDATE", "FORCE_UPDATE_BLOCKED"}))
        << testing::PrintToString(steps);
    EXPECT_EQ(
        LinesWith(log, "[FORCE_UPDATE] Blocked localBuild=104 requiredBuild=105 reason=local-build-too-old").size(),
        1u);
    // A blocked boot must not ask for any further app state.
    EXPECT_TRUE(recorder.requests.empty());

    ASSERT_TRUE(world.host.TapPath("BootCanvas/BootLoginFailurePopup/Panel/CancelButton"));
    // The tap only posts the work to the UI thread; the steps let it run before the calls are
    // counted.
    world.host.Step(2);
    EXPECT_EQ(android.CallsOf("android.app.Activity.finishAndRemoveTask()"), 1u);
    EXPECT_EQ(android.CallsOf("java.lang.System.exit(0)"), 1u);
    EXPECT_FALSE(Engine::App::App::IsQuitting()) << "Android closes the activity, not the engine";
    // The popup closed with the tap; the other button cannot quit a second time.
    auto* popup = Engine::World::FindFirst<UI::BootLoginFailurePopup>(Engine::World::Inactive::Include);
    // The tap switched the popup off, so the search has to include inactive objects to find it.
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->Object().ActiveInHierarchy());
    controller->HandleMandatoryUpdateAction();
    world.host.Step(2);
    EXPECT_EQ(android.CallsOf("android.app.Activity.finishAndRemoveTask()"), 1u);
}

} // namespace
} // namespace QLX::Playground::Testing
