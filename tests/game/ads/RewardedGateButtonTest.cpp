/*
 * Plays rewarded shows through a UI button, the ad component and the gate that sit on one scene
 * object, and checks which events fire, how often and in what order. A scripted ads service
 * supplies the outcome, either preset in `result` or delivered later through `Finish`. The
 * components find it through the global locator, so a test must register it, and setup and
 * teardown reset that locator. A show advances only while the host is stepped: tests start it,
 * step, and then read the lists filled by the recording listeners.
 */
#include "game/ads/RewardedGateButton.h"

#include "ScriptedAdsService.h"
#include "framework/core/ServicesLocator.h"
#include "game/ads/RewardedAdButton.h"
#include "platform/app/TestHost.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QLX::Playground
{
namespace
{

using DIVovoziDozo::ServicesLocator;
using DIVovoziDozo::Services::Ads::AdsShowResult;
using DIVovoziDozo::Services::Ads::AdsShowStatus;
using DIVovoziDozo::Services::Ads::IAdsService;
using Engine::World::SceneObject;
using Testing::ScriptedAdsService;

class RewardedGateButtonTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The locator is global, so a service left by another test would otherwise be found by
        // tests that expect none.
        ServicesLocator::ResetForTests();
        // The host starts the scene by name, so the name must be registered first. The scene is
        // empty; the objects are created below.
        Engine::World::Scenes::Register("RewardedScene", [](Engine::World::Scene&) {});
        host.Start("RewardedScene");
        host.Step();
        SceneObject& canvas = SceneObject::Create("Canvas");
        canvas.AddComponent<Engine::UI::Canvas>();
        object = &SceneObject::Create("ContinueButton", canvas);
        button = object->AddComponent<Engine::UI::Button>();
        ad = object->AddComponent<RewardedAdButton>();
        // Added after the ad button because a gate looks for it when it is enabled; the other way
        // round it would stay unconfigured until enabled again.
        gate = object->AddComponent<RewardedGateButton>();
        Record();
    }

    void TearDown() override { ServicesLocator::ResetForTests(); }

    // Left to each test, since some need the service to be missing or to appear late.
    void Register() { ServicesLocator::Register<IAdsService>(service); }

    // Every event of the button and the gate, in the order they fire.
    void Record()
    {
        ad->ShowStarted.Add([this] { events.push_back("ad.ShowStarted"); });
        ad->onStarted.AddListener([this] { events.push_back("ad.onStarted"); });
        ad->onStatus.AddListener([this](AdsShowStatus) { events.push_back("ad.onStatus"); });
        ad->onMessage.AddListener([this](std::string) { events.push_back("ad.onMessage"); });
        // Kept whole in `results`, not named in `events`, so the expected event lists below do not
        // contain it.
        ad->ShowCompleted.Add([this](const AdsShowResult& r) { results.push_back(r); });
        ad->RewardGranted.Add([this] { events.push_back("ad.RewardGranted"); });
        ad->onRewardGranted.AddListener([this] { events.push_back("ad.onRewardGranted"); });
        ad->onUnavailable.AddListener([this] { events.push_back("ad.onUnavailable"); });
        ad->onCancelled.AddListener([this] { events.push_back("ad.onCancelled"); });
        ad->onFailed.AddListener([this] { events.push_back("ad.onFailed"); });
        ad->onFinished.AddListener([this] { events.push_back("ad.onFinished"); });
        ad->ShowFinished.Add([this] { events.push_back("ad.ShowFinished"); });
        // The gate gets a list of its own, so its order can be checked without the ad button's
        // events in between.
        gate->ShowStarted.Add([this] { gateEvents.push_back("ShowStarted"); });
        gate->ShowCompleted.Add([this](const AdsShowResult&) { gateEvents.push_back("ShowCompleted"); });
        gate->onDenied.AddListener([this] { gateEvents.push_back("onDenied"); });
        gate->Authorized.Add([this] { gateEvents.push_back("Authorized"); });
        gate->ShowFinished.Add([this] { gateEvents.push_back("ShowFinished"); });
    }

    int Count(const std::vector<std::string>& list, const std::string& name) const
    {
        return static_cast<int>(std::count(list.begin(), list.end(), name));
    }

    Engine::App::TestHost host;
    // The locator receives this same object, so a test can still change the answer after
    // registering it.
    std::shared_ptr<ScriptedAdsService> service = std::make_shared<ScriptedAdsService>();
    SceneObject* object = nullptr;
    Engine::UI::Button* button = nullptr;
    RewardedAdButton* ad = nullptr;
    RewardedGateButton* gate = nullptr;
    std::vector<std::string> events;
    std::vector<std::string> gateEvents;
    std::vector<AdsShowResult> results;
};

TEST_F(RewardedGateButtonTest, ACompletedShowAuthorizesOnceInTheDocumentedOrder)
{
    Register();
    // The press starts the show at once: the flag and the resting button are checked before any
    // step.
    button->Press();
    EXPECT_TRUE(ad->IsShowInFlight());
    EXPECT_FALSE(button->Interactable()) << "the button rests while the ad runs";
    // Lets the request reach the service. No answer is preset, so the show stays open until
    // `Finish`.
    host.Step();
    service->Finish(AdsShowResult::Completed());
    host.Step(2);

    const std::vector<std::string> expected{"ad.ShowStarted", "ad.onStarted",     "ad.onStatus",
                                            "ad.onMessage",   "ad.RewardGranted", "ad.onRewardGranted",
                                            "ad.onFinished",  "ad.ShowFinished"};
    EXPECT_EQ(events, expected);
    // On success the gate reports completion before it authorizes; on denial `onDenied` comes
    // before completion, as the next test expects.
    EXPECT_EQ(gateEvents, (std::vector<std::string>{"ShowStarted", "ShowCompleted", "Authorized", "ShowFinished"}));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Status(), AdsShowStatus::Completed);
    EXPECT_TRUE(button->Interactable());
    EXPECT_FALSE(ad->IsShowInFlight());
    // The service notes the placement of each request, so this also proves that it was asked once.
    EXPECT_EQ(service->rewardedPlacements, std::vector<std::string>{"zqtm_android_rewarded"});
}

TEST_F(RewardedGateButtonTest, EveryOtherOutcomeIsDeniedWithItsOwnEvent)
{
    // The fields up to `throws` set the scene, the rest are expectations. `sceneEvent` is the one
    // outcome event that must fire, and `showCalled` tells whether the service was asked to show
    // at all.
    struct Case
    {
        const char* name;
        bool registered;
        bool available;
        bool checkReady;
        bool ready;
        std::optional<AdsShowResult> answer;
        std::optional<std::string> throws;
        AdsShowStatus status;
        std::string message;
        std::string sceneEvent;
        bool showCalled;
    };
    // In "checked not ready" the service would answer Completed if asked, so a NotReady result
    // proves that the check stopped the show. The provider that is off and the missing service
    // likewise end without a request, each with its own message.
    const std::vector<Case> cases{
        {"not ready",
         true,
         true,
         false,
         true,
         AdsShowResult::NotReady("Rewarded ad not ready."),
         {},
         AdsShowStatus::NotReady,
         "Rewarded ad not ready.",
         "ad.onFailed",
         true},
        {"failed",
         true,
         true,
         false,
         true,
         AdsShowResult::Failed("boom"),
         {},
         AdsShowStatus::Failed,
         "boom",
         "ad.onFailed",
         true},
        {"closed early",
         true,
         true,
         false,
         true,
         AdsShowResult::Cancelled("Reward callback not received."),
         {},
         AdsShowStatus::Cancelled,
         "Reward callback not received.",
         "ad.onCancelled",
         true},
        {"provider off",
         true,
         false,
         false,
         true,
         {},
         {},
         AdsShowStatus::Unavailable,
         "Ads provider unavailable.",
         "ad.onUnavailable",
         false},
        {"checked not ready",
         true,
         true,
         true,
         false,
         AdsShowResult::Completed(),
         {},
         AdsShowStatus::NotReady,
         "Rewarded ad not ready.",
         "ad.onFailed",
         false},
        {"service throws",
         true,
         true,
         false,
         true,
         {},
         std::string("sdk exploded"),
         AdsShowStatus::Failed,
         "sdk exploded",
         "ad.onFailed",
         true},
        {"never registered",
         false,
         true,
         false,
         true,
         {},
         {},
         AdsShowStatus::Unavailable,
         "Ads service not available.",
         "ad.onUnavailable",
         false},
    };
    // The same button and gate serve every case, so each show must also leave them able to start
    // the next one.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        events.clear();
        gateEvents.clear();
        results.clear();
        service = std::make_shared<ScriptedAdsService>();
        // Takes away the service of the previous pass, so that "never registered" really finds
        // none.
        ServicesLocator::Unregister<IAdsService>();
        if (c.registered)
            Register();
        service->available = c.available;
        service->rewardedReady = c.ready;
        service->result = c.answer;
        service->throwMessage = c.throws;
        ad->checkReadyBeforeShow = c.checkReady;

        ad->RequestShow();
        // 13 seconds in steps of 0.25, long enough for the search for a missing service to give
        // up. The other cases end earlier and simply idle through the rest.
        host.Advance(13.0, 0.25);

        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].Status(), c.status);
        EXPECT_EQ(results[0].Message(), c.message);
        EXPECT_EQ(Count(events, c.sceneEvent), 1);
        EXPECT_EQ(Count(events, "ad.RewardGranted"), 0);
        EXPECT_EQ(gateEvents, (std::vector<std::string>{"ShowStarted", "onDenied", "ShowCompleted", "ShowFinished"}));
        EXPECT_EQ(service->rewardedPlacements.size(), c.showCalled ? 1u : 0u);
        // Whatever the outcome, this event closes the show, and the button can be pressed again
        // afterwards.
        EXPECT_EQ(events.back(), "ad.ShowFinished");
        EXPECT_TRUE(button->Interactable());
    }
}

// The second attempt comes both as a press and as a direct request, because a resting button alone
// would not stop the latter.
TEST_F(RewardedGateButtonTest, ASecondClickWhileShowingIsIgnored)
{
    Register();
    button->Press();
    host.Step();
    button->Press();
    ad->RequestShow();
    host.Step();
    service->Finish(AdsShowResult::Completed());
    host.Step(2);
    EXPECT_EQ(service->rewardedPlacements.size(), 1u);
    EXPECT_EQ(Count(gateEvents, "Authorized"), 1);
    EXPECT_EQ(Count(gateEvents, "ShowStarted"), 1);
}

TEST_F(RewardedGateButtonTest, AServiceRegisteredLateIsFoundByALaterPoll)
{
    // Preset, so the show completes as soon as the service is found, without a call to `Finish`.
    service->result = AdsShowResult::Completed();
    button->Press();
    host.Advance(3.0, 0.05);
    // After 3 seconds without a service the look-up is still running; it must not have reported a
    // failure yet.
    EXPECT_TRUE(ad->IsShowInFlight());
    Register();
    host.Advance(0.5, 0.05);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Status(), AdsShowStatus::Completed);
    EXPECT_EQ(Count(gateEvents, "Authorized"), 1);
}

TEST_F(RewardedGateButtonTest, ANonInteractiveButtonStaysNonInteractive)
{
    Register();
    service->result = AdsShowResult::Completed();
    // The show is requested in code, as this button cannot be pressed. Afterwards the state from
    // before the show must return, not plain `true`.
    button->SetInteractable(false);
    ad->RequestShow();
    host.Step(3);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(button->Interactable());
}

TEST_F(RewardedGateButtonTest, DisablingTheButtonDuringTheShowCancelsItWithoutItsAuthoredEnd)
{
    Register();
    button->Press();
    host.Step();
    ad->SetEnabled(false);
    host.Step(2);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Status(), AdsShowStatus::Cancelled) << "the service saw the request's token cancelled";
    // The event wired in the scene is skipped for a disabled button, while `ShowFinished` still
    // fires once, so code waiting for the end of the show is not left hanging.
    EXPECT_EQ(Count(events, "ad.onFinished"), 0);
    EXPECT_EQ(Count(events, "ad.ShowFinished"), 1);
    EXPECT_EQ(Count(gateEvents, "Authorized"), 0);
    EXPECT_FALSE(ad->IsShowInFlight());
}

TEST_F(RewardedGateButtonTest, CancellingWhileTheServiceIsLookedUp)
{
    // Seen before the first poll: the look-up gives up and the result is the missing service.
    Engine::World::CancellationTokenSource cancelled;
    cancelled.Cancel();
    // Called directly, this returns its result and raises no `ShowCompleted`: `results` later
    // holds only the entry of the request below.
    auto direct = ad->TryShowRewardedAsync(cancelled.Token());
    host.Step();
    ASSERT_TRUE(direct.IsCompletedSuccessfully());
    EXPECT_EQ(direct.Result().Status(), AdsShowStatus::Unavailable);
    EXPECT_EQ(direct.Result().Message(), "Ads service not available.");

    // During a 250 ms wait: the routine ends by the cancellation, reported while the button is still enabled.
    ad->RequestShow();
    // With waits of 250 ms, 0.6 seconds falls between the polls near 0.5 and 0.75, so the
    // cancellation meets a wait and not a poll.
    host.Advance(0.6, 0.05);
    ad->CancelCurrentRequest();
    host.Step(2);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Status(), AdsShowStatus::Cancelled);
    EXPECT_EQ(results[0].Message(), "Rewarded request cancelled.");
    // Unlike the disabled button of the previous test, this one is still enabled and gets its
    // closing scene event.
    EXPECT_EQ(Count(events, "ad.onFinished"), 1);
    EXPECT_FALSE(ad->IsShowInFlight());
}

TEST_F(RewardedGateButtonTest, TwoRewardReportsInOneShowAuthorizeOnce)
{
    Register();
    ad->RequestShow();
    host.Step();
    // Raised by hand to imitate repeated reports. Together with the completed result there are
    // three in this show, and the gate may pass on one.
    ad->RewardGranted.Raise();
    ad->RewardGranted.Raise();
    EXPECT_EQ(Count(gateEvents, "Authorized"), 1);
    service->Finish(AdsShowResult::Completed());
    host.Step(2);
    EXPECT_EQ(Count(gateEvents, "Authorized"), 1) << "the completed result arrives inside the same show";

    // The latch opens again with the next show.
    service->result = AdsShowResult::Completed();
    ad->RequestShow();
    host.Step(2);
    // The count runs over both shows, so 2 means one authorization for each.
    EXPECT_EQ(Count(gateEvents, "Authorized"), 2);
}

TEST_F(RewardedGateButtonTest, AGateFindsItsButtonWhenEnabledAndLetsGoWhenDisabled)
{
    SceneObject& other = SceneObject::Create("Lonely");
    // Must exist before the gate is added, since adding it already runs the enable step that looks
    // for the button.
    Engine::Core::Log::ScopedCapture log;
    auto* lonely = other.AddComponent<RewardedGateButton>();
    EXPECT_FALSE(lonely->IsConfigured());
    EXPECT_FALSE(log.Contains("Gate disabled")) << "quiet unless verbose";
    lonely->SetEnabled(false);
    // Set while the gate is disabled, so that the next enable repeats the failed look-up and this
    // time logs it.
    lonely->verboseLogs = true;
    lonely->SetEnabled(true);
    EXPECT_TRUE(
        log.Contains(Engine::Core::LogType::Warning, "[RewardedGateButton] RewardedAdButton missing. Gate disabled."));

    // A button added later is picked up on the next enable.
    lonely->SetEnabled(false);
    // Added while the gate is off: the look-up happens on enable, so an already enabled gate would
    // not be shown to find it by that path.
    auto* late = other.AddComponent<RewardedAdButton>();
    lonely->SetEnabled(true);
    EXPECT_TRUE(lonely->IsSubscribed());
    EXPECT_EQ(lonely->Button(), late);

    // The ad button stays enabled and its show completes, so the empty list shows that the gate
    // has detached its handlers.
    gate->SetEnabled(false);
    EXPECT_FALSE(gate->IsSubscribed());
    Register();
    service->result = AdsShowResult::Completed();
    ad->RequestShow();
    host.Step(2);
    EXPECT_TRUE(gateEvents.empty()) << "a disabled gate hears nothing";
}

} // namespace
} // namespace QLX::Playground
