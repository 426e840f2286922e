/*
 * Runs the Plexo ads service against a scripted SDK whose calls, answers, delays and available
 * methods the tests choose. Each test sets the script, usually starts the service through the
 * fixture, asks for a show, then advances the host until the task is done. The checks cover the
 * result and its message, the time taken, the requests the SDK saw and the shared input block. The
 * suite runs with SDK callbacks on the main thread and on a worker, and handling must end up on
 * the main thread either way. Script and input block are static, so they are reset between tests.
 */
#include "game/ads/PlexoAdsService.h"

#include "AdsTestSupport.h"
#include "game/ads/AdsVantorInputBlocker.h"
#include "platform/ads/AdsStandIn.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/engine/CancellationTokenSource.h"
#include "platform/engine/MainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace QLX::Playground
{
namespace
{

using DIVovoziDozo::Services::Ads::AdsBannerPosition;
using DIVovoziDozo::Services::Ads::AdsShowResult;
using DIVovoziDozo::Services::Ads::AdsShowStatus;
using Engine::Ads::AdFormat;
using Engine::Ads::AdSdkShape;
using Engine::Ads::AdsStandIn;
using Engine::Ads::CallbackThread;
using Engine::Ads::InitOutcome;
using Engine::Ads::ShowOutcome;
using Engine::Core::LogType;
using Engine::World::CancellationToken;
using Engine::World::CancellationTokenSource;
using Testing::AdvanceAds;
using Testing::FullAdsSettings;
using Testing::StepAds;
using Testing::StepUntilDone;

class PlexoAdsServiceTest : public testing::TestWithParam<CallbackThread>
{
  protected:
    void SetUp() override
    {
        AdsVantorInputBlocker::ResetForTests();
        AdsStandIn::SetCallbackThread(GetParam());
        // The observer runs for each SDK event the service handles and notes the thread. The
        // counters are atomic because a handler that did not move to the main thread would change
        // them from the worker.
        PlexoAdsService::SetHandlerObserverForTests(
            [this]
            {
                ++handled;
                if (!Engine::World::MainThread::IsMainThread())
                    ++offMainThread;
            });
    }
    void TearDown() override
    {
        // The observer captures this fixture, so it is removed first, before the resets and before
        // the counters it writes to are destroyed.
        PlexoAdsService::SetHandlerObserverForTests(nullptr);
        AdsStandIn::ResetForTests();
        AdsVantorInputBlocker::ResetForTests();
    }

    std::shared_ptr<PlexoAdsService> Make(PlexoAdsSettings settings = FullAdsSettings())
    {
        return std::make_shared<PlexoAdsService>(std::move(settings));
    }
    // Returns a service whose start-up is over. With the default load delay its ads are filled
    // too; a test that sets a longer delay beforehand gets a service that is still loading.
    std::shared_ptr<PlexoAdsService> Initialized(PlexoAdsSettings settings = FullAdsSettings())
    {
        auto service = Make(std::move(settings));
        auto init = service->InitializeAsync({});
        StepUntilDone(host, init);
        // The loads asked for at the end of initialisation fill on the next frames.
        AdvanceAds(host, 0.2);
        return service;
    }
    // Every handled SDK event ran on the main thread.
    void ExpectHandledOnMainThread() const
    {
        // Without this check the test would also pass when no event was handled at all.
        EXPECT_GT(handled.load(), 0);
        EXPECT_EQ(offMainThread.load(), 0);
    }

    Engine::App::TestHost host;
    std::atomic<int> handled{0};
    std::atomic<int> offMainThread{0};
};

// Each TEST_P below runs once per callback thread, and the generator puts Main or Worker in the
// test name.
INSTANTIATE_TEST_SUITE_P(Threads, PlexoAdsServiceTest, testing::Values(CallbackThread::Main, CallbackThread::Worker),
                         [](const auto& info) { return info.param == CallbackThread::Main ? "Main" : "Worker"; });

TEST_P(PlexoAdsServiceTest, AvailabilityFollowsTheAppKeyAndTheAdUnits)
{
    struct Case
    {
        const char* name;
        PlexoAdsSettings settings;
        bool available;
    };
    // The first four settings are the app key and the rewarded, interstitial and banner units. A
    // string of spaces counts as missing, and a key with any one unit is enough.
    const std::vector<Case> cases{
        {"everything", FullAdsSettings(), true},
        {"blank app key", PlexoAdsSettings(" ", "r", "i", "b", "", "", "", false), false},
        {"no ad unit", PlexoAdsSettings("key", "", " ", "", "", "", "", false), false},
        {"banner only", PlexoAdsSettings("key", "", "", "b", "", "", "", false), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto service = Make(c.settings);
        EXPECT_EQ(service->IsAvailable(), c.available);
        EXPECT_EQ(service->ProviderName(), "Plexo");
    }
}

TEST_P(PlexoAdsServiceTest, WithoutAnAppKeyNothingTouchesTheSdkAndShowsAreUnavailableAtOnce)
{
    // The key alone decides here: all three units are set. The tasks are checked without stepping
    // the host, so each answer has to be ready when the call returns.
    auto service = Make(PlexoAdsSettings("", "r", "i", "b", "", "", "", false));
    auto init = service->InitializeAsync({});
    EXPECT_TRUE(init.IsCompletedSuccessfully());
    auto rewarded = service->ShowRewardedAsync("", {});
    ASSERT_TRUE(rewarded.IsCompleted()) << "no wait";
    EXPECT_EQ(rewarded.Result().Status(), AdsShowStatus::Unavailable);
    EXPECT_EQ(rewarded.Result().Message(), "Rewarded ads unavailable.");
    auto interstitial = service->ShowInterstitialAsync("", {});
    ASSERT_TRUE(interstitial.IsCompleted());
    EXPECT_EQ(interstitial.Result().Message(), "Interstitial ads unavailable.");
    auto banner = service->ShowBannerAsync("", AdsBannerPosition::Bottom, {});
    ASSERT_TRUE(banner.IsCompleted());
    EXPECT_EQ(banner.Result().Message(), "Banner ads unavailable.");
    EXPECT_TRUE(AdsStandIn::InitCalls().empty());
    EXPECT_EQ(AdsStandIn::LoadRequests(AdFormat::Rewarded), 0);
}

TEST_P(PlexoAdsServiceTest, AMissingSdkReportsAdsUnavailable)
{
    AdSdkShape shape;
    shape.Present = false;
    AdsStandIn::SetShape(shape);
    Engine::Core::Log::ScopedCapture log;
    auto service = Make();
    // Nobody called InitializeAsync, so the show has to run the initialisation itself before it
    // can answer.
    auto rewarded = service->ShowRewardedAsync("", {});
    StepUntilDone(host, rewarded);
    EXPECT_TRUE(log.Contains(LogType::Warning, "[ADS] Plexo runtime type not found. Ads disabled."));
    // Initialised means that the attempt is over, not that ads work. Here it is true although
    // there is no SDK to call.
    EXPECT_TRUE(service->IsInitialized());
    EXPECT_EQ(rewarded.Result().Status(), AdsShowStatus::Unavailable);
    auto interstitial = service->ShowInterstitialAsync("", {});
    StepUntilDone(host, interstitial);
    EXPECT_EQ(interstitial.Result().Status(), AdsShowStatus::Unavailable);
    auto banner = service->ShowBannerAsync("", AdsBannerPosition::Bottom, {});
    StepUntilDone(host, banner);
    // The banner answers Failed where the full-screen ads answer Unavailable, because its object
    // is only created when a show asks for it.
    EXPECT_EQ(banner.Result().Status(), AdsShowStatus::Failed);
    EXPECT_EQ(banner.Result().Message(), "Failed to create banner ad instance.");
}

TEST_P(PlexoAdsServiceTest, EachInitialisationShapeIsCalledWithItsArguments)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each one edits a
        // default shape, in which initialisation takes the app key alone.
        void (*shape)(AdSdkShape&);
        PlexoAdsSettings settings;
        bool called;
        // nullopt means the SDK method has no such argument. An empty string means that it has one
        // and the service passed it empty.
        std::optional<std::string> userId;
        std::optional<std::vector<AdFormat>> formats;
    };
    // The interstitial unit is blank, so the list of formats handed to the SDK must leave that
    // format out.
    const PlexoAdsSettings rewardedAndBanner("app-key", "r", "", "b", "", "", "", false);
    const std::vector<Case> cases{
        {"app key", [](AdSdkShape&) {}, FullAdsSettings(), true, std::nullopt, std::nullopt},
        {"app key and user id",
         [](AdSdkShape& s)
         {
             s.InitWithAppKey = false;
             s.InitWithAppKeyAndUserId = true;
         },
         FullAdsSettings(), true, std::string(), std::nullopt},
        {"app key and formats",
         [](AdSdkShape& s)
         {
             s.InitWithAppKey = false;
             s.InitWithAppKeyAndFormats = true;
         },
         FullAdsSettings(), true, std::nullopt,
         std::vector<AdFormat>{AdFormat::Rewarded, AdFormat::Interstitial, AdFormat::Banner}},
        {"app key, user id and formats of the units set",
         [](AdSdkShape& s)
         {
             s.InitWithAppKey = false;
             s.InitWithAppKeyUserIdAndFormats = true;
         },
         rewardedAndBanner, true, std::string(), std::vector<AdFormat>{AdFormat::Rewarded, AdFormat::Banner}},
        {"no known shape", [](AdSdkShape& s) { s.InitWithAppKey = false; }, FullAdsSettings(), false, std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Resetting the script also loses the callback thread, so the test parameter has to be
        // applied again for each case.
        AdsStandIn::ResetForTests();
        AdsStandIn::SetCallbackThread(GetParam());
        AdSdkShape shape;
        c.shape(shape);
        AdsStandIn::SetShape(shape);
        auto service = Make(c.settings);
        auto init = service->InitializeAsync({});
        const double took = StepUntilDone(host, init);
        // With no known method to call, no answer can come. The service must notice that at once
        // and not sit out its 10 second wait.
        EXPECT_LT(took, 1.0) << "the SDK's answer, or none to wait for";
        const auto calls = AdsStandIn::InitCalls();
        ASSERT_EQ(calls.size(), c.called ? 1u : 0u);
        if (c.called)
        {
            EXPECT_EQ(calls[0].AppKey, "app-key");
            EXPECT_EQ(calls[0].UserId, c.userId);
            EXPECT_EQ(calls[0].Formats, c.formats);
        }
        // Holds for the last case as well: the ads are made and loaded even when no initialisation
        // method could be called.
        EXPECT_GT(AdsStandIn::LoadRequests(AdFormat::Rewarded), 0) << "the ad objects are made and loaded";
    }
}

TEST_P(PlexoAdsServiceTest, AFailedOrSilentInitialisationStillMakesTheAds)
{
    {
        AdsStandIn::SetInitOutcome(InitOutcome::Fail);
        Engine::Core::Log::ScopedCapture log;
        auto service = Make();
        auto init = service->InitializeAsync({});
        StepUntilDone(host, init);
        EXPECT_TRUE(log.Contains(LogType::Warning, "[ADS] Plexo init failed: Scripted init failure. (code 500)"));
        // Two warnings are expected for one failure: the first carries the SDK's message and code,
        // the second comes from the service's own start-up.
        EXPECT_TRUE(log.Contains(LogType::Warning, "[ADS] Plexo init failed. Ads may be unavailable."));
        EXPECT_EQ(AdsStandIn::LoadRequests(AdFormat::Interstitial), 1);
        ExpectHandledOnMainThread();
    }
    AdsStandIn::ResetForTests();
    AdsStandIn::SetCallbackThread(GetParam());
    // The second half covers an SDK that never answers, which has to end by time-out and still
    // lead to loaded ads.
    AdsStandIn::SetInitOutcome(InitOutcome::NoAnswer);
    Engine::Core::Log::ScopedCapture log;
    auto service = Make();
    auto init = service->InitializeAsync({});
    const double took = StepUntilDone(host, init, 30.0, 0.25);
    // The wait is 10 seconds. Time moves in steps of 0.25, so the end can be seen up to one step
    // late, which the tolerance of 0.3 covers.
    EXPECT_NEAR(took, 10.0, 0.3);
    EXPECT_FALSE(log.Contains("[ADS] Plexo init failed")) << "a time-out is not logged";
    EXPECT_EQ(AdsStandIn::LoadRequests(AdFormat::Rewarded), 1);
    EXPECT_TRUE(service->IsInitialized());
}

TEST_P(PlexoAdsServiceTest, ACancelledInitialisationStartsAgainLater)
{
    AdsStandIn::SetInitOutcome(InitOutcome::NoAnswer);
    auto service = Make();
    CancellationTokenSource cts;
    auto first = service->InitializeAsync(cts.Token());
    // Two seconds is well inside the 10 second wait, so the task ends through the token and not
    // through the time-out.
    AdvanceAds(host, 2.0);
    cts.Cancel();
    StepAds(host);
    EXPECT_TRUE(first.IsCanceled());
    // Unlike a failure or a time-out, a cancellation leaves the service uninitialised and makes no
    // ads, so a later call can do the whole start-up again.
    EXPECT_FALSE(service->IsInitialized());
    EXPECT_EQ(AdsStandIn::LoadRequests(AdFormat::Rewarded), 0);

    AdsStandIn::SetInitOutcome(InitOutcome::Succeed);
    auto second = service->InitializeAsync({});
    StepUntilDone(host, second);
    EXPECT_TRUE(second.IsCompletedSuccessfully());
    EXPECT_TRUE(service->IsInitialized());
    // One SDK call for each attempt: the cancelled one must not be reused as if it had been
    // answered.
    EXPECT_EQ(AdsStandIn::InitCalls().size(), 2u);
}

TEST_P(PlexoAdsServiceTest, RewardedShowsEndWithTheRightResultAndReleaseTheInputBlock)
{
    struct Case
    {
        const char* name;
        ShowOutcome outcome;
        Engine::Ads::RewardOrder order;
        double gap;
        AdsShowStatus status;
        std::string message;
        // The time window tells apart paths that end in a similar result, such as an SDK failure,
        // a refusal and a time-out, which are all Failed.
        double minSeconds;
        double maxSeconds;
        bool blocksInput;
    };
    using Engine::Ads::RewardOrder;
    // The close alone does not settle a rewarded show. A reward 0.3 seconds later still gives
    // Completed, and without one the show ends Cancelled after a little over a second. With no
    // answer at all it ends at about 45 seconds.
    const std::vector<Case> cases{
        {"reward then close", ShowOutcome::Completed, RewardOrder::RewardThenClose, 0.0, AdsShowStatus::Completed, "",
         0.0, 0.5, true},
        {"close, reward 300 ms later", ShowOutcome::Completed, RewardOrder::CloseThenReward, 0.3,
         AdsShowStatus::Completed, "", 0.25, 0.6, true},
        {"closed without reward", ShowOutcome::Cancelled, RewardOrder::RewardThenClose, 0.0, AdsShowStatus::Cancelled,
         "Reward callback not received.", 1.15, 1.5, true},
        {"display failure", ShowOutcome::Failed, RewardOrder::RewardThenClose, 0.0, AdsShowStatus::Failed,
         "Scripted display failure. (code 500)", 0.0, 0.5, true},
        {"no answer", ShowOutcome::NoAnswer, RewardOrder::RewardThenClose, 0.0, AdsShowStatus::Failed,
         "Rewarded ad timeout.", 44.9, 45.6, true},
        {"show refused", ShowOutcome::Refused, RewardOrder::RewardThenClose, 0.0, AdsShowStatus::Failed,
         "Failed to show rewarded ad.", 0.0, 0.1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AdsStandIn::ResetForTests();
        AdsStandIn::SetCallbackThread(GetParam());
        AdsStandIn::SetShowOutcome(AdFormat::Rewarded, c.outcome);
        AdsStandIn::SetRewardOrder(c.order, c.gap);
        auto service = Initialized();
        ASSERT_TRUE(service->CanShowRewarded(""));
        const int loadsBefore = AdsStandIn::LoadRequests(AdFormat::Rewarded);

        auto show = service->ShowRewardedAsync("", {});
        // Read before the host is stepped, so an accepted show has to take the block within the
        // call itself. A refused show has already given up any hold by then.
        EXPECT_EQ(AdsVantorInputBlocker::IsBlocked(), c.blocksInput);
        const double took = StepUntilDone(host, show, 60.0, 0.05);
        EXPECT_EQ(show.Result().Status(), c.status);
        EXPECT_EQ(show.Result().Message(), c.message);
        EXPECT_GE(took, c.minSeconds);
        EXPECT_LE(took, c.maxSeconds);
        EXPECT_FALSE(AdsVantorInputBlocker::IsBlocked());
        EXPECT_FALSE(service->IsRewardedShowing());
        // A refused show leaves its ad unused, so a new load is only demanded for the outcomes in
        // which the SDK accepted the show.
        if (c.outcome != ShowOutcome::Refused)
        {
            EXPECT_GT(AdsStandIn::LoadRequests(AdFormat::Rewarded), loadsBefore) << "reloaded after the show";
        }
        // The counters are not reset between cases, so this covers all cases run so far, and the
        // check after the loop covers the whole set.
        EXPECT_EQ(offMainThread.load(), 0);
    }
    EXPECT_GT(handled.load(), 0);
}

TEST_P(PlexoAdsServiceTest, AnSdkErrorInsideTheShowFreesTheGateTheFlagAndTheInput)
{
    // The SDK call itself throws, which skips the normal end of the show. Flag, gate and input
    // block therefore have to be released on the error path too.
    AdsStandIn::SetShowOutcome(AdFormat::Rewarded, ShowOutcome::Throw);
    AdsStandIn::SetShowOutcome(AdFormat::Interstitial, ShowOutcome::Throw);
    auto service = Initialized();

    auto rewarded = service->ShowRewardedAsync("", {});
    StepUntilDone(host, rewarded);
    // An exception is passed on as a faulted task and not turned into a Failed result, so callers
    // must be ready for both.
    EXPECT_TRUE(rewarded.IsFaulted()) << "the SDK's error reaches the caller";
    EXPECT_FALSE(service->IsRewardedShowing());
    EXPECT_FALSE(AdsVantorInputBlocker::IsBlocked());

    auto interstitial = service->ShowInterstitialAsync("", {});
    StepUntilDone(host, interstitial);
    EXPECT_TRUE(interstitial.IsFaulted());
    EXPECT_FALSE(service->IsInterstitialShowing());
    EXPECT_FALSE(AdsVantorInputBlocker::IsBlocked());

    // The gate is free again: the next show goes through.
    AdsStandIn::SetShowOutcome(AdFormat::Rewarded, ShowOutcome::Completed);
    // If the error had left the gate taken, this show would wait forever behind one that is
    // already over.
    auto next = service->ShowRewardedAsync("", {});
    StepUntilDone(host, next);
    EXPECT_EQ(next.Result().Status(), AdsShowStatus::Completed);
}

TEST_P(PlexoAdsServiceTest, AnAdNotLoadedAnswersNotReadyAndAsksForALoad)
{
    // A fill rate of 0 makes the loads fail, so start-up finishes with no ad ready in either
    // format.
    AdsStandIn::SetFillRate(AdFormat::Rewarded, 0.0);
    AdsStandIn::SetFillRate(AdFormat::Interstitial, 0.0);
    auto service = Initialized();
    EXPECT_FALSE(service->CanShowRewarded(""));
    const int loads = AdsStandIn::LoadRequests(AdFormat::Rewarded);
    auto rewarded = service->ShowRewardedAsync("", {});
    StepUntilDone(host, rewarded);
    EXPECT_EQ(rewarded.Result().Status(), AdsShowStatus::NotReady);
    EXPECT_EQ(rewarded.Result().Message(), "Rewarded ad not ready.");
    // Exactly one more than before: the NotReady answer asks for a new load, so a later attempt
    // has a chance.
    EXPECT_EQ(AdsStandIn::LoadRequests(AdFormat::Rewarded), loads + 1);
    auto interstitial = service->ShowInterstitialAsync("", {});
    StepUntilDone(host, interstitial);
    EXPECT_EQ(interstitial.Result().Message(), "Interstitial ad not ready.");
    // The service checks readiness itself; a show for an ad that is not loaded must not reach the
    // SDK.
    EXPECT_EQ(AdsStandIn::ShowRequests(AdFormat::Rewarded), 0);
}

TEST_P(PlexoAdsServiceTest, TwoRewardedShowsAtOnceQueueAndTheSecondFindsTheAdNotReloadedYet)
{
    AdsStandIn::SetShowDelay(0.5);
    auto service = Initialized();
    // Set after start-up, so the first ad is already there and only the reload takes 3 seconds.
    // The first show ends after about 0.5 seconds, and the second then enters the gate with
    // nothing loaded.
    AdsStandIn::SetLoadDelay(3.0);
    auto first = service->ShowRewardedAsync("", {});
    auto second = service->ShowRewardedAsync("", {});
    StepUntilDone(host, first);
    EXPECT_EQ(first.Result().Status(), AdsShowStatus::Completed);
    StepUntilDone(host, second);
    EXPECT_EQ(second.Result().Status(), AdsShowStatus::NotReady);
    EXPECT_EQ(AdsStandIn::ShowRequests(AdFormat::Rewarded), 1);
}

TEST_P(PlexoAdsServiceTest, OneInitialisationAndOneShowOfEachKindAtATime)
{
    // Keeps the initialisation open for a second, so the second call and the early show both
    // arrive while it is still running.
    AdsStandIn::SetInitDelay(1.0);
    auto service = Make();
    auto first = service->InitializeAsync({});
    auto second = service->InitializeAsync({});
    // Shows asked for during start-up queue behind the initialisation.
    auto early = service->ShowInterstitialAsync("", {});
    StepUntilDone(host, first);
    StepUntilDone(host, second);
    // Both callers share the one initialisation; a second SDK call here would mean that each had
    // started its own.
    EXPECT_EQ(AdsStandIn::InitCalls().size(), 1u);
    StepUntilDone(host, early);
    EXPECT_EQ(early.Result().Status(), AdsShowStatus::NotReady) << "its ad had not loaded yet";
    AdvanceAds(host, 0.5);

    AdsStandIn::SetShowDelay(1.0);
    // A reload now takes 5 seconds. The first interstitial ends after about 1 second, so the
    // second finds no ad, and the first banner is still loading when the checks at 0.5 seconds
    // run.
    AdsStandIn::SetLoadDelay(5.0);
    auto interstitialA = service->ShowInterstitialAsync("", {});
    auto interstitialB = service->ShowInterstitialAsync("", {});
    auto bannerA = service->ShowBannerAsync("", AdsBannerPosition::Bottom, {});
    auto bannerB = service->ShowBannerAsync("", AdsBannerPosition::Bottom, {});
    AdvanceAds(host, 0.5);
    EXPECT_FALSE(interstitialB.IsCompleted()) << "waits for the first interstitial";
    EXPECT_FALSE(bannerB.IsCompleted()) << "waits for the first banner";
    StepUntilDone(host, interstitialA);
    StepUntilDone(host, interstitialB);
    EXPECT_EQ(interstitialA.Result().Status(), AdsShowStatus::Completed);
    EXPECT_EQ(interstitialB.Result().Status(), AdsShowStatus::NotReady);
    StepUntilDone(host, bannerA);
    StepUntilDone(host, bannerB);
    EXPECT_EQ(bannerA.Result().Status(), AdsShowStatus::Completed);
    // The second banner only runs once the first is up. It finds the same position and placement
    // on screen and makes no request of its own, so one banner load is all the SDK sees.
    EXPECT_EQ(bannerB.Result().Message(), "Banner already visible.");
    EXPECT_EQ(AdsStandIn::LoadRequests(AdFormat::Banner), 1);

    // A rewarded show waiting for its gate ends cancelled with its token, leaving the gate to the next.
    AdsStandIn::SetLoadDelay(0.0);
    // Six seconds outlast the 5 second loads still under way, so none of them arrives in the
    // middle of the next part.
    AdvanceAds(host, 6.0);
    AdsStandIn::SetShowOutcome(AdFormat::Rewarded, ShowOutcome::NoAnswer);
    CancellationTokenSource cts;
    // Both shows use one token but end differently. The one already showing returns a result with
    // status Cancelled, while the one still at the gate ends as a cancelled task without a result.
    auto holder = service->ShowRewardedAsync("", cts.Token());
    auto waiting = service->ShowRewardedAsync("", cts.Token());
    AdvanceAds(host, 0.5);
    cts.Cancel();
    StepUntilDone(host, holder);
    StepUntilDone(host, waiting);
    EXPECT_EQ(holder.Result().Message(), "Rewarded ad cancelled.");
    EXPECT_TRUE(waiting.IsCanceled()) << "cancelled while waiting for the gate: the cancellation error";
    EXPECT_FALSE(AdsVantorInputBlocker::IsBlocked());
}

TEST_P(PlexoAdsServiceTest, AnInterstitialWithThreeClosingEventsCompletesOnceAndReloadsAfterEach)
{
    using Engine::Ads::InterstitialClose;
    AdsStandIn::SetInterstitialCloseEvents(
        {InterstitialClose::Closed, InterstitialClose::Hidden, InterstitialClose::Dismissed});
    // Applies to the loads at start-up as well. Initialized only waits 0.2 seconds for them, so
    // the test adds 1.2 seconds before it expects a ready ad.
    AdsStandIn::SetLoadDelay(1.0);
    auto service = Initialized();
    AdvanceAds(host, 1.2);
    ASSERT_TRUE(service->CanShowInterstitial(""));
    const int loads = AdsStandIn::LoadRequests(AdFormat::Interstitial);
    auto show = service->ShowInterstitialAsync("", {});
    EXPECT_TRUE(AdsVantorInputBlocker::IsBlocked());
    StepUntilDone(host, show);
    AdvanceAds(host, 0.2);
    EXPECT_EQ(show.Result().Status(), AdsShowStatus::Completed);
    // Each of the three closing events asks for a load, while the result and the release of the
    // input block happen once.
    EXPECT_EQ(AdsStandIn::LoadRequests(AdFormat::Interstitial), loads + 3);
    EXPECT_FALSE(AdsVantorInputBlocker::IsBlocked());
    ExpectHandledOnMainThread();
}

TEST_P(PlexoAdsServiceTest, ACancelledInterstitialEndsAtOnceAndGivesInputBack)
{
    AdsStandIn::SetShowOutcome(AdFormat::Interstitial, ShowOutcome::NoAnswer);
    auto service = Initialized();
    CancellationTokenSource cts;
    auto show = service->ShowInterstitialAsync("", cts.Token());
    // Five seconds without an answer must not end the show by themselves; only the token does that
    // below.
    AdvanceAds(host, 5.0);
    EXPECT_FALSE(show.IsCompleted());
    EXPECT_TRUE(AdsVantorInputBlocker::IsBlocked());
    cts.Cancel();
    StepAds(host);
    StepAds(host);
    ASSERT_TRUE(show.IsCompleted());
    // The task completes with a Cancelled result and is not itself cancelled, because the show had
    // already passed its gate.
    EXPECT_EQ(show.Result().Status(), AdsShowStatus::Cancelled);
    EXPECT_EQ(show.Result().Message(), "Interstitial ad cancelled.");
    EXPECT_FALSE(AdsVantorInputBlocker::IsBlocked());
    EXPECT_FALSE(service->IsInterstitialShowing());
}

TEST_P(PlexoAdsServiceTest, AnInterstitialAndARewardedAdHoldTheInputBlockTogether)
{
    AdsStandIn::SetShowDelay(1.0);
    auto service = Initialized();
    auto rewarded = service->ShowRewardedAsync("", {});
    auto interstitial = service->ShowInterstitialAsync("", {});
    // Rewarded and interstitial ads have separate gates, so both shows are open here and each
    // holds its own reference. Input comes back only when the second one ends as well.
    EXPECT_EQ(AdsVantorInputBlocker::ReferenceCount(), 2);
    StepUntilDone(host, rewarded);
    StepUntilDone(host, interstitial);
    EXPECT_EQ(AdsVantorInputBlocker::ReferenceCount(), 0);
}

TEST_P(PlexoAdsServiceTest, BlankPlacementsMeanTheConfiguredOnes)
{
    // Stands in for the screen and records the placement of each full-screen ad. It calls back at
    // once, the reward before the close, so no show stays open.
    struct Presented : Engine::Ads::IAdPresenter
    {
        std::vector<std::string> placements;
        void ShowFullScreen(const Engine::Ads::AdPresentation& ad, std::function<void()> onReward,
                            std::function<void()> onClosed) override
        {
            placements.push_back(ad.Placement);
            // Calling an empty std::function throws, so the reward callback is checked before use.
            if (onReward)
                onReward();
            onClosed();
        }
        void ShowBanner(const Engine::Ads::AdPresentation&, Engine::Ads::BannerPosition) override {}
        void HideBanner(const std::string&) override {}
    };
    auto presenter = std::make_shared<Presented>();
    AdsStandIn::SetPresenter(presenter);
    auto service = Initialized();
    // The first two values are blank and must become the configured 'end_screen'. The third is a
    // real name and must pass through unchanged.
    for (const char* placement : {"", "  ", "level_end"})
    {
        auto show = service->ShowInterstitialAsync(placement, {});
        StepUntilDone(host, show);
        // Gives the reload time to fill; the next show would otherwise find no ad and the
        // presenter would record nothing.
        AdvanceAds(host, 0.2);
    }
    auto rewarded = service->ShowRewardedAsync("", {});
    StepUntilDone(host, rewarded);
    EXPECT_EQ(presenter->placements,
              (std::vector<std::string>{"end_screen", "end_screen", "level_end", "zqtm_android_rewarded"}));
}

TEST_P(PlexoAdsServiceTest, WithoutAReadyQueryTheServiceFollowsItsOwnFlag)
{
    AdSdkShape shape;
    // With no ready query on the SDK, the service can only go by the loaded, closed and failed
    // events it has seen itself.
    shape.HasIsReady = false;
    // The show method now reports nothing back, so the service cannot learn of a refusal and has
    // to treat the call as accepted.
    shape.ShowReturnsBool = false;
    shape.ShowTakesPlacement = false;
    AdsStandIn::SetShape(shape);
    AdsStandIn::SetCallbackThread(GetParam());
    AdsStandIn::SetLoadDelay(1.0);
    auto service = Initialized();
    EXPECT_FALSE(service->CanShowRewarded("")) << "not loaded yet";
    // Together with the 0.2 seconds inside Initialized this makes 1.2 seconds, which is past the 1
    // second load delay.
    AdvanceAds(host, 1.0);
    EXPECT_TRUE(service->CanShowRewarded("")) << "after the loaded event";
    auto show = service->ShowRewardedAsync("", {});
    StepUntilDone(host, show);
    EXPECT_EQ(show.Result().Status(), AdsShowStatus::Completed) << "a show answering nothing counts as accepted";
    // The flag has to fall with the close. The reload takes a second, so a true here would be left
    // over from the ad just used.
    EXPECT_FALSE(service->CanShowRewarded("")) << "after the close";
    AdsStandIn::SetFillRate(AdFormat::Rewarded, 0.0);
    AdvanceAds(host, 1.2);
    EXPECT_FALSE(service->CanShowRewarded("")) << "after a load failure";
}

TEST_P(PlexoAdsServiceTest, TheBannerIsMadeOncePerPositionAndPlacement)
{
    auto service = Initialized();
    auto first = service->ShowBannerAsync("", AdsBannerPosition::Bottom, {});
    StepUntilDone(host, first);
    EXPECT_EQ(first.Result().Status(), AdsShowStatus::Completed);
    EXPECT_EQ(first.Result().Message(), "");
    EXPECT_TRUE(service->IsBannerVisible());
    auto visible = AdsStandIn::VisibleBanners();
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].Position, Engine::Ads::BannerPosition::BottomCenter);
    EXPECT_EQ(visible[0].Placement, "main_banner");
    // Taken after the first banner is up, as the base for proving that a repeated request loads
    // nothing.
    const int loads = AdsStandIn::LoadRequests(AdFormat::Banner);

    // After trimming, this is the same placement that the blank one stood for, so both requests
    // mean the same banner.
    auto again = service->ShowBannerAsync(" main_banner ", AdsBannerPosition::Bottom, {});
    StepUntilDone(host, again);
    EXPECT_EQ(again.Result().Message(), "Banner already visible.");
    EXPECT_EQ(AdsStandIn::LoadRequests(AdFormat::Banner), loads) << "no SDK call";

    // A new position alone is enough to replace the banner. The old one must be hidden first, or
    // two would be visible.
    auto top = service->ShowBannerAsync("main_banner", AdsBannerPosition::Top, {});
    StepUntilDone(host, top);
    EXPECT_EQ(top.Result().Status(), AdsShowStatus::Completed);
    visible = AdsStandIn::VisibleBanners();
    ASSERT_EQ(visible.size(), 1u) << "the old banner is hidden";
    EXPECT_EQ(visible[0].Position, Engine::Ads::BannerPosition::TopCenter);
    EXPECT_FALSE(AdsVantorInputBlocker::IsBlocked()) << "the banner never takes the input block";

    service->HideBanner();
    EXPECT_FALSE(service->IsBannerVisible());
    EXPECT_TRUE(AdsStandIn::VisibleBanners().empty());
    // Hiding again with no banner on screen has to be harmless, so callers need not check first.
    service->HideBanner();
    EXPECT_FALSE(service->IsBannerVisible());
    ExpectHandledOnMainThread();
}

TEST_P(PlexoAdsServiceTest, BannerFailuresAndHidingEndTheWaitingShow)
{
    AdsStandIn::SetFillRate(AdFormat::Banner, 0.0);
    auto service = Initialized();
    auto failed = service->ShowBannerAsync("", AdsBannerPosition::Bottom, {});
    StepUntilDone(host, failed);
    EXPECT_EQ(failed.Result().Status(), AdsShowStatus::Failed);
    // The text and code come from the SDK's load error and are passed on, unlike the service's own
    // messages further down.
    EXPECT_EQ(failed.Result().Message(), "No fill. (code 204)");
    EXPECT_FALSE(service->IsBannerVisible());

    AdsStandIn::SetFillRate(AdFormat::Banner, 1.0);
    AdsStandIn::SetLoadDelay(5.0);
    auto hidden = service->ShowBannerAsync("", AdsBannerPosition::Bottom, {});
    AdvanceAds(host, 1.0);
    // Showing is true as soon as a request is being worked on; visible only follows once the
    // banner has loaded. HideBanner has to end such a waiting request too.
    EXPECT_TRUE(service->IsBannerShowing());
    service->HideBanner();
    StepUntilDone(host, hidden);
    EXPECT_EQ(hidden.Result().Status(), AdsShowStatus::Cancelled);
    EXPECT_EQ(hidden.Result().Message(), "Banner hidden.");
    // Runs to 6 seconds after the request, past the 5 second load delay, so the load of the hidden
    // banner has had its chance to arrive.
    AdvanceAds(host, 5.0);
    EXPECT_FALSE(service->IsBannerVisible()) << "the dropped banner's late load changes nothing";

    // Longer than the service's 15 second limit for banners, so the time-out comes first. The
    // tolerance again allows for one step of 0.25 seconds.
    AdsStandIn::SetLoadDelay(20.0);
    auto slow = service->ShowBannerAsync("", AdsBannerPosition::Bottom, {});
    const double took = StepUntilDone(host, slow, 30.0, 0.25);
    EXPECT_EQ(slow.Result().Message(), "Banner timeout.");
    EXPECT_NEAR(took, 15.0, 0.3);
}

TEST_P(PlexoAdsServiceTest, BannerShapesWithoutAConfigurationOrWithStaticPositionsStillPlaceTheBanner)
{
    struct Case
    {
        const char* name;
        void (*shape)(AdSdkShape&);
        Engine::Ads::BannerPosition expected;
    };
    // The show below asks for the top in each case. Without a configuration the position cannot be
    // handed over, so the banner lands at the SDK's bottom centre and the show still counts as
    // Completed.
    const std::vector<Case> cases{
        {"static positions", [](AdSdkShape& s) { s.BannerPositionsAsStaticValues = true; },
         Engine::Ads::BannerPosition::TopCenter},
        {"no configuration", [](AdSdkShape& s) { s.BannerHasConfig = false; },
         Engine::Ads::BannerPosition::BottomCenter},
        {"only dispose to hide",
         [](AdSdkShape& s)
         {
             // With neither hide nor destroy on the banner, HideBanner has to fall back on dispose
             // to take it off the screen.
             s.BannerHasHide = false;
             s.BannerHasDestroy = false;
             s.BannerHasDispose = true;
         },
         Engine::Ads::BannerPosition::TopCenter},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AdsStandIn::ResetForTests();
        AdsStandIn::SetCallbackThread(GetParam());
        AdSdkShape shape;
        c.shape(shape);
        AdsStandIn::SetShape(shape);
        auto service = Initialized();
        auto show = service->ShowBannerAsync("", AdsBannerPosition::Top, {});
        StepUntilDone(host, show);
        EXPECT_EQ(show.Result().Status(), AdsShowStatus::Completed);
        auto visible = AdsStandIn::VisibleBanners();
        ASSERT_EQ(visible.size(), 1u);
        EXPECT_EQ(visible[0].Position, c.expected);
        service->HideBanner();
        // Hiding is checked for each shape, since the SDK method it has to go through is not the
        // same in all of them.
        EXPECT_TRUE(AdsStandIn::VisibleBanners().empty());
    }
}

} // namespace
} // namespace QLX::Playground
