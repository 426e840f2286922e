/*
 * Exercises the home screen from its pure level and star calculations up to refreshes, coins,
 * popups and the daily popup that opens by itself. Most tests build the real HUD in a
 * HomeTestWorld through LoadHome, let frames run, and then read labels, sequence counters or
 * captured log lines. FakeRoom stands in for the room with its variant switcher and selector, and
 * has to be installed before the home loads if the home is to find it. The daily tests add a small
 * popup template and a hook that recognises it. Scene links, preferences and the ad input blocker
 * are reached through static calls, so tests that change them in mid-course reset or release them
 * where a later step depends on it.
 */
#include "game/home/HomeScreenController.h"
#include "game/home/HomeScene.h"
#include "tests/game/home/HomeTestWorld.h"

#include "game/ads/AdsBannerAnchor.h"
#include "game/play/GameplayExitPopup.h"
#include "game/shared/StorePurchaseEvents.h"
#include "game/shared/StorePurchaseUpdate.h"
#include "platform/core/Clock.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Template.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/KitPopup.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/UiRect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QLX::Playground::Testing
{
namespace
{

using Engine::World::Inactive;
using Engine::World::SceneObject;

HomeRoomVariant Variant(std::string id, int32_t start, int32_t end, int32_t required = 0)
{
    return HomeRoomVariant{std::move(id), start, end, required};
}

std::string Text(const Engine::World::Ref<Engine::UI::RichTextLabel>& label)
{
    return label.Get() != nullptr ? label->Text() : std::string("<none>");
}

TEST(HomeScreenLevels, AVariantAlwaysYieldsItsRangeFromOne)
{
    struct Case
    {
        int32_t start, end;
        std::vector<int32_t> ids;
    };
    // A start below 1 is raised to 1, so 0 to 7 gives seven levels and -4 to 1 gives only level 1.
    // An end before the start shrinks the range to the start alone: 5 to 3 gives just 5.
    const Case cases[] = {{0, 7, {1, 2, 3, 4, 5, 6, 7}}, {5, 3, {5}}, {-4, 1, {1}}, {8, 10, {8, 9, 10}}};
    for (const Case& c : cases)
        EXPECT_EQ(HomeScreenController::BuildLevelIds(Variant("Env", c.start, c.end)), c.ids) << c.start;
    EXPECT_TRUE(HomeScreenController::BuildLevelIds(std::nullopt).empty());
}

TEST(HomeScreenLevels, TheDoorMarkerTakesTheSwitchersRequirementElseTheVariants)
{
    // There is no HomeTestWorld in this test, so it clears the shared scene links itself before
    // installing its room.
    HomeSceneLinks::ResetForTests();
    FakeRoom room;
    room.Install();
    struct Case
    {
        int32_t perEnvironment, variantRequires, max;
        std::optional<float> marker;
    };
    // 14 from the switcher wins over the variant's 5, while 0 from the switcher falls back to the
    // variant's 7. A requirement of 40 against 21 stars is capped at 1.0, and a maximum of 0 gives
    // no marker, as there is nothing to divide by.
    const Case cases[] = {{14, 5, 21, 14.0f / 21.0f}, {0, 7, 21, 7.0f / 21.0f}, {0, 40, 21, 1.0f}, {3, 0, 0, {}}};
    for (const Case& c : cases)
    {
        room.requiredPerEnvironment = c.perEnvironment;
        const auto marker =
            HomeScreenController::ComputeDoorMarker(Variant("Env_Base", 1, 7, c.variantRequires), c.max);
        ASSERT_EQ(marker.has_value(), c.marker.has_value()) << c.perEnvironment;
        if (marker)
        {
            EXPECT_FLOAT_EQ(*marker, *c.marker);
        }
    }
    EXPECT_FALSE(HomeScreenController::ComputeDoorMarker(std::nullopt, 21).has_value());
    // The links are cleared again before the local fake room goes out of scope.
    HomeSceneLinks::ResetForTests();
}

TEST(HomeScreenLevels, TheManifestCountsDistinctLevelFilesIgnoringCase)
{
    // a.qlx and A.QLX count once, b.qlx and the padded c.Qlx once each, and the blank line and
    // readme.txt not at all, which makes 3. Both line ending styles are mixed on purpose.
    EXPECT_EQ(HomeScreenController::CountManifestLevels("a.qlx\r\nA.QLX\nb.qlx\r\n\r\n readme.txt \n c.Qlx "), 3);
    EXPECT_EQ(HomeScreenController::CountManifestLevels(""), 0);
}

class HomeScreenTest : public testing::Test
{
  protected:
    // Builds the HUD during the scene load and returns its controller, which the callback hands
    // out through a captured local. A configure function runs while the home is switched off, so
    // that switching it on again starts it with the changed fields. No frame is stepped here
    // explicitly; callers do that when they need a finished refresh.
    HomeScreenController* LoadHome(const std::function<void(HomeScreenController&)>& configure = {})
    {
        HomeScreenController* home = nullptr;
        world.LoadScene("Main",
                        [&home, &configure]
                        {
                            home = HomeScene::BuildHud().home;
                            home->enableEnvironmentGateLogs = false;
                            if (configure)
                            {
                                home->Object().SetActive(false);
                                configure(*home);
                                home->Object().SetActive(true);
                            }
                        });
        return home;
    }

    // Eight frames are what these tests allow a refresh to run to its end.
    void RunRefresh() { world.Step(8); }

    HomeTestWorld world;
    FakeRoom room;
};

TEST_F(HomeScreenTest, TheSnapshotShowsTheLargerStarsAndTheRefreshStoresTheSum)
{
    // These add up to 3 + 3 + 2 = 8 stars, which only the refresh finds; the snapshot still
    // reports fromLevels=0.
    world.GiveStars({{1, 3}, {2, 3}, {3, 2}});
    room.Install();
    room.Apply(Variant("Env_Base", 0, 7, 14));
    Runtime::LevelProgressData local = Runtime::LevelProgressStore::LoadLocalOnly();
    // The stored 10 is deliberately higher than the real sum of 8, so the snapshot and the refresh
    // show different numbers and the refresh has something to correct.
    local.SetEnvironmentStars("Env_Base", 10);
    // A name of blanks only must come out as the fallback "Player".
    local.displayName = "  ";
    HomeTestWorld::SaveLocal(local);
    PlayerStateCache::ResetForTests();

    Engine::Core::Log::ScopedCapture log;
    HomeScreenController* home = LoadHome();
    ASSERT_NE(home, nullptr);
    // Before any frame of the refresh: the device's copy, the stored 10 beating the 0 the device knows of.
    EXPECT_TRUE(log.Contains("LocalSnapshot#1 ready"));
    // The variant's range 0 to 7 yields levels 1 to 7, so the maximum is 7 * 3 = 21.
    EXPECT_TRUE(log.Contains("starsOwned=10 starsMax=21 fromLevels=0 fromEnvCache=10"));
    RunRefresh();
    EXPECT_EQ(Text(home->starsOwnedLabel), "8");
    EXPECT_EQ(Text(home->totalStarsLabel), "21");
    EXPECT_EQ(Text(home->totalStarsGlobalLabel), "8");
    EXPECT_EQ(Text(home->playerNameLabel), "Player");
    EXPECT_EQ(Text(home->adsStatusLabel), "Ads active");
    // The bar is filled through its right anchor: 8 of 21 stars put it at about 0.381.
    EXPECT_NEAR(home->starsFillAnchor->AnchorMax().x, 8.0f / 21.0f, 1e-5f);
    ASSERT_TRUE(home->unlockDoorMarker->Object().ActiveSelf());
    // Both anchors sit at the same fraction, 14 / 21 or about 0.667, so the marker is a point on
    // the bar and not a stretch of it.
    EXPECT_NEAR(home->unlockDoorMarker->AnchorMin().x, 14.0f / 21.0f, 1e-5f);
    EXPECT_NEAR(home->unlockDoorMarker->AnchorMax().x, 14.0f / 21.0f, 1e-5f);
    EXPECT_EQ(Runtime::LevelProgressStore::LoadLocalOnly().GetEnvironmentStars("Env_Base"), 8);
    EXPECT_TRUE(log.Contains("saving environmentStars -> 8."));
    EXPECT_TRUE(log.Contains("saveTask status=completed error='none'."));

    // A second refresh finds both counts agreeing and saves nothing.
    log.Clear();
    home->RequestRefresh();
    RunRefresh();
    EXPECT_TRUE(log.Contains("storedEnvStars=8 computedEnvStars=8."));
    EXPECT_FALSE(log.Contains("saving environmentStars"));
}

// No room is installed, so there is no variant to give a range. The owned stars are then the
// global 3 + 1 = 4, the maximum is three per level in the manifest, and the door marker is hidden
// for want of a requirement.
TEST_F(HomeScreenTest, WithoutASwitcherTheBarShowsGlobalStarsAgainstAllShippedLevels)
{
    world.GiveStars({{1, 3}, {2, 1}});
    Engine::Core::Log::ScopedCapture log;
    HomeScreenController* home = LoadHome();
    RunRefresh();
    EXPECT_TRUE(log.Contains("BindVariantSwitcher failed. switcher not found."));
    EXPECT_TRUE(log.Contains("LocalSnapshot#1 empty reason=variant_switcher_missing"));
    EXPECT_TRUE(log.Contains("ResolveActiveVariant source=switcher_missing"));
    ASSERT_GT(home->LastCountedLevels(), 0) << "the shipped manifest lists the levels";
    EXPECT_EQ(Text(home->totalStarsLabel), std::to_string(3 * home->LastCountedLevels()));
    EXPECT_EQ(Text(home->starsOwnedLabel), "4");
    EXPECT_FALSE(home->unlockDoorMarker->Object().ActiveSelf());
}

TEST_F(HomeScreenTest, ASwitcherWithoutAVariantTimesOutAfterThirtyFrames)
{
    // The switcher exists but no variant is applied to it, which is what sends the home into its
    // wait.
    room.Install();
    Engine::Core::Log::ScopedCapture log;
    LoadHome();
    // Forty frames reach well past the wait limit; the message at its end reports 29 waited
    // frames.
    world.Step(40);
    EXPECT_TRUE(log.Contains("ResolveActiveVariant source=timeout_no_variant waitedFrames=29"));
    EXPECT_TRUE(log.Contains("reason=active_variant_unresolved"));
}

TEST_F(HomeScreenTest, AnAppliedVariantRedrawsAndRefreshesAndDisabledHomesIgnoreRefreshes)
{
    room.Install();
    room.Apply(Variant("Env_Base", 1, 7));
    HomeScreenController* home = LoadHome();
    RunRefresh();
    const int32_t before = home->RefreshSequence();
    room.Apply(Variant("Env_Flower", 8, 14));
    // Applying a variant starts the refresh and redraws the local snapshot within the call itself,
    // since no frame has run yet. The load made snapshot 1, so this one is number 2.
    EXPECT_EQ(home->RefreshSequence(), before + 1);
    EXPECT_EQ(home->LocalSnapshotSequence(), 2);
    // The refresh started by the variant must be over before the home is switched off, so the last
    // two checks speak only of the ignored request.
    RunRefresh();
    home->Object().SetActive(false);
    home->RequestRefresh();
    EXPECT_EQ(home->RefreshSequence(), before + 1);
    EXPECT_FALSE(home->IsRefreshRunning());
}

TEST_F(HomeScreenTest, ThePaintedRoomStepsAsideWhereTheRoomStands)
{
    for (bool roomInScene : {false, true})
    {
        // Each pass starts with cleared links, so the first one really runs without a room.
        HomeSceneLinks::ResetForTests();
        if (roomInScene)
            room.Install();
        SceneObject* backdrop = nullptr;
        world.LoadScene(roomInScene ? "Main" : "main", [&backdrop] { backdrop = &HomeScene::BuildBackdrop(); });
        ASSERT_NE(backdrop, nullptr);
        EXPECT_EQ(backdrop->ActiveSelf(), !roomInScene);
    }
}

TEST_F(HomeScreenTest, TheBuiltHomeHasEveryPieceAndTouchTargetsOfAtLeast120Pixels)
{
    HomeScreenController* home = LoadHome();
    for (const auto* label : {home->playerNameLabel.Get(), home->coinsLabel.Get(), home->totalStarsGlobalLabel.Get(),
                              home->totalStarsLabel.Get(), home->starsOwnedLabel.Get(), home->adsStatusLabel.Get()})
        EXPECT_NE(label, nullptr);
    EXPECT_NE(home->starsFillAnchor.Get(), nullptr);
    EXPECT_NE(home->unlockDoorMarker.Get(), nullptr);
    EXPECT_NE(home->avatarImage.Get(), nullptr);
    EXPECT_NE(home->coinsStepPrimaryVfx.Get(), nullptr) << "found under CoinsCounterVFX";
    EXPECT_NE(home->coinsStepSecondaryVfx.Get(), nullptr);
    // Inactive buttons are included, since a button hidden now can be shown later and needs the
    // same touch size.
    std::vector<Engine::UI::Button*> buttons = home->Object().GetAllInChildren<Engine::UI::Button>(Inactive::Include);
    home->OpenOptions();
    // The popup opens through the manager and is looked up two frames after the request.
    world.Step(2);
    ASSERT_NE(world.Popups().CurrentPopup(), nullptr);
    for (auto* button : world.Popups().CurrentPopup()->Object().GetAllInChildren<Engine::UI::Button>(Inactive::Include))
        buttons.push_back(button);
    // The minimum count keeps the size loop from passing merely because few buttons were found.
    EXPECT_GE(buttons.size(), 14u);
    for (auto* button : buttons)
    {
        const auto* rect = dynamic_cast<Engine::UI::UiRect*>(&button->Object().Transform());
        ASSERT_NE(rect, nullptr);
        EXPECT_GE(rect->SizeOffset().x, 120.0f) << button->Object().Name();
        EXPECT_GE(rect->SizeOffset().y, 120.0f) << button->Object().Name();
    }
}

TEST_F(HomeScreenTest, TheMainBannerHasItsStripAlongTheBottomBelowEveryButton)
{
    HomeScreenController* home = LoadHome();
    auto anchors = home->Object().GetAllInChildren<AdsBannerAnchor>(Inactive::Include);
    ASSERT_EQ(anchors.size(), 1u);
    AdsBannerAnchor& banner = *anchors.front();
    EXPECT_EQ(banner.ResolvePosition(), AdsBannerAnchor::AdsBannerPosition::Bottom);
    EXPECT_EQ(banner.ResolvePlacementName().value_or(""), "main_banner");
    const auto* strip = dynamic_cast<Engine::UI::UiRect*>(&banner.Object().Transform());
    ASSERT_NE(strip, nullptr);
    // The strip lies along the bottom edge, so its height is also the level the buttons have to
    // stay above.
    const float top = strip->SizeOffset().y;
    // The buttons hung from the bottom edge all stand above the strip, so the banner never covers one.
    int checked = 0;
    for (auto* button : home->Object().GetAllInChildren<Engine::UI::Button>(Inactive::Include))
    {
        const auto* rect = dynamic_cast<Engine::UI::UiRect*>(&button->Object().Transform());
        ASSERT_NE(rect, nullptr);
        // Only buttons with both vertical anchors at 0 have an offset measured from the bottom
        // edge; for the others the sum below would mean something else.
        if (rect->AnchorMin().y != 0.0f || rect->AnchorMax().y != 0.0f)
            continue;
        ++checked;
        // The lower edge is the pivot's height less the part of the button below the pivot. With
        // an offset of 200, a height of 120 and a pivot of 0.5 it would be 200 - 60 = 140.
        EXPECT_GE(rect->AnchorOffset().y - rect->SizeOffset().y * rect->Pivot().y, top) << button->Object().Name();
    }
    // Guards against the loop having skipped nearly every button.
    EXPECT_GE(checked, 5);
}

TEST_F(HomeScreenTest, CoinsCountUpInStepsAndDropAtOnce)
{
    HomeScreenController* home = LoadHome();
    RunRefresh();
    // Without animation the value is set at once, which gives the count a known starting point.
    home->ApplyCoinsValue(100, false);
    ASSERT_EQ(Text(home->coinsLabel), "100");
    std::vector<std::string> shown;
    home->ApplyCoinsValue(123, true);
    // The first step shows inside the call, so it's recorded before any frame runs.
    shown.push_back(Text(home->coinsLabel));
    // The limit of 40 rounds ends the loop even if the count-up never reports that it is done.
    for (int i = 0; i < 40 && home->IsCoinCountUpRunning(); ++i)
    {
        world.host.Step(1, 0.03);
        // Several frames can pass between two steps, so only a changed text is added to the list.
        if (shown.back() != Text(home->coinsLabel))
            shown.push_back(Text(home->coinsLabel));
    }
    // From 100 the count goes up by 5, and the last step is cut from 125 to the target of 123.
    EXPECT_EQ(shown, (std::vector<std::string>{"105", "110", "115", "120", "123"}));
    // A lower value is never counted down, even when animation is asked for, and it leaves no
    // count-up running.
    home->ApplyCoinsValue(40, true);
    EXPECT_EQ(Text(home->coinsLabel), "40");
    EXPECT_FALSE(home->IsCoinCountUpRunning());

    // One coin a step and one step a frame.
    home->coinsStepAmount = 0;
    home->coinsStepDelaySeconds = 0.0f;
    home->ApplyCoinsValue(43, true);
    EXPECT_EQ(Text(home->coinsLabel), "41");
    world.Step(1);
    EXPECT_EQ(Text(home->coinsLabel), "42");
    world.Step(1);
    EXPECT_EQ(Text(home->coinsLabel), "43");
}

TEST_F(HomeScreenTest, PurchasesCountTheCoinsUpOrShowTheCachedOnesAndRemovingAdsRefreshes)
{
    HomeScreenController* home = LoadHome();
    RunRefresh();
    // Without a delay each frame brings a step, so the frame counts below are enough.
    home->coinsStepDelaySeconds = 0.0f;
    home->ApplyCoinsValue(100, false);
    using UI::Store::StorePurchaseUpdate;
    // Raises a purchase with empty item maps. The tests pass -1 as coins for an update that
    // carries no balance.
    auto raise = [](const std::string& id, int32_t coins, int32_t delta)
    {
        UI::Store::StorePurchaseEvents::Raise(
            StorePurchaseUpdate(id, coins, delta, StorePurchaseUpdate::ItemMap{}, StorePurchaseUpdate::ItemMap{}));
    };
    // The negative delta doesn't matter here: the carried balance of 120 is above the shown 100,
    // and that comparison decides.
    raise("BUY_EXTENDER_TIME", 120, -10);
    EXPECT_EQ(Text(home->coinsLabel), "105") << "a carried balance above the shown one counts up";
    // After 105 three more steps, 110, 115 and 120, are due, so five frames leave some to spare.
    world.Step(5);
    EXPECT_EQ(Text(home->coinsLabel), "120");

    // Read before the event, because the label must show exactly this value and not the old 120
    // less 50.
    const int32_t cached = PlayerStateCache::GetCoins();
    raise("BUY_TIME_PAUSE", -1, -50);
    EXPECT_EQ(Text(home->coinsLabel), std::to_string(cached)) << "a spend shows the cache's coins at once";
    EXPECT_FALSE(home->IsCoinCountUpRunning());

    const std::string before = Text(home->coinsLabel);
    // With neither a balance nor a change in coins, the label has to stay as it is.
    raise("BUY_AUTO_SHELF", -1, 0);
    EXPECT_EQ(Text(home->coinsLabel), before);

    const int32_t refreshes = home->RefreshSequence();
    raise("remove_ads", -1, 0);
    EXPECT_EQ(home->RefreshSequence(), refreshes + 1);
}

TEST_F(HomeScreenTest, ThePlayButtonShrinksAwayAndComesBackOnlyForCancel)
{
    HomeScreenController* home = LoadHome();
    RunRefresh();
    Engine::UI::Button* play = home->playButton.Get();
    ASSERT_NE(play, nullptr);
    home->NotifyPreLevelPopupOpened();
    world.Step(3);
    EXPECT_GT(play->Object().Transform().LocalScale().x, 1.0f) << "the first phase grows a little";
    // 0.3 seconds carry the animation past its end, where the button is both inactive and no
    // longer interactable.
    world.host.Advance(0.3);
    EXPECT_FALSE(play->Object().ActiveSelf());
    EXPECT_FALSE(play->Interactable());

    // After Confirm the player goes on to the level, so the button must stay hidden however long
    // one waits.
    home->NotifyPreLevelPopupClosed(DIVovoziDozo::UI::UIPopupResult::Confirm);
    world.host.Advance(0.3);
    EXPECT_FALSE(play->Object().ActiveSelf());

    home->NotifyPreLevelPopupClosed(DIVovoziDozo::UI::UIPopupResult::Cancel);
    // The button is active again at once but at scale 0, so the growing animation starts from
    // nothing.
    EXPECT_TRUE(play->Object().ActiveSelf());
    EXPECT_FLOAT_EQ(play->Object().Transform().LocalScale().x, 0.0f);
    world.host.Advance(0.3);
    EXPECT_FLOAT_EQ(play->Object().Transform().LocalScale().x, 1.0f);
    EXPECT_TRUE(play->Interactable());
}

TEST_F(HomeScreenTest, PlayIsIgnoredBehindAPopupOrAnAdAndWarnsWithoutASelector)
{
    room.selector = true;
    room.Install(false);
    HomeScreenController* home = LoadHome();
    RunRefresh();
    home->RequestPlay();
    // One accepted press is the baseline; the refused requests further down must leave the count
    // at 1.
    EXPECT_EQ(room.playPresses, 1);

    // While the blocker is held, both Play and the options are ignored. It has to be released
    // before the next part, which needs the options to open.
    AdsVantorInputBlocker::Acquire();
    home->RequestPlay();
    home->OpenOptions();
    EXPECT_EQ(room.playPresses, 1);
    EXPECT_FALSE(world.Popups().HasOpenPopup());
    AdsVantorInputBlocker::Release();

    home->OpenOptions();
    world.Step(2);
    ASSERT_TRUE(world.Popups().HasOpenPopup());
    // Now the open options popup is the only thing in the way, as the blocker has been released.
    home->RequestPlay();
    EXPECT_EQ(room.playPresses, 1);
    // The store queues behind the options instead of being refused; without a template it warns.
    Engine::Core::Log::ScopedCapture log;
    home->OpenStore();
    EXPECT_TRUE(log.Contains("[HomeScreenController] Store popup prefab not assigned."));

    // The options are closed first, since with a popup open the request would be dropped before
    // the missing selector is noticed.
    room.selector = false;
    world.Popups().CurrentPopup()->Complete(DIVovoziDozo::UI::UIPopupResult::Cancel);
    world.Step(2);
    home->RequestPlay();
    EXPECT_TRUE(log.Contains("[HomeScreenController] RoomLevelSelector not found. Cannot start play."));
}

TEST_F(HomeScreenTest, TheQuitPopupOpensOnceAndItsConfirmQuits)
{
    int quits = 0;
    // The real quit is replaced by a counter that refers to the local variable, hence the reset at
    // the end of the test.
    GameplayExitPopup::SetApplicationQuit([&quits]() { ++quits; });
    HomeScreenController* home = LoadHome();
    RunRefresh();
    home->quitButton->OnClick().Invoke();
    world.Step(2);
    SceneObject* popup = home->ActiveQuitPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(world.Popups().HasOpenPopup()) << "the modal scope holds the popup manager";
    // A second press while the popup is open must neither replace it nor create another.
    home->quitButton->OnClick().Invoke();
    EXPECT_EQ(home->ActiveQuitPopup(), popup);
    EXPECT_EQ(Engine::World::FindAll<GameplayExitPopup>(Inactive::Include).size(), 1u);
    auto* confirm = popup->FindDescendant("Button - Quit");
    ASSERT_NE(confirm, nullptr);
    confirm->GetComponent<Engine::UI::Button>()->OnClick().Invoke();
    // The quit isn't expected within the click itself; thirty frames give the popup time to carry
    // it out.
    world.Step(30);
    EXPECT_EQ(quits, 1);
    GameplayExitPopup::SetApplicationQuit({});
}

TEST_F(HomeScreenTest, OnIosTheQuitButtonIsHidden)
{
    // The platform must be set before the home is built, as the button's visibility is checked
    // without stepping a frame.
    Engine::App::App::SetPlatformOverride(Engine::App::AppPlatform::iOS);
    HomeScreenController* home = LoadHome();
    EXPECT_FALSE(home->quitButton->Object().ActiveSelf());
}

// ---- the daily popup opening by itself ----

constexpr const char* kDailyTemplate = "TestDailyPopup";

// The smallest popup the daily tests need. The child's name matters: both the fixture's hook and
// OpenDailyPopups find the popup by it.
void BuildDailyTemplate(SceneObject& root)
{
    Engine::UI::UiRect::Ensure(root).StretchToFill();
    root.AddComponent<Engine::UI::KitPopup>();
    SceneObject::Create("DailyPopupController", root);
}

class HomeDailyTest : public HomeScreenTest
{
  protected:
    void SetUp() override
    {
        // The registration outlasts a single test, so the second and later tests find the template
        // already there.
        if (!Engine::World::Templates::IsRegistered(kDailyTemplate))
            Engine::World::Templates::Register(kDailyTemplate, &BuildDailyTemplate);
        // The home asks this hook whether a template is a daily popup; here the named child
        // decides.
        HomeSceneLinks::StoreHooks().holdsDailyPopupController = [](const SceneObject& root)
        { return root.FindDescendant("DailyPopupController") != nullptr; };
    }

    // The template and delay are set while the home is off, so its first run after being switched
    // on already uses them.
    HomeScreenController* LoadDailyHome(float delay = 0.15f)
    {
        return LoadHome(
            [delay](HomeScreenController& h)
            {
                h.dailyPopupPrefab = Engine::World::TemplateRef(kDailyTemplate);
                h.dailyPopupOpenDelaySeconds = delay;
            });
    }

    // Counts active popups only and tells them by their child, so an open options popup isn't
    // taken for a daily one.
    static size_t OpenDailyPopups()
    {
        size_t count = 0;
        for (auto* kit : Engine::World::FindAll<Engine::UI::KitPopup>(Inactive::Exclude))
            if (kit->Object().FindDescendant("DailyPopupController") != nullptr)
                ++count;
        return count;
    }

    // The day is taken in UTC and written with padded month and day, the form the local record is
    // compared in.
    static std::string Today() { return Engine::Core::Clock::UtcNow().ToString("yyyy-MM-dd"); }
    static std::string Yesterday() { return Engine::Core::Clock::UtcNow().AddDays(-1).ToString("yyyy-MM-dd"); }
};

TEST_F(HomeDailyTest, TheLocalRecordOfTodayKeepsItClosedAndYesterdaysOrAMalformedOneDoesNot)
{
    struct Case
    {
        std::function<std::string()> local;
        size_t open;
    };
    // Only a record equal to today's text keeps the popup closed. An unpadded date or a trailing
    // space doesn't match, so the popup opens as if nothing had been noted.
    const Case cases[] = {
        {[] { return std::string(); }, 1}, {&Yesterday, 1}, {&Today, 0}, {[] { return std::string("2024-3-10"); }, 1},
        {[] { return Today() + " "; }, 1},
    };
    for (const Case& c : cases)
    {
        const std::string key = HomeScreenController::GetDailyPopupSeenLocalKey();
        EXPECT_EQ(key, "QLX.DailyPopupSeenUtc." + Engine::Cloud::Auth::PlayerId());
        // The previous pass may have left a record under the same key, which would decide this
        // case instead of its own value.
        Engine::Prefs::Preferences::DeleteKey(key);
        if (const std::string value = c.local(); !value.empty())
            Engine::Prefs::Preferences::SetString(key, value);
        LoadDailyHome();
        RunRefresh();
        // This is longer than the default opening delay of 0.15 seconds.
        world.host.Advance(0.3);
        EXPECT_EQ(OpenDailyPopups(), c.open) << c.local();
        // Popups of this pass are removed, inactive ones too, so that the next pass counts only
        // its own.
        for (auto* kit : Engine::World::FindAll<Engine::UI::KitPopup>(Inactive::Include))
            if (kit->Object().FindDescendant("DailyPopupController") != nullptr)
                Engine::World::Destroy(kit->Object());
        world.Step(2);
    }
}

TEST_F(HomeDailyTest, TheServerRecordOfTodayKeepsItClosed)
{
    // The server notes the popup as seen today.
    auto seen = world.Await(CloudCodeApi::MarkDailyPopupSeenAsync());
    ASSERT_TRUE(seen.has_value());
    Engine::Core::Log::ScopedCapture log;
    LoadDailyHome();
    RunRefresh();
    world.host.Advance(0.3);
    EXPECT_EQ(OpenDailyPopups(), 0u);
    EXPECT_TRUE(log.Contains("Daily auto-open skipped: popup already seen today."));
    // With no local record, the skip can only have come from the server's answer.
    EXPECT_FALSE(HomeScreenController::WasDailyPopupSeenTodayLocal()) << "the routine itself records nothing";
}

TEST_F(HomeDailyTest, AnOpenPopupMakesItWaitAndAnAdLongerThanTheRetryTimeEndsIt)
{
    HomeScreenController* home = LoadDailyHome(0.0f);
    // The home is off while the options open, so the daily popup can't get in first. Switching it
    // on starts the refresh with a popup already in the way.
    home->Object().SetActive(false);
    home->OpenOptions();
    world.Step(2);
    ASSERT_TRUE(world.Popups().HasOpenPopup());
    home->Object().SetActive(true);
    RunRefresh();
    world.host.Advance(1.0);
    EXPECT_EQ(OpenDailyPopups(), 0u);
    // Closing the options lets the waiting routine go on; with no delay set, three frames are
    // enough.
    world.Popups().CurrentPopup()->Complete(DIVovoziDozo::UI::UIPopupResult::Cancel);
    world.Step(3);
    EXPECT_EQ(OpenDailyPopups(), 1u);

    Engine::Core::Log::ScopedCapture log;
    for (auto* kit : Engine::World::FindAll<Engine::UI::KitPopup>(Inactive::Include))
        if (kit->Object().FindDescendant("DailyPopupController") != nullptr)
            Engine::World::Destroy(kit->Object());
    world.Step(2);
    AdsVantorInputBlocker::Acquire();
    // The daily popup can be due again because opening it earlier recorded nothing, so this
    // refresh starts a new attempt behind the ad.
    home->RequestRefresh();
    RunRefresh();
    // Waiting for 8.5 seconds passes the retry limit, after which the attempt is given up and
    // logged.
    world.host.Advance(8.5);
    EXPECT_EQ(OpenDailyPopups(), 0u);
    EXPECT_TRUE(log.Contains("Daily auto-open timeout reached."));
    AdsVantorInputBlocker::Release();
}

TEST_F(HomeDailyTest, OfflineOrSwitchedOffNothingOpens)
{
    HomeScreenController* home =
        LoadHome([](HomeScreenController& h) { h.dailyPopupPrefab = Engine::World::TemplateRef(kDailyTemplate); });
    (void)home;
    world.Step(2);
    // Signed out: the cache refresh answers offline.
    Engine::Cloud::Auth::SignOut(false);
    Engine::Core::Log::ScopedCapture log;
    home->RequestRefresh();
    RunRefresh();
    world.host.Advance(0.5);
    EXPECT_TRUE(log.Contains("daily auto-open skipped: cloud refresh not online."));
    EXPECT_EQ(OpenDailyPopups(), 0u);
    // Without a player id the key ends in "anonymous", so signed-out records stay apart from those
    // of a player.
    EXPECT_EQ(HomeScreenController::GetDailyPopupSeenLocalKey(), "QLX.DailyPopupSeenUtc.anonymous");

    home->autoOpenDailyPopupOnHomeEnter = false;
    // Cleared so that the message found below comes from the refresh after the switch was turned
    // off.
    log.Clear();
    home->RequestRefresh();
    RunRefresh();
    EXPECT_TRUE(log.Contains("daily auto-open disabled."));
}

TEST_F(HomeDailyTest, MarkAndClearWriteTheDevicesRecord)
{
    EXPECT_FALSE(HomeScreenController::WasDailyPopupSeenTodayLocal());
    HomeScreenController::MarkDailyPopupSeenTodayLocal();
    EXPECT_EQ(Engine::Prefs::Preferences::GetString(HomeScreenController::GetDailyPopupSeenLocalKey()), Today());
    EXPECT_TRUE(HomeScreenController::WasDailyPopupSeenTodayLocal());
    // Clearing removes the key altogether instead of storing a blank value.
    HomeScreenController::ClearDailyPopupSeenLocal();
    EXPECT_FALSE(Engine::Prefs::Preferences::HasKey(HomeScreenController::GetDailyPopupSeenLocalKey()));
}

TEST_F(HomeDailyTest, ATemplateWithoutTheDailyControllerIsRefused)
{
    // Replaces the hook from SetUp. The template still has the named child, so the refusal shows
    // that the home goes by the hook's answer.
    HomeSceneLinks::StoreHooks().holdsDailyPopupController = [](const SceneObject&) { return false; };
    Engine::Core::Log::ScopedCapture log;
    LoadDailyHome(0.0f);
    RunRefresh();
    world.Step(2);
    EXPECT_EQ(OpenDailyPopups(), 0u);
    EXPECT_TRUE(log.Contains("[HomeScreenController] dailyPopupPrefab does not contain DailyPopupController."));
}

} // namespace
} // namespace QLX::Playground::Testing
