/*
 * Checks the daily gift popup at two levels: the choice of its UI state from cached server data
 * and a date, and the popup itself running against the game server. The fixture opens the popup
 * from its template, and the tests press its buttons or call ClaimAsync, let frames pass, then
 * compare server balances, purchase events, call counts and the day views. Day indexes start at 0,
 * while the purchase ids count from 1. The server's day decides what can be claimed, so tests that
 * need a later day advance the world and refresh the popup.
 */
#include "StoreTestWorld.h"

#include "framework/services/ads/AdsShowResult.h"
#include "framework/services/ads/IAdsService.h"
#include "game/ads/RewardedAdButton.h"
#include "game/ads/RewardedGateButton.h"
#include "game/home/HomeScreenController.h"
#include "game/store/DailyItemView.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/prefs/Preferences.h"
#include "tests/game/ads/ScriptedAdsService.h"

namespace QLX::Playground::UI::Store::Testing
{
namespace
{

using Daily::DailyItemView;
using Daily::DailyPopupController;
using State = DailyPopupController::DailyUiState;

// The date the table's cases are worked out for.
constexpr const char* kToday = "2024-03-10";

// Has the same form as the seen dates kept on the device and on the server, so they can be
// compared as plain text.
std::string Today()
{
    return Engine::Core::Clock::UtcNow().ToString("yyyy-MM-dd");
}

// Fills in the raw fields and leaves the visible masks and canClaimToday at their defaults,
// because the local view is worked out from the start date and the raw masks.
CloudDailyState StartedOn(const char* start, int claimMask, int missedMask, int claimable)
{
    CloudDailyState daily;
    daily.cycleStartDateUtc = start;
    daily.claimMask = claimMask;
    daily.missedMask = missedMask;
    daily.claimableDayIndex = claimable;
    return daily;
}

// The server's state is used when its claimable index lies within the day list; an index of 9 or
// 12 with 7 days brings in the local view. Without cached state the view is day 0, claimable when
// the profile is ready. A start date that cannot be read also gives day 0 and drops both masks, so
// the 5 and 5 of that case come out as 0 and 0.
TEST(DailyUiState, TheServersStateWhenItFitsTheDaysOtherwiseALocalView)
{
    CloudDailyState fits;
    fits.claimableDayIndex = 2;
    fits.visibleClaimMask = 0b011;
    // A negative mask is expected back as 0, not as its low bits.
    fits.visibleMissedMask = -4;
    fits.canClaimToday = true;
    struct Case
    {
        const char* name;
        int days;
        // Empty means no cached state and is passed on as a null pointer.
        std::optional<CloudDailyState> daily;
        bool ready;
        State expected;
    };
    // In the masks bit 0 is the first day. A start on 2024-03-07 makes today index 3, and with day
    // 0 claimed, days 1 and 2 are missed: 0b110. A start on 2024-03-08 makes today index 2, and a
    // claim mask of 0b101 already holds that bit, so nothing can be claimed. The leap-day start
    // lies 10 days back, which wraps over 7 days to index 3 with clean masks. Where masks overlap
    // the claim wins: missed 0b011 without claimed 0b001 leaves 0b010.
    const Case cases[] = {
        {"no days", 0, fits, true, {0, 0, 0, false}},
        {"no cached state, ready", 7, std::nullopt, true, {0, 0, 0, true}},
        {"no cached state, offline", 7, std::nullopt, false, {0, 0, 0, false}},
        {"the server's state", 7, fits, true, {2, 0b011, 0, true}},
        {"claimable 9 of 7 days: local view", 7, StartedOn("2024-02-29", 0, 0, 9), true, {3, 0, 0, true}},
        {"started 3 days ago, day 0 claimed", 7, StartedOn("2024-03-07", 1, 0, 12), true, {3, 1, 0b110, true}},
        {"unreadable start", 7, StartedOn("10/03/2024", 5, 5, 12), true, {0, 0, 0, true}},
        {"today already claimed", 7, StartedOn("2024-03-08", 0b101, 0, 12), true, {2, 0b101, 0b010, false}},
        {"start in the future counts as today", 7, StartedOn("2024-03-20", 0, 0, 12), true, {0, 0, 0, true}},
        {"missed and claimed overlap", 7, StartedOn("2024-03-08", 0b001, 0b011, 12), true, {2, 0b001, 0b010, true}},
    };
    for (const auto& c : cases)
    {
        const State got = DailyPopupController::ComputeUiState(c.days, c.daily ? &*c.daily : nullptr, c.ready, kToday);
        EXPECT_EQ(got, c.expected) << c.name << ": got (" << got.ClaimableDayIndex << ", " << got.VisibleClaimMask
                                   << ", " << got.VisibleMissedMask << ", " << got.CanClaimToday << ")";
    }
}

class DailyPopupTest : public ::testing::Test
{
  protected:
    // Puts the popup straight under the canvas, without a popup manager, and gives its first load
    // time to finish. Whatever the popup should meet on opening, such as an ads service or a lost
    // connection, has to be set up before this call.
    DailyPopupController& OpenDaily()
    {
        Engine::World::Template* prefab = Engine::World::Templates::Get(StoreModule::DailyPopupTemplate);
        Engine::World::SceneObject& object = Engine::World::Instantiate(*prefab, &world.canvas->Transform(), false);
        auto* daily = object.GetComponent<DailyPopupController>();
        world.Settle(30);
        return *daily;
    }

    // Relies on the position in the list being the day index, which the first popup test checks. A
    // wrong index throws instead of reading past the end.
    static DailyItemView& Day(DailyPopupController& daily, int index)
    {
        return *daily.Bindings().at(static_cast<size_t>(index)).View.Get();
    }

    static bool Claimable(DailyItemView& view) { return view.claimButton->Interactable(); }

    // The popup notes its seen date under the home screen's key, so the key is asked for there.
    static std::string SeenKey() { return HomeScreenController::GetDailyPopupSeenLocalKey(); }

    StoreTestWorld world;
};

TEST_F(DailyPopupTest, ShowsEightDaysWithTodaysDayClaimable)
{
    DailyPopupController& daily = OpenDaily();
    ASSERT_EQ(daily.Bindings().size(), 8u);
    EXPECT_TRUE(daily.IsProfileReady());
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(daily.Bindings()[static_cast<size_t>(i)].DayIndex, i);
        EXPECT_EQ(Claimable(Day(daily, i)), i == 0) << i;
        EXPECT_EQ(Day(daily, i).radialRays->ActiveSelf(), i == 0) << i;
        EXPECT_FALSE(Day(daily, i).doneMarker->ActiveSelf()) << i;
        // The gate for doubling is present on each of the eight days, not just on the claimable
        // one.
        EXPECT_NE(daily.Bindings()[static_cast<size_t>(i)].X2RewardedGate.Get(), nullptr) << i;
    }
}

TEST_F(DailyPopupTest, ASingleClaimPaysOnceMarksTheDayAndTellsTheGame)
{
    DailyPopupController& daily = OpenDaily();
    Day(daily, 0).claimButton->Press();
    world.Settle(30);
    EXPECT_EQ(world.ServerCoins(), 125);
    EXPECT_EQ(PlayerStateCache::GetCoins(), 125);
    EXPECT_TRUE(Day(daily, 0).doneMarker->ActiveSelf());
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(Claimable(Day(daily, i))) << i;
    ASSERT_EQ(world.events.size(), 1u);
    const StorePurchaseUpdate& record = world.events[0];
    // Index 0 is reported as day 1.
    EXPECT_EQ(record.PurchaseId(), "daily_day_1");
    EXPECT_EQ(record.Coins(), 125);
    // The player held 100 coins, so the gain of 25 gives the total of 125.
    EXPECT_EQ(record.CoinsDelta(), 25);
    // Counts are what the player holds after the claim and deltas are what it added. This day pays
    // coins alone, so the counts are listed while the deltas stay empty.
    EXPECT_EQ(*record.ItemCounts(),
              (StorePurchaseUpdate::ItemMap{{"AUTO_SHELF", 1}, {"TIME_EXTEND", 1}, {"TIME_PAUSE", 1}}));
    EXPECT_TRUE(record.ItemDeltas()->empty());
    // Seen today on the device.
    EXPECT_EQ(Engine::Prefs::Preferences::GetString(SeenKey()), Today());
    // A second press the same day sends nothing.
    const int calls = StoreTestWorld::Calls("ClaimDailyReward");
    // Runs the click handler directly, since the button is no longer interactable; the popup
    // itself has to turn the second claim down.
    Day(daily, 0).claimButton->OnClick().Invoke();
    world.Step(10);
    EXPECT_EQ(StoreTestWorld::Calls("ClaimDailyReward"), calls);
}

TEST_F(DailyPopupTest, ARewardedAdOnTodaysDayClaimsItDoubled)
{
    auto ads = std::make_shared<QLX::Playground::Testing::ScriptedAdsService>();
    ads->result = DIVovoziDozo::Services::Ads::AdsShowResult::Completed();
    DIVovoziDozo::ServicesLocator::Register<DIVovoziDozo::Services::Ads::IAdsService>(ads);
    DailyPopupController& daily = OpenDaily();
    // Day 0 is claimed the plain way first, so that the next server day offers index 1.
    Day(daily, 0).claimButton->Press();
    world.Settle(30);
    world.AdvanceDays(1);
    world.Await(daily.RefreshAsync());
    ASSERT_TRUE(Claimable(Day(daily, 1)));
    // Drops the event of the day 0 claim, so that the doubled claim is the one event counted
    // below.
    world.events.clear();
    Day(daily, 1).x2Button->Press();
    world.Settle(60);
    ASSERT_EQ(world.events.size(), 1u);
    EXPECT_EQ(world.events[0].PurchaseId(), "daily_day_2");
    // Day 1 pays one time extend, doubled.
    EXPECT_EQ(*world.events[0].ItemDeltas(), (StorePurchaseUpdate::ItemMap{{"TIME_EXTEND", 2}}));
    // The one already held plus the two from the doubled claim.
    EXPECT_EQ(world.ServerItem("timeExtend"), 3);
    EXPECT_EQ(ads->rewardedPlacements.size(), 1u);
}

TEST_F(DailyPopupTest, APressOnADayThatIsNotClaimableSendsNothing)
{
    DailyPopupController& daily = OpenDaily();
    const int calls = StoreTestWorld::Calls("ClaimDailyReward");
    Day(daily, 3).claimButton->OnClick().Invoke();
    // Goes past the buttons altogether: ClaimAsync has to check the day for itself.
    world.Await(daily.ClaimAsync(5, 2));
    world.Step(5);
    EXPECT_EQ(StoreTestWorld::Calls("ClaimDailyReward"), calls);
    EXPECT_TRUE(world.events.empty());
}

TEST_F(DailyPopupTest, ClosingDuringAClaimDoesNothingAndClosingAfterwardsRecordsSeenOnTheServer)
{
    DailyPopupController& daily = OpenDaily();
    // Not awaited yet, so the claim is still running when the close is requested.
    auto claim = daily.ClaimAsync(0, 1);
    ASSERT_TRUE(daily.IsClaimInProgress());
    daily.RequestClose();
    EXPECT_TRUE(daily.Object().ActiveInHierarchy());
    world.Await(claim);
    // Counted after the claim has ended, so the one extra call below belongs to the close.
    const int marks = StoreTestWorld::Calls("MarkDailyPopupSeen");
    // The template's close button.
    daily.Transform()
        .FindChild("Panel")
        ->FindChild("CloseButton")
        ->Object()
        .GetComponent<Engine::UI::Button>()
        ->Press();
    world.Step(30);
    EXPECT_EQ(StoreTestWorld::Calls("MarkDailyPopupSeen"), marks + 1);
    EXPECT_EQ(world.CallServer("GetPlayerState").Get("daily").Get("lastPopupSeenDateUtc").AsString(), Today());
    EXPECT_EQ(Engine::Prefs::Preferences::GetString(SeenKey()), Today());
}

TEST_F(DailyPopupTest, OfflineTheDaysStayOffAndAClaimIsIgnored)
{
    Engine::Cloud::CloudFaults::SetOffline(true);
    // Starts before the popup opens, so that messages from its first load are counted too.
    Engine::Core::Log::ScopedCapture log;
    DailyPopupController& daily = OpenDaily();
    world.Step(60);
    EXPECT_FALSE(daily.IsProfileReady());
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(Claimable(Day(daily, i))) << i;
    world.Await(daily.ClaimAsync(0, 1));
    EXPECT_EQ(Count(log, "[DAILY_GIFT] Player profile is offline; daily claim disabled."), 1);
    EXPECT_EQ(Count(log, "[DAILY_GIFT] Claim ignored: profile offline."), 1);
    // The switch is static, so it is put back before the test ends.
    Engine::Cloud::CloudFaults::SetOffline(false);
}

// The device clock as a cheating or an unlucky player moves it: the server keeps its own day.
TEST_F(DailyPopupTest, MovingTheDeviceClockNeitherOpensNorLocksADay)
{
    DailyPopupController& daily = OpenDaily();
    Day(daily, 0).claimButton->Press();
    world.Settle(30);
    ASSERT_EQ(world.ServerCoins(), 125);
    // A day forward on the device: the server's day has not moved.
    world.host.Clock().SetUtcNow(Engine::Core::DateTime(2024, 3, 11, 12, 0, 0, 0, Engine::Core::DateTimeKind::Utc));
    world.Await(daily.RefreshAsync());
    EXPECT_FALSE(Claimable(Day(daily, 1)));
    // Asks for the day directly, as the button is off. The count staying at 1 shows that nothing
    // was paid.
    world.Await(daily.ClaimAsync(1, 1));
    EXPECT_EQ(world.ServerItem("timeExtend"), 1);
    // A year forward, then back a year and a bit: once a real day has passed, the next day is there.
    world.host.Clock().SetUtcNow(Engine::Core::DateTime(2025, 3, 11, 12, 0, 0, 0, Engine::Core::DateTimeKind::Utc));
    // Refreshes while the device is a year ahead, so the popup has worked with the wrong date
    // before the clock goes back.
    world.Await(daily.RefreshAsync());
    world.host.Clock().SetUtcNow(Engine::Core::DateTime(2024, 3, 1, 12, 0, 0, 0, Engine::Core::DateTimeKind::Utc));
    // This moves the server's day on by one, and that is what opens index 1.
    world.AdvanceDays(1);
    world.Await(daily.RefreshAsync());
    ASSERT_TRUE(Claimable(Day(daily, 1)));
    Day(daily, 1).claimButton->Press();
    world.Settle(30);
    EXPECT_EQ(world.ServerItem("timeExtend"), 2);
}

} // namespace
} // namespace QLX::Playground::UI::Store::Testing
