#include "platform/ads/AdSdk.h"
#include "platform/ads/AdsStandIn.h"
#include "platform/ads/BannerAd.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/RewardedAd.h"
#include "platform/core/Errors.h"
#include "platform/engine/MainThread.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace Engine::Ads;
using Engine::World::MainThread;

namespace
{

class AdSdkTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        MainThread::BindCurrentThread();
        MainThread::ResetForTests();
        AdsStandIn::ResetForTests();
    }
    void TearDown() override
    {
        AdsStandIn::ResetForTests();
        MainThread::ResetForTests();
    }

    // Plays whole frames: BeginFrame first, then Drain, which runs the waiting callbacks. One step
    // is enough for an answer without a delay; a larger count gives a late, unexpected event the
    // chance to show up.
    static void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            MainThread::BeginFrame();
            MainThread::Drain();
        }
    }

    void Note(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _events.push_back(what);
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _events;
    }

    // Adds its handlers before Init, takes one step so the answer arrives, then clears the list so
    // that tests start without init events in it.
    void InitSdk()
    {
        AdSdk::InitSucceeded.Add([this] { Note("InitSucceeded"); });
        AdSdk::InitFailed.Add([this](const AdError& e) { Note("InitFailed " + e.Message); });
        AdSdk::Init("app-key");
        Step();
        _events.clear();
    }

    void Watch(RewardedAd& ad)
    {
        ad.Loaded().Add([this] { Note("Loaded"); });
        ad.LoadFailed().Add([this](const AdError& e) { Note("LoadFailed " + e.Message); });
        ad.DisplayFailed().Add([this](const AdError& e) { Note("DisplayFailed " + e.Message); });
        ad.RewardGranted().Add([this] { Note("RewardGranted"); });
        ad.Closed().Add([this] { Note("Closed"); });
    }

    std::mutex _mutex;
    std::vector<std::string> _events;
};

TEST_F(AdSdkTest, RewardedShowOutcomes)
{
    struct Case
    {
        const char* name;
        double fill;
        ShowOutcome outcome;
        // What Show must return. It tells whether the request was taken, not whether the ad will
        // display, so the failed case has true here.
        bool accepted;
        std::vector<std::string> afterShow;
        bool readyAfter = false;
    };
    // A fill rate of 0.0 leaves the ad unloaded, so Show returns false and still raises
    // DisplayFailed. A refusal also returns false but raises nothing and keeps the ad loaded.
    const Case kCases[] = {
        {"completed", 1.0, ShowOutcome::Completed, true, {"RewardGranted", "Closed"}},
        {"not ready", 0.0, ShowOutcome::Completed, false, {"DisplayFailed Ad not ready."}},
        {"failed", 1.0, ShowOutcome::Failed, true, {"DisplayFailed Scripted display failure."}},
        {"cancelled", 1.0, ShowOutcome::Cancelled, true, {"Closed"}},
        {"no answer", 1.0, ShowOutcome::NoAnswer, true, {}},
        {"refused", 1.0, ShowOutcome::Refused, false, {}, true},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        AdsStandIn::ResetForTests();
        _events.clear();
        AdsStandIn::SetFillRate(AdFormat::Rewarded, c.fill);
        AdsStandIn::SetShowOutcome(AdFormat::Rewarded, c.outcome);
        InitSdk();
        RewardedAd ad("rewarded-unit");
        Watch(ad);
        ad.Load();
        Step();
        EXPECT_EQ(ad.IsReady(), c.fill > 0.0);
        _events.clear();
        EXPECT_EQ(ad.Show("end_screen"), std::optional<bool>(c.accepted));
        EXPECT_TRUE(Events().empty()) << "callbacks never run inside the call";
        // Three frames rather than one, so that an event arriving late or twice would also be
        // caught.
        Step(3);
        EXPECT_EQ(Events(), c.afterShow);
        EXPECT_EQ(ad.IsReady(), c.readyAfter) << "a shown ad must be loaded again; a refused one stays loaded";
    }
}

// The completed case above shows the default order, reward first; this setting swaps it. Code that
// ends its reward handling on Closed would miss the reward here.
TEST_F(AdSdkTest, CloseCanComeBeforeTheReward)
{
    AdsStandIn::SetRewardOrder(RewardOrder::CloseThenReward);
    InitSdk();
    RewardedAd ad("unit");
    Watch(ad);
    ad.Load();
    Step();
    _events.clear();
    ad.Show("p");
    Step();
    EXPECT_EQ(Events(), (std::vector<std::string>{"Closed", "RewardGranted"}));
}

// Walks load, show, show: the first show uses up the ad, so the second returns false and reports
// through DisplayFailed. Both shows count as requests, the rejected one included, which makes two
// against a single load.
TEST_F(AdSdkTest, ShowingAgainNeedsANewLoad)
{
    InitSdk();
    RewardedAd ad("unit");
    Watch(ad);
    ad.Load();
    Step();
    ad.Show("p");
    Step();
    _events.clear();
    EXPECT_EQ(ad.Show("p"), std::optional<bool>(false));
    Step();
    EXPECT_EQ(Events(), (std::vector<std::string>{"DisplayFailed Ad not ready."}));
    EXPECT_EQ(AdsStandIn::ShowRequests(AdFormat::Rewarded), 2);
    EXPECT_EQ(AdsStandIn::LoadRequests(AdFormat::Rewarded), 1);
}

TEST_F(AdSdkTest, InitEndsWithOneEventOrNone)
{
    struct Case
    {
        InitOutcome outcome;
        const char* key;
        std::vector<std::string> events;
        bool initialized;
    };
    // The last case scripts success but passes a key of two spaces, which counts as missing: the
    // key check wins over the scripted outcome. NoAnswer ends with neither event and leaves the
    // SDK uninitialised.
    const Case kCases[] = {
        {InitOutcome::Succeed, "app-key", {"InitSucceeded"}, true},
        {InitOutcome::Fail, "app-key", {"InitFailed Scripted init failure."}, false},
        {InitOutcome::NoAnswer, "app-key", {}, false},
        {InitOutcome::Succeed, "  ", {"InitFailed App key is missing."}, false},
    };
    for (const Case& c : kCases)
    {
        // The reset must also drop handlers from the static init events. Otherwise each pass would
        // add another pair, and the second case would note its failure twice.
        AdsStandIn::ResetForTests();
        _events.clear();
        AdsStandIn::SetInitOutcome(c.outcome);
        AdSdk::InitSucceeded.Add([this] { Note("InitSucceeded"); });
        AdSdk::InitFailed.Add([this](const AdError& e) { Note("InitFailed " + e.Message); });
        AdSdk::Init(c.key);
        EXPECT_TRUE(Events().empty());
        Step(2);
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(AdSdk::IsInitialized(), c.initialized);
    }
}

TEST_F(AdSdkTest, LoadsBeforeInitialisationFail)
{
    RewardedAd ad("unit");
    Watch(ad);
    ad.Load();
    Step();
    EXPECT_EQ(Events(), (std::vector<std::string>{"LoadFailed SDK not initialised."}));
}

// A rate of 0.5 fills alternate requests, beginning with the first, and does not draw at random,
// so four loads have an exact expected result.
TEST_F(AdSdkTest, FillRateSpreadsFillsEvenly)
{
    AdsStandIn::SetFillRate(AdFormat::Interstitial, 0.5);
    InitSdk();
    InterstitialAd ad("inter");
    std::vector<bool> fills;
    ad.Loaded().Add([&] { fills.push_back(true); });
    ad.LoadFailed().Add([&](const AdError&) { fills.push_back(false); });
    for (int i = 0; i < 4; ++i)
    {
        ad.Load();
        Step();
        if (ad.IsReady())
        {
            ad.Show("p");
            Step();
        }
    }
    EXPECT_EQ(fills, (std::vector<bool>{true, false, true, false}));
}

// One show can end in several closing events, raised in the order of the scripted list, so a
// listener to more than one of them hears of the same close again.
TEST_F(AdSdkTest, InterstitialClosesThroughTheScriptedEvents)
{
    AdsStandIn::SetInterstitialCloseEvents(
        {InterstitialClose::Closed, InterstitialClose::Hidden, InterstitialClose::Dismissed});
    InitSdk();
    InterstitialAd ad("inter");
    ad.Closed().Add([this] { Note("Closed"); });
    ad.Hidden().Add([this] { Note("Hidden"); });
    ad.Dismissed().Add([this] { Note("Dismissed"); });
    ad.Load();
    Step();
    _events.clear();
    ad.Show();
    Step();
    EXPECT_EQ(Events(), (std::vector<std::string>{"Closed", "Hidden", "Dismissed"}));
}

// The shape states which calls the SDK offers; a call it lacks throws NotSupportedError at once
// instead of raising an event. ShowReturnsBool works differently: Show still runs but returns an
// empty optional, which is not the same as false.
TEST_F(AdSdkTest, MissingOperationsOfTheShapeThrow)
{
    AdSdkShape shape;
    shape.InitWithAppKey = false;
    shape.InitWithAppKeyUserIdAndFormats = true;
    shape.HasIsReady = false;
    shape.ShowReturnsBool = false;
    shape.BannerHasConfig = false;
    AdsStandIn::SetShape(shape);
    EXPECT_THROW(AdSdk::Init("k"), Engine::Core::NotSupportedError);
    AdSdk::Init("k", "", {AdFormat::Rewarded, AdFormat::Banner});
    ASSERT_EQ(AdsStandIn::InitCalls().size(), 1u);
    EXPECT_EQ(AdsStandIn::InitCalls()[0].UserId, std::optional<std::string>(""));
    EXPECT_EQ(AdsStandIn::InitCalls()[0].Formats,
              (std::optional<std::vector<AdFormat>>{{AdFormat::Rewarded, AdFormat::Banner}}));
    Step();
    RewardedAd ad("unit");
    EXPECT_THROW(ad.IsReady(), Engine::Core::NotSupportedError);
    ad.Load();
    Step();
    EXPECT_EQ(ad.Show("p"), std::nullopt);
    EXPECT_THROW(BannerAd("b", BannerAd::Config::Builder().Build()), Engine::Core::NotSupportedError);

    shape.Present = false;
    AdsStandIn::SetShape(shape);
    EXPECT_FALSE(AdSdk::IsPresent());
    EXPECT_THROW(RewardedAd("unit"), Engine::Core::NotSupportedError);
}

TEST_F(AdSdkTest, ScriptedThrowEscapesTheShowCall)
{
    AdsStandIn::SetShowOutcome(AdFormat::Rewarded, ShowOutcome::Throw);
    InitSdk();
    RewardedAd ad("unit");
    ad.Load();
    Step();
    // This exception reaches the caller directly, with no step needed, unlike the Failed outcome,
    // which arrives later as DisplayFailed.
    EXPECT_THROW(ad.Show("p"), Engine::Core::InvalidOperationError);
}

TEST_F(AdSdkTest, BannerShowsAtItsPositionOnLoadAndHides)
{
    InitSdk();
    BannerAd banner("banner-unit", BannerAd::Config::Builder()
                                       .SetPosition(BannerPosition::TopCenter)
                                       .SetDisplayOnLoad(true)
                                       .SetPlacementName("main_banner")
                                       .Build());
    banner.Loaded().Add([this] { Note("Loaded"); });
    banner.Displayed().Add([this] { Note("Displayed"); });
    banner.Load();
    Step();
    EXPECT_EQ(Events(), (std::vector<std::string>{"Loaded", "Displayed"}));
    const auto visible = AdsStandIn::VisibleBanners();
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].Position, BannerPosition::TopCenter);
    EXPECT_EQ(visible[0].Placement, "main_banner");
    banner.Hide();
    EXPECT_TRUE(AdsStandIn::VisibleBanners().empty());
    // Dispose is not supported by the shape in use here and throws; Destroy is the call that ends
    // the banner.
    EXPECT_THROW(banner.Dispose(), Engine::Core::NotSupportedError);
    banner.Destroy();
    banner.Load();
    Step();
    EXPECT_EQ(Events().size(), 2u) << "a destroyed banner stays silent";
}

TEST_F(AdSdkTest, BannerWithoutFillFailsToLoad)
{
    AdsStandIn::SetFillRate(AdFormat::Banner, 0.0);
    InitSdk();
    BannerAd banner("banner-unit");
    banner.LoadFailed().Add([this](const AdError& e) { Note("LoadFailed " + std::to_string(e.Code)); });
    banner.Load();
    Step();
    EXPECT_EQ(Events(), (std::vector<std::string>{"LoadFailed 204"}));
    EXPECT_TRUE(AdsStandIn::VisibleBanners().empty());
}

TEST_F(AdSdkTest, WorkerThreadCallbacksComeFromAnotherThread)
{
    InitSdk();
    // Set after InitSdk, so the switch to the worker affects only the events that follow.
    AdsStandIn::SetCallbackThread(CallbackThread::Worker);
    RewardedAd ad("unit");
    std::thread::id raisedOn;
    std::mutex m;
    ad.Loaded().Add(
        [&]
        {
            std::lock_guard<std::mutex> lock(m);
            raisedOn = std::this_thread::get_id();
        });
    ad.Load();
    Step();
    AdsStandIn::ResetForTests();
    std::lock_guard<std::mutex> lock(m);
    // A default thread ID stands for no thread, so this check proves that the handler ran before
    // the next one compares the threads.
    EXPECT_NE(raisedOn, std::thread::id());
    EXPECT_NE(raisedOn, std::this_thread::get_id());
}

// Keeps the two callbacks instead of answering, which lets a test decide when, and how often,
// reward and close are reported. The lists record placements for full-screen ads but unit IDs for
// banners.
class FakePresenter : public IAdPresenter
{
  public:
    void ShowFullScreen(const AdPresentation& ad, std::function<void()> onReward,
                        std::function<void()> onClosed) override
    {
        shown.push_back(ad.Placement);
        reward = std::move(onReward);
        closed = std::move(onClosed);
    }
    void ShowBanner(const AdPresentation& ad, BannerPosition) override { banners.push_back(ad.AdUnitId); }
    void HideBanner(const std::string& id) override { hidden.push_back(id); }

    std::vector<std::string> shown, banners, hidden;
    std::function<void()> reward, closed;
};

TEST_F(AdSdkTest, APresenterDecidesRewardAndClose)
{
    auto presenter = std::make_shared<FakePresenter>();
    AdsStandIn::SetPresenter(presenter);
    InitSdk();
    RewardedAd ad("unit");
    Watch(ad);
    ad.Load();
    Step();
    _events.clear();
    ad.Show("end_screen");
    Step();
    ASSERT_EQ(presenter->shown, std::vector<std::string>{"end_screen"});
    // The presenter replaces the scripted outcome: without it, the same step would have brought
    // both reward and close.
    EXPECT_TRUE(Events().empty());
    // The reward is called twice but noted once, and the events arrive inside these calls, with no
    // step between.
    presenter->reward();
    presenter->reward();
    presenter->closed();
    EXPECT_EQ(Events(), (std::vector<std::string>{"RewardGranted", "Closed"}));
}

} // namespace
