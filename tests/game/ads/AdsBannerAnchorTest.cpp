/*
 * Checks when the banner anchor asks the ads service for a banner, with which position, and when
 * it stops asking or hides the banner. The fixture puts slots on a canvas and scripts the
 * service's answers; activating a slot sets off the request, and stepping the host moves time on
 * so that retries come due. The anchor finds the service through ServicesLocator, so Register has
 * to be called before requests can arrive. Outcomes are read from the service's request list and
 * hide counter, from IsShowInFlight and from captured logs.
 */
#include "game/ads/AdsBannerAnchor.h"

#include "ScriptedAdsService.h"
#include "framework/core/ServicesLocator.h"
#include "game/shared/StorePurchaseEvents.h"
#include "game/state/LevelProgressStore.h"
#include "platform/app/TestHost.h"
#include "platform/core/Log.h"
#include "platform/engine/AppCallbacks.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace QLX::Playground
{
namespace
{

using DIVovoziDozo::ServicesLocator;
using DIVovoziDozo::Services::Ads::AdsBannerPosition;
using DIVovoziDozo::Services::Ads::AdsShowResult;
using DIVovoziDozo::Services::Ads::IAdsService;
using Engine::Core::LogType;
using Engine::World::SceneObject;
using Testing::ScriptedAdsService;

class AdsBannerAnchorTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ServicesLocator::ResetForTests();
        Engine::World::Scenes::Register("BannerScene", [](Engine::World::Scene&) {});
        host.Start("BannerScene");
        host.Step();
        canvas = &SceneObject::Create("Canvas");
        canvas->AddComponent<Engine::UI::Canvas>();
    }
    void TearDown() override { ServicesLocator::ResetForTests(); }

    // Kept out of SetUp so that a test can register late or not at all. It registers whatever
    // service points to at the time, so a replaced service has to be registered again.
    void Register() { ServicesLocator::Register<IAdsService>(service); }

    // A banner slot anchored between the two heights, its anchor added while the slot is inactive so the test
    // can set it up first.
    AdsBannerAnchor* MakeAnchor(float minY, float maxY, const std::function<void(AdsBannerAnchor&)>& configure = {})
    {
        SceneObject& slot = SceneObject::Create("BannerSlot", *canvas);
        slot.SetActive(false);
        slot.AddComponent<Engine::UI::Image>();
        auto* anchor = slot.AddComponent<AdsBannerAnchor>();
        auto* rect = dynamic_cast<Engine::UI::UiRect*>(&slot.Transform());
        rect->SetAnchorMin({0.0f, minY});
        rect->SetAnchorMax({1.0f, maxY});
        if (configure)
            configure(*anchor);
        // Activation is what starts the anchor, so the rectangle and the test's settings have to
        // be in place before this line.
        slot.SetActive(true);
        return anchor;
    }
    // When each banner request came, in seconds since the start.
    std::vector<double> RequestTimes(double seconds, double dt = 0.25)
    {
        // Requests made before the first step count at time 0.
        std::vector<double> times(service->bannerRequests.size(), 0.0);
        std::size_t seen = times.size();
        for (double t = 0; t < seconds; t += dt)
        {
            host.Step(1, dt);
            while (seen < service->bannerRequests.size())
            {
                // The time is the end of the frame in which the request arrived, so it can be late
                // by up to one dt.
                times.push_back(t + dt);
                ++seen;
            }
        }
        return times;
    }
    static void SetAdsRemoved(bool removed)
    {
        QLX::Runtime::LevelProgressData data = QLX::Runtime::LevelProgressStore::LoadLocalOnly();
        data.adsRemoved = removed;
        QLX::Runtime::LevelProgressStore::SaveAsync(data);
    }

    Engine::App::TestHost host;
    std::shared_ptr<ScriptedAdsService> service = std::make_shared<ScriptedAdsService>();
    SceneObject* canvas = nullptr;
};

TEST_F(AdsBannerAnchorTest, ThePositionFollowsTheHalfTheSlotIsAnchoredIn)
{
    struct Case
    {
        const char* name;
        float minY;
        float maxY;
        BannerAnchorMode mode;
        AdsBannerPosition expected;
    };
    // The expected positions fit the middle of the anchor range: 0 to 1 gives 0.5, which counts as
    // Top, and 0.1 to 0.7 gives 0.4, which is Bottom. The manual row is anchored at the top and
    // still expects Bottom, the value manualPosition has when the test leaves it alone.
    const std::vector<Case> cases{
        {"top edge", 1.0f, 1.0f, BannerAnchorMode::AutoFromRectTransform, AdsBannerPosition::Top},
        {"whole height", 0.0f, 1.0f, BannerAnchorMode::AutoFromRectTransform, AdsBannerPosition::Top},
        {"bottom edge", 0.0f, 0.0f, BannerAnchorMode::AutoFromRectTransform, AdsBannerPosition::Bottom},
        {"lower half", 0.1f, 0.7f, BannerAnchorMode::AutoFromRectTransform, AdsBannerPosition::Bottom},
        {"manual", 1.0f, 1.0f, BannerAnchorMode::Manual, AdsBannerPosition::Bottom},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* anchor = MakeAnchor(c.minY, c.maxY,
                                  [&](AdsBannerAnchor& a)
                                  {
                                      a.anchorMode = c.mode;
                                      a.showOnEnable = false;
                                  });
        EXPECT_EQ(anchor->ResolvePosition(), c.expected);
    }
    SceneObject& plain = SceneObject::Create("NoRect");
    auto* noRect = plain.AddComponent<AdsBannerAnchor>();
    noRect->manualPosition = AdsBannerPosition::Top;
    EXPECT_EQ(noRect->ResolvePosition(), AdsBannerPosition::Top) << "without a rectangle: the manual position";
}

TEST_F(AdsBannerAnchorTest, EnablingShowsTheBannerWithTheSlotsPositionAndPlacement)
{
    Register();
    service->bannerResults = {AdsShowResult::Completed()};
    auto* anchor = MakeAnchor(1.0f, 1.0f);
    host.Step(3);
    ASSERT_EQ(service->bannerRequests.size(), 1u);
    EXPECT_EQ(service->bannerRequests[0].placement, "main_banner");
    EXPECT_EQ(service->bannerRequests[0].position, AdsBannerPosition::Top);
    EXPECT_FALSE(anchor->IsShowInFlight());

    anchor->Object().SetActive(false);
    EXPECT_EQ(service->hideBannerCalls, 1) << "hidden with the slot";
}

TEST_F(AdsBannerAnchorTest, FailedShowsAreRetriedWithAGrowingDelay)
{
    Register();
    // Eight failures are more than the run uses: with delays of 15, 30, 60 and 60 s the requests
    // come near 0, 15, 45, 105 and 165 s, and a sixth would fall near 225 s, past the 200 s.
    service->bannerResults.assign(8, AdsShowResult::Failed("no fill"));
    Engine::Core::Log::ScopedCapture log;
    MakeAnchor(0.0f, 0.0f, [](AdsBannerAnchor& a) { a.verboseLogs = true; });
    const std::vector<double> times = RequestTimes(200.0);
    ASSERT_GE(times.size(), 5u);
    const std::vector<double> expectedGaps{15, 30, 60, 60};
    // The tolerance of 0.3 covers the 0.25 s frame, since requests are timed at the end of a
    // frame.
    for (std::size_t i = 0; i < expectedGaps.size(); ++i)
        EXPECT_NEAR(times[i + 1] - times[i], expectedGaps[i], 0.3) << "gap " << i;
    EXPECT_TRUE(
        log.Contains(LogType::Warning, "[AdsBannerAnchor] Show banner attempt=1 result=Failed message='no fill'"));
    EXPECT_TRUE(log.Contains("[AdsBannerAnchor] Retry banner in 15.0s (attempt=2)."));
}

TEST_F(AdsBannerAnchorTest, RetriesStopAtTheAttemptLimitAndForResultsThatAreNotRetried)
{
    struct Case
    {
        const char* name;
        int maxAttempts;
        AdsShowResult result;
        std::size_t requests;
    };
    // The limit counts the first request, so 3 gives three requests and not three retries after
    // it. The last two rows end after one request on account of the result.
    const std::vector<Case> cases{
        {"three attempts", 3, AdsShowResult::Failed("x"), 3},
        {"not ready is retried", 2, AdsShowResult::NotReady("x"), 2},
        {"unavailable", 0, AdsShowResult::Unavailable("x"), 1},
        {"cancelled", 0, AdsShowResult::Cancelled("x"), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new service starts with an empty request list, so the count belongs to this case
        // alone.
        service = std::make_shared<ScriptedAdsService>();
        Register();
        service->bannerResults.assign(6, c.result);
        auto* anchor = MakeAnchor(0.0f, 0.0f, [&](AdsBannerAnchor& a) { a.maxRetryAttempts = c.maxAttempts; });
        // Long enough to expose an extra attempt: with a limit of 3 the requests come near 0, 15
        // and 45 s, and a fourth would follow near 105 s.
        RequestTimes(300.0, 1.0);
        EXPECT_EQ(service->bannerRequests.size(), c.requests);
        EXPECT_FALSE(anchor->IsShowInFlight());
        // The slot stays in the scene, so it is switched off before the next case swaps the
        // service.
        anchor->Object().SetActive(false);
    }
}

TEST_F(AdsBannerAnchorTest, RetrySettingsAreRepairedWhenLoaded)
{
    struct Case
    {
        const char* name;
        bool retry;
        bool focus;
        float delay;
        float cap;
        int attempts;
        float expectedDelay;
        float expectedCap;
        bool legacy;
    };
    // Both switches off with delays and attempts at 0 is taken as data without these settings, and
    // gets 15, 60 and both switches on. In the second row 0.2 and 0.5 rise to 1; in the third the
    // cap of 10 is raised to the delay of 20. The last row has a delay of -1 and 2 attempts, so it
    // is not legacy: its delays get the defaults without the legacy message.
    const std::vector<Case> cases{
        {"saved before the settings existed", false, false, 0.0f, 0.0f, 0, 15.0f, 60.0f, true},
        {"too small", true, true, 0.2f, 0.5f, 0, 1.0f, 1.0f, false},
        {"cap below the delay", true, true, 20.0f, 10.0f, 0, 20.0f, 20.0f, false},
        {"unset delays only", false, false, -1.0f, 0.0f, 2, 15.0f, 60.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Engine::Core::Log::ScopedCapture log;
        auto* anchor = MakeAnchor(0.0f, 0.0f,
                                  [&](AdsBannerAnchor& a)
                                  {
                                      a.showOnEnable = false;
                                      a.retryOnFailure = c.retry;
                                      a.retryOnFocusRegained = c.focus;
                                      a.retryDelaySeconds = c.delay;
                                      a.maxRetryDelaySeconds = c.cap;
                                      a.maxRetryAttempts = c.attempts;
                                  });
        EXPECT_FLOAT_EQ(anchor->retryDelaySeconds, c.expectedDelay);
        EXPECT_FLOAT_EQ(anchor->maxRetryDelaySeconds, c.expectedCap);
        EXPECT_EQ(log.Contains("[AdsBannerAnchor] Applied legacy retry defaults."), c.legacy);
        if (c.legacy)
        {
            EXPECT_TRUE(anchor->retryOnFailure);
            EXPECT_TRUE(anchor->retryOnFocusRegained);
        }
    }
}

TEST_F(AdsBannerAnchorTest, AServiceRegisteredLateIsFoundAndANeverRegisteredOneIsWarnedAbout)
{
    service->bannerResults = {AdsShowResult::Completed()};
    auto* anchor = MakeAnchor(0.0f, 0.0f);
    // Three seconds without a service is not enough to give up: the request comes within half a
    // second of registering.
    host.Advance(3.0, 0.05);
    EXPECT_TRUE(service->bannerRequests.empty());
    Register();
    host.Advance(0.5, 0.05);
    EXPECT_EQ(service->bannerRequests.size(), 1u);
    anchor->Object().SetActive(false);

    ServicesLocator::ResetForTests();
    Engine::Core::Log::ScopedCapture log;
    // Enabling again starts a new search and does not reuse the service found earlier: with the
    // locator empty, the anchor gives up within 13 s and warns.
    anchor->Object().SetActive(true);
    host.Advance(13.0, 0.25);
    EXPECT_TRUE(log.Contains(LogType::Warning, "[AdsBannerAnchor] Ads service not resolved from ServicesLocator."));
    EXPECT_FALSE(anchor->IsShowInFlight());
}

TEST_F(AdsBannerAnchorTest, AnUnavailableServiceIsWarnedAboutAndNotRetried)
{
    service->available = false;
    Register();
    Engine::Core::Log::ScopedCapture log;
    MakeAnchor(0.0f, 0.0f);
    // 60 s spans the default first retry at 15 s, so a retry or a second warning would show up
    // here.
    RequestTimes(60.0, 1.0);
    EXPECT_TRUE(service->bannerRequests.empty());
    EXPECT_EQ(log.Count(LogType::Warning), 1u);
    EXPECT_TRUE(log.Contains("[AdsBannerAnchor] Ads service is not available. Check App ID / Ad Unit IDs."));
}

TEST_F(AdsBannerAnchorTest, ARemoveAdsPurchaseDuringARetryCancelsTheRequestAndHidesTheBanner)
{
    Register();
    service->bannerResults.assign(4, AdsShowResult::Failed("no fill"));
    auto* anchor = MakeAnchor(0.0f, 0.0f);
    // After 5 s the first request has failed and the retry is due at 15 s. The anchor still counts
    // as in flight during that wait.
    host.Advance(5.0, 0.25);
    ASSERT_EQ(service->bannerRequests.size(), 1u);
    // Another product changes nothing.
    UI::Store::StorePurchaseEvents::Raise(UI::Store::StorePurchaseUpdate("001_bookmarks_pack_small", 10, 10,
                                                                         UI::Store::StorePurchaseUpdate::ItemMap{},
                                                                         UI::Store::StorePurchaseUpdate::ItemMap{}));
    EXPECT_TRUE(anchor->IsShowInFlight());
    EXPECT_EQ(service->hideBannerCalls, 0);

    // The id matches in spite of its spaces and capitals. The hide happens during Raise, before a
    // frame runs, and the 60 s after it cover the retries that were due near 15 and 45 s.
    UI::Store::StorePurchaseEvents::Raise(UI::Store::StorePurchaseUpdate(
        " Remove_Ads ", 10, 0, UI::Store::StorePurchaseUpdate::ItemMap{}, UI::Store::StorePurchaseUpdate::ItemMap{}));
    EXPECT_EQ(service->hideBannerCalls, 1);
    host.Advance(60.0, 0.5);
    EXPECT_EQ(service->bannerRequests.size(), 1u) << "no further attempt";
    EXPECT_FALSE(anchor->IsShowInFlight());
}

TEST_F(AdsBannerAnchorTest, RemovedAdsInTheLocalProgressKeepTheBannerAway)
{
    Register();
    // Saved before the slot exists, because the anchor looks at the progress once it is enabled.
    // It calls hide even though no banner was requested.
    SetAdsRemoved(true);
    Engine::Core::Log::ScopedCapture log;
    MakeAnchor(0.0f, 0.0f);
    host.Step(3);
    EXPECT_TRUE(service->bannerRequests.empty());
    EXPECT_EQ(service->hideBannerCalls, 1);
    EXPECT_TRUE(log.Contains("[AdsBannerAnchor] Banner hidden because adsRemoved is enabled."));
    Engine::World::AppCallbacks::SendFocus(true);
    host.Step(3);
    EXPECT_TRUE(service->bannerRequests.empty()) << "the foreground does not ask either";
}

TEST_F(AdsBannerAnchorTest, TheForegroundAsksAgainOnlyWhenTheBannerIsGone)
{
    Register();
    service->bannerResults = {AdsShowResult::Completed(), AdsShowResult::Completed()};
    MakeAnchor(0.0f, 0.0f);
    host.Step(3);
    ASSERT_EQ(service->bannerRequests.size(), 1u);

    Engine::World::AppCallbacks::SendPause(false);
    Engine::World::AppCallbacks::SendFocus(true);
    host.Step(3);
    EXPECT_EQ(service->bannerRequests.size(), 1u) << "visible: no new request";

    // The slot stays enabled throughout, so a second request can come from the focus and resume
    // signals alone.
    service->bannerVisible = false;
    // Focus and resume usually come together: one request.
    Engine::World::AppCallbacks::SendFocus(true);
    Engine::World::AppCallbacks::SendPause(false);
    host.Step(3);
    EXPECT_EQ(service->bannerRequests.size(), 2u);
    Engine::World::AppCallbacks::SendFocus(false);
    host.Step(3);
    EXPECT_EQ(service->bannerRequests.size(), 2u) << "losing focus asks for nothing";
}

TEST_F(AdsBannerAnchorTest, RetryDelaysDoubleUpToTheCap)
{
    auto* anchor = MakeAnchor(0.0f, 0.0f, [](AdsBannerAnchor& a) { a.showOnEnable = false; });
    // The delay is 15 s, doubled for each attempt after the first: 15, 30, 60, then 120 cut to the
    // cap of 60. Attempt 0 is treated like attempt 1.
    const std::vector<std::pair<int, double>> cases{{0, 15}, {1, 15}, {2, 30}, {3, 60}, {4, 60}, {9, 60}};
    for (auto [attempt, expected] : cases)
        EXPECT_DOUBLE_EQ(anchor->CalculateRetryDelaySeconds(attempt), expected) << attempt;
    // With the cap out of the way the exponent limit shows: 15 times 2 to the 4th is 240, while
    // attempt 9 without that limit would reach 3840 and be cut to 1000.
    anchor->maxRetryDelaySeconds = 1000.0f;
    EXPECT_DOUBLE_EQ(anchor->CalculateRetryDelaySeconds(9), 240.0) << "the exponent stops at 4";
}

} // namespace
} // namespace QLX::Playground
