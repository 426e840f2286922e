/*
 * Exercises the room level selector headlessly: which shelf is unlocked and selected, how a play
 * press loads a level, and how floor taps pay coins. A test seeds stars or settings, builds a room
 * through the fixture, steps the host so that pending work can run, then reads the result from the
 * selector, its shelves and door, or the static stores. Those stores and the player state cache
 * outlive a built room, so tests that loop over cases and depend on them reset them before each
 * case. UI checks need AddUiRoot and a registered popup template before play is pressed.
 */
#include "RoomsFixture.h"

#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "framework/ui/UIScreenNavigator.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/RuntimeLevelConfigStore.h"
#include "game/rooms/PreLevelSummaryView.h"

#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/io/Paths.h"
#include "platform/math/Random.h"
#include "platform/render/Camera.h"

namespace QLX::Playground::Testing
{
namespace
{

using Engine::World::SceneObject;

// Turns a list of stars into a map keyed by level id, counting from 1: {3, 1} becomes level 1 with
// 3 stars and level 2 with 1. An empty list gives an empty map, that is, no stars held at all.
std::map<int32_t, int32_t> Stars(std::vector<int32_t> perLevel)
{
    std::map<int32_t, int32_t> out;
    for (size_t i = 0; i < perLevel.size(); ++i)
        out[1 + static_cast<int32_t>(i)] = perLevel[i];
    return out;
}

// Finds the first shelf carrying the level id, searching switched-off objects too, and returns
// null when there is none. Callers here dereference the result directly, so ask for ids the built
// room really has.
ShelfLevelNode* Shelf(RoomVariantId& variant, int32_t levelId)
{
    for (auto* node : variant.Object().GetAllInChildren<ShelfLevelNode>(Engine::World::Inactive::Include))
        if (node->LevelId() == levelId)
            return node;
    return nullptr;
}

// A UI root with its popup manager, as the boot scene leaves it behind, and the summary template.
void AddUiRoot()
{
    SceneObject& ui = SceneObject::Create("UICoreRoot");
    // The object stays inactive until the root has its navigator and popup manager, so it first
    // becomes active with both in place.
    ui.SetActive(false);
    auto* root = ui.AddComponent<DIVovoziDozo::UI::UICoreRoot>();
    root->_dontDestroyOnLoad = false;
    root->_screenNavigator = ui.AddComponent<DIVovoziDozo::UI::UIScreenNavigator>();
    root->_popupManager = ui.AddComponent<DIVovoziDozo::UI::UIPopupManager>();
    ui.SetActive(true);
    // The name must match the TemplateRef that the play tests give to preLevelPopupTemplate, or
    // the selector would be pointed at another template.
    Engine::World::Templates::Register("TestPreLevelPopup",
                                       [](SceneObject& root) { root.AddComponent<PreLevelSummaryView>(); });
}

TEST_F(RoomsTest, ALevelIsUnlockedAtTheRoomStartOrAfterACompletedPredecessor)
{
    struct Case
    {
        int32_t room;
        std::map<int32_t, int32_t> stars;
        int32_t level;
        bool unlocked;
    };
    // Room 0 starts at level 1 and room 1 at level 8, and those starts are open without stars.
    // Elsewhere one star on the level before is enough, while a stored entry of zero stars is not.
    // Levels outside the room stay locked whatever the stars: level 8 in room 0 despite 3 stars on
    // level 7, level 1 in room 1 despite its own 3 stars, and level 0.
    const std::vector<Case> cases = {
        {0, {}, 1, true},        {0, {{2, 1}}, 3, true},  {0, {{2, 3}}, 3, true}, {0, {{2, 0}}, 3, false},
        {0, {}, 2, false},       {0, {{7, 3}}, 8, false}, {1, {}, 8, true},       {1, {{8, 2}}, 9, true},
        {1, {{1, 3}}, 1, false}, {0, {}, 0, false},
    };
    BuildRoom({{"Env_Base", 1, 7}});
    for (const auto& c : cases)
    {
        // The room is built once and reused, so stars from the previous case have to be cleared
        // before the next ones are seeded.
        Engine::Prefs::Preferences::ResetForTests();
        PlayerStateCache::ResetForTests();
        SeedStars(c.stars);
        selector->SetRoomContext(c.room, c.room + 1);
        host.Step(3);
        EXPECT_EQ(selector->IsUnlocked(c.level), c.unlocked) << "room " << c.room << " level " << c.level;
    }
}

TEST_F(RoomsTest, TheFirstUnfinishedShelfIsSelectedAndAFinishedRoomOpensTheDoor)
{
    struct Case
    {
        std::vector<int32_t> stars;
        int32_t selected;
        bool doorOpen;
    };
    // A level with one star counts as finished, so {3, 1, 0, ...} selects level 3. In the third
    // case the gap at level 4 is selected and keeps the door shut, although the other six levels
    // hold 18 stars between them. With no gap left the selection falls back to level 1 and the
    // door opens.
    const std::vector<Case> cases = {
        {{3, 1, 0, 0, 0, 0, 0}, 3, false},
        {{3, 3, 3, 3, 3, 3, 3}, 1, true},
        {{3, 3, 3, 0, 3, 3, 3}, 4, false},
        {{}, 1, false},
    };
    for (const auto& c : cases)
    {
        Engine::Prefs::Preferences::ResetForTests();
        PlayerStateCache::ResetForTests();
        SeedStars(Stars(c.stars));
        // One room only: the switcher never moves on, whatever the stars.
        BuildRoom({{"Env_Base", 1, 7}});
        host.Step(3);
        ASSERT_NE(selector->CurrentSelection(), nullptr);
        EXPECT_EQ(selector->CurrentSelection()->LevelId(), c.selected);
        EXPECT_EQ(door->IsUnlocked(), c.doorOpen);
        // The automatic choice is also written into the selector's progress, not just shown on the
        // shelf.
        EXPECT_EQ(selector->Progress().lastSelectedLevelId, c.selected);
        for (int32_t id = 1; id <= 7; ++id)
        {
            // The shelves must agree with the selector: the chosen one alone is selected, and each
            // shows the lock state the selector computes for its id.
            ShelfLevelNode* node = Shelf(*Variant("Env_Base"), id);
            EXPECT_EQ(node->IsSelected(), id == c.selected) << id;
            EXPECT_EQ(node->IsUnlocked(), selector->IsUnlocked(id)) << id;
        }
    }
}

TEST_F(RoomsTest, RoomStarsComeFromThePlayerStateCacheAfterTheRefresh)
{
    // Stored locally only: the server holds no stars for the room, so after the refresh none are shown.
    Runtime::LevelProgressData local;
    local.SetStars(1, 3);
    local.SetStars(2, 2);
    Runtime::LevelProgressStore::SaveAsync(local);
    BuildRoom({{"Env_Base", 1, 7}});
    host.Step(5);
    EXPECT_EQ(selector->Progress().GetStars(1), 0);
    // Level 1 ends with no stars after the refresh, so level 2 is locked even though the local
    // copy had 3 stars for level 1.
    EXPECT_FALSE(selector->IsUnlocked(2));
    EXPECT_EQ(selector->CurrentSelection()->LevelId(), 1);
}

TEST_F(RoomsTest, LevelFileNamesAreTheShelfsOwnUnlessBlankOrLegacy)
{
    BuildRoom({{"Env_Base", 1, 7}});
    // The scene number differs from the room's first scene so that the expected names prove it is
    // read from sceneId.
    selector->sceneId = 2;
    struct Case
    {
        std::string authored;
        std::string expected;
    };
    // A generated name pads the scene and level numbers to three digits: 2 and 9 give
    // SCENA_002_LEVEL_009. Legacy names are recognised after trimming and in either case, and
    // their own number is ignored, so level_12 on shelf 9 still resolves to level 9. Other names
    // are kept, gaining .qlx unless they already end in it in some letter case.
    const std::vector<Case> cases = {
        {"", "SCENA_002_LEVEL_009.qlx"},
        {"   ", "SCENA_002_LEVEL_009.qlx"},
        {" LEVEL_9 ", "SCENA_002_LEVEL_009.qlx"},
        {"level_12", "SCENA_002_LEVEL_009.qlx"},
        {"custom", "custom.qlx"},
        {"Custom.QLX", "Custom.QLX"},
    };
    // The shelf is looked up before its id changes; afterwards a search for id 1 would no longer
    // find it.
    ShelfLevelNode* node = Shelf(*Variant("Env_Base"), 1);
    node->SetLevelId(9);
    for (const auto& c : cases)
    {
        node->levelFileName = c.authored;
        EXPECT_EQ(selector->ResolveLevelFileName(*node), c.expected) << "'" << c.authored << "'";
    }
}

TEST_F(RoomsTest, ShelfIdsAndStatesAreClampedAndShown)
{
    BuildRoom({{"Env_Base", 1, 7}});
    ShelfLevelNode* node = Shelf(*Variant("Env_Base"), 1);
    // Ids below 1 are raised to 1, for zero and negative values alike.
    node->SetLevelId(0);
    EXPECT_EQ(node->LevelId(), 1);
    node->SetLevelId(-5);
    EXPECT_EQ(node->LevelId(), 1);

    auto& lock = SceneObject::Create("Lock", node->Object());
    node->lockedRoot = &lock;
    for (int i = 0; i < 3; ++i)
        node->grayStars.emplace_back(&SceneObject::Create("Grey" + std::to_string(i), node->Object()));
    auto shown = [&]
    {
        std::vector<bool> out;
        for (auto& star : node->grayStars)
            out.push_back(star->ActiveSelf());
        return out;
    };
    // A grey star shows at index i when i is not below the star count: 2 stars leave index 2 grey.
    // A count of 5 greys none of the three. A locked shelf shows all three grey whatever its
    // stars, along with the lock.
    node->ApplyState(true, 2, false);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(lock.ActiveSelf());
    node->ApplyState(true, 5, false);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    node->ApplyState(false, 3, false);
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(lock.ActiveSelf());
}

TEST_F(RoomsTest, ATapOnALockedShelfChangesNothing)
{
    // Two stars on level 1 make level 2 the automatic choice and leave level 5 locked, since level
    // 4 has no stars.
    SeedStars(Stars({2}));
    BuildRoom({{"Env_Base", 1, 7}});
    host.Step(3);
    ASSERT_EQ(selector->CurrentSelection()->LevelId(), 2);
    Engine::Core::Log::ScopedCapture log;
    Shelf(*Variant("Env_Base"), 5)->RequestSelection();
    EXPECT_EQ(selector->CurrentSelection()->LevelId(), 2);
    EXPECT_EQ(selector->Progress().lastSelectedLevelId, 2);
    // The device still reads 1 while the selector holds 2, so neither the automatic choice nor the
    // refused tap was saved.
    EXPECT_EQ(Runtime::LevelProgressStore::LoadLocalOnly().lastSelectedLevelId, 1);
    EXPECT_TRUE(log.Contains("HandleShelfClicked ignored locked level=5."));

    host.Step(1);
    Shelf(*Variant("Env_Base"), 1)->RequestSelection();
    EXPECT_EQ(selector->CurrentSelection()->LevelId(), 1);
    // The stored value was 1 already, so this tap alone does not show a write; the later tap on
    // shelf 2, which moves it to 2, does.
    EXPECT_EQ(Runtime::LevelProgressStore::LoadLocalOnly().lastSelectedLevelId, 1);
    host.Step(1);
    Shelf(*Variant("Env_Base"), 2)->RequestSelection();
    EXPECT_EQ(Runtime::LevelProgressStore::LoadLocalOnly().lastSelectedLevelId, 2);
}

TEST_F(RoomsTest, TwoTapsOnAShelfInOneFrameReachTheSelectorOnce)
{
    BuildRoom({{"Env_Base", 1, 7}});
    host.Step(1);
    int saves = 0;
    Engine::Core::Log::ScopedCapture log;
    ShelfLevelNode* node = Shelf(*Variant("Env_Base"), 1);
    // The test counts dispatch messages in the log, so the shelf's debug output is switched on
    // before the first request. Here saves is the number of dispatches logged.
    node->enableDebugLogs = true;
    node->RequestSelection();
    node->RequestSelection();
    for (const auto& entry : log.Entries())
        if (entry.text.find("RequestSelection dispatch") != std::string::npos)
            ++saves;
    EXPECT_EQ(saves, 1);
}

TEST_F(RoomsTest, SetRoomContextClampsItsArguments)
{
    BuildRoom({{"Env_Base", 1, 7}});
    // A negative room index becomes 0 and a scene number of 0 becomes 1.
    selector->SetRoomContext(-3, 0);
    EXPECT_EQ(selector->roomIndex, 0);
    EXPECT_EQ(selector->sceneId, 1);
    // The field itself accepts 0; the accessor raises it to 1, so read the room size through
    // LevelsPerRoom().
    selector->levelsPerRoom = 0;
    EXPECT_EQ(selector->LevelsPerRoom(), 1);
}

TEST_F(RoomsTest, PlayLoadsTheLevelRecordsTheRoomParksItAndOpensTheSummary)
{
    BuildRoom({{"Env_Base", 1, 7}}, [](RoomVariantSwitcher&) { AddUiRoot(); });
    selector->preLevelPopupTemplate = Engine::World::TemplateRef("TestPreLevelPopup");
    int opened = 0;
    std::vector<DIVovoziDozo::UI::UIPopupResult> closed;
    // The second hook runs when the summary opens and the third receives its result when it
    // closes. The fourth, empty here, is the one the coin tests use to count refreshes.
    RoomHooks::SetHome({[] { return true; },
                        [&opened] { ++opened; },
                        [&closed](DIVovoziDozo::UI::UIPopupResult r) { closed.push_back(r); },
                        {}});
    host.Step(2);
    ASSERT_EQ(selector->CurrentSelection()->LevelId(), 1);
    // Shipped files reached by URI, as inside an Android package: the load takes frames.
    Engine::IO::Paths::SetShippedFilesOverride("file://" + Engine::IO::Paths::ShippedFiles());

    // A second press during the load starts nothing.
    selector->HandlePlayPressed();
    // The press returns while the load is still running, which is what gives the second press a
    // load to collide with.
    EXPECT_TRUE(selector->IsPlayInProgress());
    selector->HandlePlayPressed();
    host.Step(5);
    EXPECT_FALSE(selector->IsPlayInProgress());

    auto* popups = DIVovoziDozo::UI::UICoreRoot::Active()->PopupManager();
    ASSERT_TRUE(popups->HasOpenPopup());
    // A second load would show up here as a queued popup, or below as a second opened call.
    EXPECT_EQ(popups->QueuedCount(), 0u);
    EXPECT_EQ(opened, 1);
    auto* summary = dynamic_cast<PreLevelSummaryView*>(popups->CurrentPopup());
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->Summary().LevelId, 1);
    EXPECT_GT(summary->Summary().TimeSeconds, 0);

    EXPECT_EQ(Runtime::LevelProgressRuntime::PendingLevelId(), 1);
    EXPECT_EQ(Runtime::LevelProgressRuntime::CurrentEnvironmentId(), "Env_Base");
    int32_t start = 0, end = 0;
    // The bounds include both ends: the room was built with levels 1 to 7.
    ASSERT_TRUE(Runtime::LevelProgressRuntime::TryGetRoomBounds(start, end));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 7);
    // The recorded room can name files for levels other than the one being played, here level 3 of
    // scene 1.
    EXPECT_EQ(Runtime::LevelProgressRuntime::ResolveRoomLevelFileName(3), "SCENA_001_LEVEL_003.qlx");
    EXPECT_EQ(Runtime::LevelProgressStore::LoadLocalOnly().lastSelectedLevelId, 1);
    std::shared_ptr<Runtime::LevelRuntimeConfig> parked;
    // The parked config is handed over once: the first call gets it, with the same time the
    // summary shows, and the second finds nothing.
    ASSERT_TRUE(Runtime::RuntimeLevelConfigStore::TryConsumeRuntime(parked));
    EXPECT_EQ(parked->TimeSeconds(), summary->Summary().TimeSeconds);
    EXPECT_FALSE(Runtime::RuntimeLevelConfigStore::TryConsumeRuntime(parked));

    // While the summary is open a shelf tap does nothing.
    host.Step(1);
    Shelf(*Variant("Env_Base"), 1)->RequestSelection();
    summary->Complete(DIVovoziDozo::UI::UIPopupResult::Cancel);
    host.Step(1);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0], DIVovoziDozo::UI::UIPopupResult::Cancel);
}

TEST_F(RoomsTest, APlayThatStopsAtACheckOrAFailedLoadRecordsNothing)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        const char* logged;
    };
    // The first case stops at the selection check. The second passes it, resolves to
    // no_such_level.qlx and fails in the load itself.
    const std::vector<Case> cases = {
        {"no selection",
         [this]
         {
             for (auto* node : Variant("Env_Base")->Object().GetAllInChildren<ShelfLevelNode>())
                 node->Object().SetActive(false);
             // Setting the context again after the shelves are switched off makes the selector
             // choose anew, with no shelf left to pick.
             selector->SetRoomContext(0, 1);
         },
         "[RoomLevelSelector] No level selected."},
        {"a missing file", [this] { Shelf(*Variant("Env_Base"), 1)->levelFileName = "no_such_level"; },
         "[RoomLevelSelector] Failed to load level: "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // These stores are static, so values left by an earlier play would otherwise be read as
        // recorded by this one.
        Runtime::LevelProgressRuntime::ResetForTests();
        Runtime::RuntimeLevelConfigStore::ResetState();
        BuildRoom({{"Env_Base", 1, 7}}, [](RoomVariantSwitcher&) { AddUiRoot(); });
        selector->preLevelPopupTemplate = Engine::World::TemplateRef("TestPreLevelPopup");
        c.arrange();
        Engine::Core::Log::ScopedCapture log;
        selector->HandlePlayPressed();
        host.Step(5);
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_EQ(Runtime::LevelProgressRuntime::PendingLevelId(), 0);
        EXPECT_EQ(Runtime::LevelProgressRuntime::CurrentEnvironmentId(), "");
        int32_t start = 0, end = 0;
        EXPECT_FALSE(Runtime::LevelProgressRuntime::TryGetRoomBounds(start, end));
        std::shared_ptr<Runtime::LevelRuntimeConfig> parked;
        EXPECT_FALSE(Runtime::RuntimeLevelConfigStore::TryConsumeRuntime(parked));
        EXPECT_FALSE(DIVovoziDozo::UI::UICoreRoot::Active()->PopupManager()->HasOpenPopup());
    }
}

TEST_F(RoomsTest, FloorTapsPayAfterTheDrawnNumberOfTaps)
{
    struct Case
    {
        int32_t lo, hi, coins;
        // The tap count after each tap: 0 again once a tap paid.
        std::vector<int32_t> counts;
    };
    // {0, 0} acts as a target of 1, so each tap pays and the count stays 0. In {10, 3} the upper
    // end lies below the lower, and the lower one wins: the tenth tap pays and the eleventh starts
    // again at 1. {2, 2} pays on alternate taps. With a reward of 0 coins taps are not counted at
    // all.
    const std::vector<Case> cases = {
        {0, 0, 1, {0, 0, 0}},
        {10, 3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}},
        {2, 2, 1, {1, 0, 1, 0}},
        {2, 2, 0, {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        BuildRoom({{"Env_Base", 1, 7}},
                  [this, &c](RoomVariantSwitcher&)
                  {
                      selector->rewardClicksRange = {c.lo, c.hi};
                      selector->rewardCoins = c.coins;
                  });
        std::vector<int32_t> counts;
        for (size_t i = 0; i < c.counts.size(); ++i)
        {
            // The taps follow each other with no host step between them, so floor taps are not
            // held to one per frame as requests on a shelf are.
            selector->HandleFloorClick({0, 0, 0});
            counts.push_back(selector->RewardClickCount());
        }
        EXPECT_EQ(counts, c.counts) << c.lo << ".." << c.hi << " coins " << c.coins;
    }
}

TEST_F(RoomsTest, TheDefaultTapTargetLiesBetweenFiveAndFifteen)
{
    BuildRoom({{"Env_Base", 1, 7}});
    // A fixed seed keeps the 400 draws repeatable. Eleven distinct values from 5 to 15 mean that
    // both ends are included and no value between them is missed.
    Engine::Math::Random::Seed(3);
    std::set<int32_t> seen;
    for (int i = 0; i < 400; ++i)
        seen.insert(selector->DrawRewardTarget());
    EXPECT_EQ(*seen.begin(), 5);
    EXPECT_EQ(*seen.rbegin(), 15);
    EXPECT_EQ(seen.size(), 11u);
    // A reversed range gives its lower end, and a target is never below 1, so {0, 0} gives 1.
    selector->rewardClicksRange = {10, 3};
    EXPECT_EQ(selector->DrawRewardTarget(), 10);
    selector->rewardClicksRange = {0, 0};
    EXPECT_EQ(selector->DrawRewardTarget(), 1);
}

TEST_F(RoomsTest, ACoinFlightToAUiTargetEndsInFrontOfTheCamera)
{
    BuildRoom({{"Env_Base", 1, 7}});
    // Behind the camera (depth below the near plane): the fallback depth minus the offset.
    EXPECT_FLOAT_EQ(selector->ResolveCoinEndDepth(-3.0f, 0.3f), 7.5f);
    // The offset is 0.5, so 10 gives 9.5, and the fallback depth in the check above is 7.5 + 0.5 =
    // 8. In the last check 0.5 - 0.5 = 0 falls short of the near plane at 0.3, so the result is
    // held at 0.31.
    EXPECT_FLOAT_EQ(selector->ResolveCoinEndDepth(10.0f, 0.3f), 9.5f);
    // Never nearer than just past the near plane.
    EXPECT_FLOAT_EQ(selector->ResolveCoinEndDepth(0.5f, 0.3f), 0.31f);
}

TEST_F(RoomsTest, APaidFloorTapFliesACoinAndBooksIt)
{
    Engine::World::Templates::Register("TestCoin",
                                       [](SceneObject& root) {
                                           root.Transform().SetLocalScale({2, 2, 2});
                                       });
    BuildRoom({{"Env_Base", 1, 7}},
              [this](RoomVariantSwitcher&)
              {
                  // With both ends at 1 the very first tap pays.
                  selector->rewardClicksRange = {1, 1};
                  auto& camera = SceneObject::Create("Main Camera");
                  camera.SetTag("MainCamera");
                  camera.AddComponent<Engine::Render::Camera>();
                  camera.Transform().SetPosition({0, 2, -10});
                  auto& target = SceneObject::Create("CoinTarget");
                  target.SetTag("CoinTarget");
                  target.Transform().SetPosition({3, 4, 0});
              });
    int refreshed = 0;
    RoomHooks::SetHome({[] { return true; }, {}, {}, [&refreshed] { ++refreshed; }});
    selector->rewardCoinTemplate = Engine::World::TemplateRef("TestCoin");
    selector->HandleFloorClick({1, 0, 1});
    // The refresh hook must stay silent while the coin is in flight and run once after it lands.
    // By 1.1 seconds in total the flight is over and the coin's clone is gone.
    host.Advance(0.1);
    EXPECT_EQ(refreshed, 0);
    host.Advance(1.0);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(Engine::World::FindObject("TestCoin(Clone)"), nullptr);
}

TEST_F(RoomsTest, WithoutACoinTheEffectShowsAndNothingIsPaid)
{
    Engine::World::Templates::Register("TestSparkle", [](SceneObject&) {});
    // No coin template is set, and the first tap already reaches the target, so the missing
    // payment is not due to too few taps.
    BuildRoom({{"Env_Base", 1, 7}}, [this](RoomVariantSwitcher&) { selector->rewardClicksRange = {1, 1}; });
    int refreshed = 0;
    RoomHooks::SetHome({[] { return true; }, {}, {}, [&refreshed] { ++refreshed; }});
    selector->rewardEffectTemplate = Engine::World::TemplateRef("TestSparkle");
    selector->HandleFloorClick({1, 0, 1});
    host.Advance(1.0);
    auto* effect = Engine::World::FindObject("TestSparkle(Clone)");
    ASSERT_NE(effect, nullptr);
    // The effect appears at the tapped point and is still there a second later.
    EXPECT_EQ(effect->Transform().Position(), Engine::Math::Vector3(1, 0, 1));
    EXPECT_EQ(refreshed, 0);
}

} // namespace
} // namespace QLX::Playground::Testing
