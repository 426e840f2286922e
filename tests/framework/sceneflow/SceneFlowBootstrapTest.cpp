/*
 * Drives the scene flow's host component through a booted test scene and checks how it answers
 * events on the bus. Boot builds a state table, starts a scene with the component and, unless told
 * otherwise, waits until the controller has entered its initial state. Tests then publish
 * requests, ready reports or cancellations, step the host, and compare the recorder's lines or the
 * controller's state. Required-service probes and the active settings are shared statics, so they
 * have to be in place before Boot and must not leak into the next test. The last test checks the
 * failure text alone, without a host.
 */
#include "framework/sceneflow/SceneFlowBootstrap.h"

#include "SceneFlowTestSupport.h"

#include "framework/core/DIVovoziDozoSettings.h"
#include "framework/records/SceneReadyEvent.h"
#include "framework/records/SceneTransitionCancelRequestEvent.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/sceneflow/SceneFlowController.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopup.h"
#include "framework/ui/UIPopupManager.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"

#include <gtest/gtest.h>

namespace DIVovoziDozo::SceneFlow
{
namespace
{

using namespace Testing;
using Lines = std::vector<std::string>;

class SceneFlowBootstrapTest : public testing::Test
{
  protected:
    // The reset comes first, so that the scenes and the recorder are set up on a clean state.
    void SetUp() override
    {
        ResetFrameworkStatics();
        for (const char* name : {"Menu", "Home", "Map"})
            RegisterPlainScene(name);
        recorder = std::make_unique<FlowRecorder>();
    }
    // One test stops the game's time, so the scale is put back here even if that test ends early.
    // The recorder goes before the statics are reset, the reverse of SetUp.
    void TearDown() override
    {
        Engine::World::Time::SetTimeScale(1.0f);
        recorder.reset();
        ResetFrameworkStatics();
    }

    // Boots a scene holding the host with this table (service wait of 1 s, which runs out: no test names the
    // services the flow waits for unless it says so).
    void Boot(std::vector<SceneFlowStateDefinition> states, bool waitForStart = true)
    {
        config = MakeConfig(AppState::MainMenu, std::move(states));
        // Less than the wait really lasts: the first test finds the flow still waiting after 0.5 s
        // and started after 1.5 s.
        config->SetServiceInitTimeoutSeconds(0.25f);
        // The scene builder runs later, inside host.Start, so it captures its own reference to the
        // table instead of relying on this call's locals.
        Engine::Assets::AssetRef<SceneFlowConfig> table = config;
        Engine::World::Scenes::Register("HostBoot",
                                        [table](Engine::World::Scene&)
                                        {
                                            auto& object = Engine::World::SceneObject::Create("Boot");
                                            object.AddComponent<SceneFlowBootstrap>()->_config = table.Get();
                                            // What the keeper does in the game: the host outlives the boot scene.
                                            Engine::World::Scenes::MarkPersistent(object);
                                        });
        host.Start("HostBoot");
        host.Step();
        bootstrap = Engine::World::FindFirst<SceneFlowBootstrap>();
        if (waitForStart)
        {
            // The limit of 200 steps turns a flow that does not start into a failed check instead
            // of an endless loop.
            for (int i = 0; i < 200 && !bootstrap->IsControllerInitialised(); ++i)
                host.Step();
            ASSERT_TRUE(bootstrap->IsControllerInitialised());
            // Drops the lines of the initial entry, so tests compare just the transitions they ask
            // for themselves.
            recorder->Clear();
        }
    }

    // Goes over the event bus, as a game's own request would, so the host's rules for dropping
    // requests apply.
    void Request(AppState state) { EventBus::Publish(SceneTransitionRequestEvent(state)); }

    Engine::App::TestHost host;
    std::unique_ptr<FlowRecorder> recorder;
    Engine::Assets::AssetRef<SceneFlowConfig> config;
    // Found in the scene by Boot and null until then; the scene object owns it.
    SceneFlowBootstrap* bootstrap = nullptr;
};

// Covers both moments at which a request is lost: before the controller has started, and while
// another transition runs. Dropped requests are not queued for later.
TEST_F(SceneFlowBootstrapTest, RequestsBeforeTheStartOrDuringATransitionAreDropped)
{
    Boot({State(AppState::MainMenu, "Menu"), State(AppState::Home, "Home"), State(AppState::Map, "Map")}, false);
    Request(AppState::Home);
    // The service wait lasts at least 1 s; the initial state is entered afterwards.
    host.Advance(0.5);
    EXPECT_FALSE(bootstrap->IsControllerInitialised());
    // Brings the total to 1.5 s, past the service wait. The flow then stands in MainMenu, so the
    // early request for Home left no trace.
    host.Advance(1.0);
    ASSERT_TRUE(bootstrap->IsControllerInitialised());
    EXPECT_EQ(bootstrap->Controller().CurrentState(), AppState::MainMenu);
    recorder->Clear();

    Request(AppState::Home);
    // Published with no step in between, so the transition to Home is still running. The ten steps
    // would give a queued Map request time to show up in the lines.
    Request(AppState::Map);
    host.Step(10);
    EXPECT_EQ(recorder->lines, (Lines{"Started MainMenu->Home Home", "Completed Home Home"}));
    EXPECT_EQ(bootstrap->Controller().CurrentState(), AppState::Home);
}

TEST_F(SceneFlowBootstrapTest, FlowStartsAsSoonAsEveryRequiredServiceIsFound)
{
    bool saveFound = false;
    // The probe reads the flag by reference, so the test can make the service appear after the
    // boot. The audio probe succeeds from the start, which shows that one found service is not
    // enough.
    SceneFlowBootstrap::AddRequiredService("save", [&saveFound] { return saveFound; });
    SceneFlowBootstrap::AddRequiredService("audio", [] { return true; });
    Boot({State(AppState::MainMenu, "Menu"), State(AppState::Home, "Home")}, false);
    // Still within the service wait, so what holds the flow back is the save probe and not a
    // time-out.
    host.Advance(0.5);
    EXPECT_FALSE(bootstrap->IsControllerInitialised());

    saveFound = true;
    host.Step(5);
    EXPECT_TRUE(bootstrap->IsControllerInitialised());
    EXPECT_EQ(bootstrap->Controller().CurrentState(), AppState::MainMenu);
}

TEST_F(SceneFlowBootstrapTest, AProbeNamedAgainReplacesTheEarlierOne)
{
    SceneFlowBootstrap::AddRequiredService("sign-in", [] { return false; });
    // Had both probes been kept, the first would hold the flow back until the time-out, and five
    // steps would not be enough.
    SceneFlowBootstrap::AddRequiredService("sign-in", [] { return true; });
    Boot({State(AppState::MainMenu, "Menu")}, false);
    host.Step(5);
    EXPECT_TRUE(bootstrap->IsControllerInitialised());
}

// Two states that wait for a ready report: Home runs into its own limit of 3 s, and Map is ended
// by the report.
TEST_F(SceneFlowBootstrapTest, ReadyWaitEndsWithTheSceneOrItsRealTimeTimeOut)
{
    SceneFlowStateDefinition home = State(AppState::Home, "Home");
    home.waitForSceneReady = true;
    home.readyTimeoutSeconds = 3.0f;
    SceneFlowStateDefinition map = State(AppState::Map, "Map");
    map.waitForSceneReady = true;
    map.readyTimeoutSeconds = 0.0f;
    Boot({State(AppState::MainMenu, "Menu"), home, map});

    // Time-out on real time, also with the game's time stopped.
    Engine::World::Time::SetTimeScale(0.0f);
    Request(AppState::Home);
    host.Step(5);
    EXPECT_TRUE(bootstrap->IsWaitingForReady());
    // 2.5 s is short of the 3 s limit; the next second takes the wait to about 3.5 s and ends it,
    // although the time scale is 0.
    host.Advance(2.5);
    EXPECT_TRUE(bootstrap->IsWaitingForReady());
    host.Advance(1.0);
    EXPECT_FALSE(bootstrap->IsWaitingForReady());
    // The transition counts as completed before the wait begins, and the ready line follows with a
    // mark that it came from the time-out.
    EXPECT_EQ(recorder->lines, (Lines{"Started MainMenu->Home Home", "Completed Home Home", "Ready Home (timeout)"}));

    // The scene reports ready: the wait ends at once. Time-out 0 means 10 s.
    recorder->Clear();
    Request(AppState::Map);
    host.Step(5);
    host.Advance(9.0);
    EXPECT_TRUE(bootstrap->IsWaitingForReady());
    // No step follows before the check, so the wait has to end inside the publish call itself.
    EventBus::Publish(SceneReadyEvent(AppState::Map, false));
    EXPECT_FALSE(bootstrap->IsWaitingForReady());
    // Takes the clock past the 10 s limit, to show that the ended wait does not add a second,
    // timed-out ready line.
    host.Advance(2.0);
    EXPECT_EQ(recorder->lines, (Lines{"Started Home->Map Map", "Completed Map Map", "Ready Map"}));
}

TEST_F(SceneFlowBootstrapTest, ReadyBeforeCompletionFinalisesWithoutWaiting)
{
    SceneFlowStateDefinition home = State(AppState::Home, "Home");
    home.waitForSceneReady = true;
    Boot({State(AppState::MainMenu, "Menu"), home});
    Request(AppState::Home);
    // The started record clears the set, so a report between start and completion counts.
    EventBus::Publish(SceneReadyEvent(AppState::Home, false));
    // The report was published before this first step, so it was there when the transition
    // completed and no wait was opened.
    host.Step(5);
    EXPECT_EQ(bootstrap->Controller().CurrentState(), AppState::Home);
    EXPECT_FALSE(bootstrap->IsWaitingForReady());
}

// A cancellation takes effect if it names the running target, or if it names Bootstrap, which fits
// whatever transition is running.
TEST_F(SceneFlowBootstrapTest, CancelRequestsMatchTheRunningTargetOrBootstrap)
{
    Boot({State(AppState::MainMenu, "Menu"), State(AppState::Home, "Home")});
    struct Case
    {
        AppState target;
        AppState cancelFor;
        bool cancels;
    };
    // The order counts: the first cancellation names Shop while Home is loading, so Home is
    // reached. The second case then starts from Home, and its cancelled move to MainMenu leaves
    // the flow there, as the check after the loop confirms.
    for (const Case& c :
         {Case{AppState::Home, AppState::Shop, false}, Case{AppState::MainMenu, AppState::Bootstrap, true}})
    {
        recorder->Clear();
        Request(c.target);
        EventBus::Publish(SceneTransitionCancelRequestEvent(c.cancelFor));
        host.Step(10);
        // Calling rfind with position 0 tests for a prefix, so this asks whether the last line
        // starts with "Failed", which is how a cancelled transition is recorded.
        const bool failed = !recorder->lines.empty() && recorder->lines.back().rfind("Failed", 0) == 0;
        EXPECT_EQ(failed, c.cancels) << AppStateName(c.cancelFor);
    }
    // Nothing running: ignored, and the flow goes on taking requests.
    ASSERT_EQ(bootstrap->Controller().CurrentState(), AppState::Home);
    recorder->Clear();
    EventBus::Publish(SceneTransitionCancelRequestEvent(AppState::Bootstrap));
    host.Step(5);
    EXPECT_TRUE(recorder->lines.empty());
    EXPECT_EQ(bootstrap->Controller().CurrentState(), AppState::Home);
    Request(AppState::MainMenu);
    host.Step(10);
    EXPECT_EQ(bootstrap->Controller().CurrentState(), AppState::MainMenu);
}

// Keeps the text it was shown with.
class MessagePopup : public UI::UIPopup
{
  public:
    std::string message;

  protected:
    // The cast throws unless the context holds exactly a std::string, so a change in what the flow
    // passes to the popup makes the test fail.
    void OnShow(const std::any& context) override { message = std::any_cast<std::string>(context); }
};

// Confirm must request the failed state again, and Cancel the fallback state from the settings.
TEST_F(SceneFlowBootstrapTest, FailurePopupRetriesOnConfirmOrFallsBack)
{
    Engine::World::Templates::Register("FailurePopup",
                                       [](Engine::World::SceneObject& root) { root.AddComponent<MessagePopup>(); });
    auto settings = Engine::Assets::Asset::Create<DIVovoziDozoSettings>();
    settings->_sceneTransitionFailureUi._autoShowPopup = true;
    settings->_sceneTransitionFailureUi._failurePopupPrefab = Engine::World::TemplateRef("FailurePopup");
    settings->_sceneTransitionFailureUi._fallbackState = AppState::Map;
    DIVovoziDozoSettings::SetActive(settings.Get());
    auto& ui = Engine::World::SceneObject::Create("UI");
    // Kept inactive while it is put together, so the root already has its popup manager when the
    // object is switched on.
    ui.SetActive(false);
    auto* root = ui.AddComponent<UI::UICoreRoot>();
    root->_popupManager = ui.AddComponent<UI::UIPopupManager>();
    ui.SetActive(true);
    // SetUp registers no scene called "Missing", so a transition to Home fails whenever it is
    // asked for, the retry included.
    Boot({State(AppState::MainMenu, "Menu"), State(AppState::Home, "Missing"), State(AppState::Map, "Map")});

    // Collects every request on the bus, the test's own as well as those the popup's answer leads
    // to.
    std::vector<AppState> requests;
    EventBus::Subscribe<SceneTransitionRequestEvent>([&requests](const SceneTransitionRequestEvent& e)
                                                     { requests.push_back(e.TargetState()); });
    struct Case
    {
        UI::UIPopupResult result;
        AppState expected;
    };
    for (const Case& c :
         {Case{UI::UIPopupResult::Confirm, AppState::Home}, Case{UI::UIPopupResult::Cancel, AppState::Map}})
    {
        requests.clear();
        Request(AppState::Home);
        host.Step(5);
        auto* popup = dynamic_cast<MessagePopup*>(root->PopupManager()->CurrentPopup());
        // The cast gives null both when no popup is open and when it is of another type; either
        // way the lines below could not go on.
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->message, "Unable to load the requested scene.\nScene 'Missing' could not be loaded. Ensure it "
                                  "is added to Build Settings.");
        // Removes the test's own request for Home; otherwise front() would return that one instead
        // of the popup's answer.
        requests.clear();
        popup->Complete(c.result);
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.front(), c.expected);
        host.Step(5);
        // The retry's own failure popup is dismissed without a result (no further request).
        for (int i = 0; i < 5 && root->PopupManager()->CurrentPopup() != nullptr; ++i)
        {
            // Leaves no old popup open, so that the next case finds the one its own request
            // caused. The two steps give the destruction time to take effect, and the loop's limit
            // keeps a popup that returns from holding the test forever.
            Engine::World::Destroy(root->PopupManager()->CurrentPopup()->Object());
            host.Step(2);
        }
    }
    // The settings asset is a local of this test, so the active pointer must be cleared before it
    // goes out of scope.
    DIVovoziDozoSettings::SetActive(nullptr);
}

// The reason replaces {reason} in any letter case, or {0}. A template without either gets the
// reason appended as details.
TEST(SceneFlowBootstrapMessages, FailureMessageFormatting)
{
    struct Case
    {
        const char* messageTemplate;
        const char* reason;
        const char* expected;
    };
    // {1} is not a known placeholder, so it stays in the text and "Details: x" follows after a
    // blank line. With an empty reason the template comes back unchanged, placeholder included.
    const std::vector<Case> cases = {
        {"Unable to load the requested scene.\n{reason}", "boom", "Unable to load the requested scene.\nboom"},
        {"Failed: {REASON} / {Reason}", "x", "Failed: x / x"},
        {"Failed: {0}", "x", "Failed: x"},
        {"Failed: {1}", "x", "Failed: {1}\n\nDetails: x"},
        {"Failed.", "x", "Failed.\n\nDetails: x"},
        {"Failed {reason}", "", "Failed {reason}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SceneFlowBootstrap::FormatFailureMessage(c.messageTemplate, c.reason), c.expected)
            << c.messageTemplate;
}

} // namespace
} // namespace DIVovoziDozo::SceneFlow
