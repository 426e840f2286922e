/*
 * Drives the room switcher through its public calls and checks which variant is shown, what it
 * announces through VariantApplied and how the selector and door follow. Most tests seed stars
 * first and then build a room, because the switcher picks its variant from that progress while it
 * starts. The choice rests on two things: which variant holds the next level, and whether the room
 * before it has enough stars. Tests that loop over rows in one world clear preferences and the
 * player-state cache between rows. The map choice is kept outside the switcher object, so it gets
 * tests of its own.
 */
#include "RoomsFixture.h"

#include "game/ads/AdsVantorInputBlocker.h"
#include "platform/engine/SceneObject.h"

#include <algorithm>

namespace QLX::Playground::Testing
{
namespace
{

const std::vector<VariantSpec> kTwoRooms = {{"Env_Base", 1, 7}, {"Env_Flower", 8, 14}};

// Gives consecutive levels their stars, beginning at first: Stars({3, 3, 3}, 8) yields 8, 9 and 10
// at three stars each. An empty list yields an empty map, which means no progress.
std::map<int32_t, int32_t> Stars(std::vector<int32_t> perLevel, int32_t first = 1)
{
    std::map<int32_t, int32_t> out;
    for (size_t i = 0; i < perLevel.size(); ++i)
        out[first + static_cast<int32_t>(i)] = perLevel[i];
    return out;
}

TEST(RoomVariantIdTest, PropertiesCleanUpAuthoredRanges)
{
    Engine::App::TestHost host;
    struct Case
    {
        int32_t start, end, required;
        int32_t wantStart, wantEnd, wantRequired;
    };
    // The start is raised to at least 1, the end to at least the cleaned start, and the required
    // stars to at least 0. So 5..3 reads as 5..5, and -4..2 reads as 1..2.
    const std::vector<Case> cases = {
        {1, 7, 14, 1, 7, 14}, {5, 3, 0, 5, 5, 0}, {0, 0, -2, 1, 1, 0}, {-4, 2, 3, 1, 2, 3}};
    for (const auto& c : cases)
    {
        auto& object = Engine::World::SceneObject::Create("V");
        auto* v = object.AddComponent<RoomVariantId>();
        v->startLevel = c.start;
        v->endLevel = c.end;
        v->requiredStarsToUnlockNext = c.required;
        EXPECT_EQ(v->StartLevel(), c.wantStart) << c.start << ".." << c.end;
        EXPECT_EQ(v->EndLevel(), c.wantEnd) << c.start << ".." << c.end;
        EXPECT_EQ(v->RequiredStarsToUnlockNext(), c.wantRequired);
        // Membership goes by the cleaned bounds too: for the authored 5..3, level 5 is inside and
        // level 6 outside.
        EXPECT_TRUE(v->ContainsLevel(c.wantStart));
        EXPECT_FALSE(v->ContainsLevel(c.wantEnd + 1));
    }
}

TEST_F(RoomsTest, TheStarGateDecidesWhichRoomShows)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> stars;
        std::map<std::string, int32_t> envStars;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"no progress: the first room", {}, {}, "Env_Base"},
        {"all seven completed with 7 stars: next level 8 is gated, the first room stays",
         {1, 1, 1, 1, 1, 1, 1},
         {},
         "Env_Base"},
        {"14 stars in the first room open the second", {2, 2, 2, 2, 2, 2, 2}, {}, "Env_Flower"},
        {"stored environment stars above the level sum count", {1, 1, 1, 1, 1, 1, 1}, {{"Env_Base", 20}}, "Env_Flower"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // SeedStars adds to whatever is stored locally, so without this reset the stars of one row
        // would leak into the next.
        Engine::Prefs::Preferences::ResetForTests();
        PlayerStateCache::ResetForTests();
        SeedStars(Stars(c.stars), c.envStars);
        std::vector<std::string> applied;
        // The listener goes on in the authoring step, before the room is activated. Added after
        // BuildRoom, it would miss the announcement made during startup.
        BuildRoom(kTwoRooms, [&applied](RoomVariantSwitcher& s)
                  { s.VariantApplied.Add([&applied](RoomVariantId* v) { applied.push_back(v->Id()); }); });
        ASSERT_NE(switcher->CurrentVariant(), nullptr);
        EXPECT_EQ(switcher->CurrentVariant()->Id(), c.shown);
        ASSERT_FALSE(applied.empty());
        // Checking the first announcement, not just the final state, proves that no wrong room was
        // applied before the right one.
        EXPECT_EQ(applied.front(), c.shown);
        for (auto* v : variants)
            EXPECT_EQ(v->Object().ActiveSelf(), v->Id() == c.shown) << v->Id();
    }
}

TEST_F(RoomsTest, ApplyingTheSecondRoomRenumbersItsShelvesAndMovesTheSelector)
{
    // Seven levels at three stars make 21, enough to open the second room, and the next level 8
    // lies in it.
    SeedStars(Stars({3, 3, 3, 3, 3, 3, 3}));
    BuildRoom({{"Env_Base", 1, 7}, {"Env_Flower", 8, 10, "", {3, 1, 2}}});
    ASSERT_EQ(switcher->CurrentVariant(), Variant("Env_Flower"));
    // Authored 3, 1, 2: numbered 8, 9, 10 in the order 1, 2, 3.
    auto* flower = Variant("Env_Flower");
    // Shelves are looked up by object name, which keeps the authored id while LevelId changes.
    // Shelf_3 was created first and still gets 10, so creation order plays no part.
    EXPECT_EQ(flower->Object().FindDescendant("Shelf_1")->GetComponent<ShelfLevelNode>()->LevelId(), 8);
    EXPECT_EQ(flower->Object().FindDescendant("Shelf_2")->GetComponent<ShelfLevelNode>()->LevelId(), 9);
    EXPECT_EQ(flower->Object().FindDescendant("Shelf_3")->GetComponent<ShelfLevelNode>()->LevelId(), 10);
    // The room index counts from zero and the scene id from one, so the second room reads 1 and 2.
    EXPECT_EQ(selector->roomIndex, 1);
    EXPECT_EQ(selector->sceneId, 2);
    EXPECT_EQ(selector->StartLevelId(), 8);
}

TEST_F(RoomsTest, AVariantFromLevelFifteenPutsTheSelectorInRoomTwo)
{
    // Both earlier rooms hold 7 x 2 = 14 stars, so the gate into the third is open, and the next
    // level is 15.
    SeedStars(Stars({2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
    BuildRoom({{"Env_Base", 1, 7}, {"Env_Flower", 8, 14}, {"Env_Pizza", 15, 21}});
    ASSERT_EQ(switcher->CurrentVariant(), Variant("Env_Pizza"));
    EXPECT_EQ(selector->roomIndex, 2);
    EXPECT_EQ(selector->sceneId, 3);
    EXPECT_EQ(ShelfIds(*Variant("Env_Pizza")), (std::vector<int32_t>{15, 16, 17, 18, 19, 20, 21}));
}

TEST_F(RoomsTest, EveryLevelCompletedShowsTheFirstVariantInHierarchyOrder)
{
    // Hierarchy order puts the second room first. Next level 15 lies in no room, so the first in hierarchy order
    // is the candidate, and the first room's 21 stars open it.
    SeedStars(Stars({3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}));
    // Build creates the variants in list order, so listing Env_Flower first is what puts it first
    // in the hierarchy.
    BuildRoom({{"Env_Flower", 8, 14}, {"Env_Base", 1, 7}});
    ASSERT_NE(switcher->CurrentVariant(), nullptr);
    EXPECT_EQ(switcher->CurrentVariant()->Id(), "Env_Flower");
}

TEST_F(RoomsTest, ANamedNextVariantWinsOverLevelOrder)
{
    // Level order: A(1-7), B(8-14), C(15-21); A names C as its next.
    BuildRoom({{"A", 1, 7, "C"}, {"B", 8, 14}, {"C", 15, 21}});
    RoomVariantId* previous = nullptr;
    // A names C, so A is the previous room of C even though B is its neighbour by levels.
    ASSERT_TRUE(switcher->TryGetPreviousVariant(Variant("C"), previous));
    EXPECT_EQ(previous, Variant("A"));
    ASSERT_TRUE(switcher->TryGetPreviousVariant(Variant("B"), previous));
    EXPECT_EQ(previous, Variant("A"));
    EXPECT_FALSE(switcher->TryGetPreviousVariant(Variant("A"), previous));
    RoomVariantId* next = nullptr;
    ASSERT_TRUE(switcher->TryGetNextVariant(Variant("A"), next));
    EXPECT_EQ(next, Variant("C"));
    // B names no next room and falls back to level order. Next and previous are therefore not
    // mirror images: B leads to C, but C leads back to A.
    ASSERT_TRUE(switcher->TryGetNextVariant(Variant("B"), next));
    EXPECT_EQ(next, Variant("C"));
    EXPECT_FALSE(switcher->TryGetNextVariant(Variant("C"), next));
}

TEST_F(RoomsTest, AccessAsksOnlyThePredecessorsGate)
{
    BuildRoom({{"A", 1, 7}, {"B", 8, 14}, {"C", 15, 21}});
    // The progress is handed in directly, so nothing is seeded and the stars shown by the room do
    // not matter here.
    Runtime::LevelProgressData progress;
    for (int32_t id = 8; id <= 14; ++id)
        progress.SetStars(id, 2);
    // A has no predecessor and is open without a star; B is closed because A has none.
    EXPECT_TRUE(switcher->CanAccessVariant(Variant("A"), &progress));
    EXPECT_FALSE(switcher->CanAccessVariant(Variant("B"), &progress));
    // B's own 14 stars open C although B itself is closed.
    EXPECT_TRUE(switcher->CanAccessVariant(Variant("C"), &progress));
    EXPECT_FALSE(switcher->CanAccessVariant(nullptr, &progress));
    // With the requirement at zero, A's 0 stars are enough and B opens on the same progress.
    switcher->requiredStarsPerEnvironment = 0;
    EXPECT_TRUE(switcher->CanAccessVariant(Variant("B"), &progress));
}

TEST_F(RoomsTest, TheMapChoiceHoldsWhileAccessibleAndUnknownIdsChangeNothing)
{
    SeedStars(Stars({2, 2, 2, 2, 2, 2, 2}));
    BuildRoom(kTwoRooms);
    ASSERT_EQ(switcher->CurrentVariant(), Variant("Env_Flower"));

    // An unknown id is still remembered as the session's choice, but neither this call nor a later
    // Refresh lets it move the room.
    switcher->SelectVariantById("Nowhere");
    EXPECT_EQ(RoomVariantSwitcher::SessionOverrideId(), "Nowhere");
    EXPECT_EQ(switcher->CurrentVariant(), Variant("Env_Flower"));
    switcher->Refresh();
    EXPECT_EQ(switcher->CurrentVariant(), Variant("Env_Flower"));

    // The id is trimmed before the lookup, so the padded form finds Env_Base.
    switcher->SelectVariantById("  Env_Base ");
    EXPECT_EQ(switcher->CurrentVariant(), Variant("Env_Base"));
    EXPECT_TRUE(Variant("Env_Base")->Object().ActiveSelf());
    EXPECT_FALSE(Variant("Env_Flower")->Object().ActiveSelf());
    // By progress alone Refresh would pick Env_Flower (14 stars, next level 8), so staying in
    // Env_Base shows that the choice outranks it.
    switcher->Refresh();
    host.Step(5);
    EXPECT_EQ(switcher->CurrentVariant(), Variant("Env_Base"));
    EXPECT_EQ(selector->StartLevelId(), 1);
}

TEST_F(RoomsTest, ANewSwitcherForgetsTheMapChoice)
{
    BuildRoom(kTwoRooms);
    switcher->SelectVariantById("Env_Flower");
    EXPECT_EQ(RoomVariantSwitcher::SessionOverrideId(), "Env_Flower");
    // The second build loads a fresh scene with a new switcher. The choice is read through a
    // static function, so it has to be dropped explicitly to be gone here.
    BuildRoom(kTwoRooms);
    EXPECT_EQ(RoomVariantSwitcher::SessionOverrideId(), "");
    EXPECT_EQ(switcher->CurrentVariant(), Variant("Env_Base"));
}

TEST_F(RoomsTest, BlankAndDuplicateIdsStayOutOfTheCache)
{
    BuildRoom({{"Env_Base", 1, 7}, {"  ", 8, 14}, {" Env_Base", 15, 21}, {"Env_Flower", 22, 28}});
    // Four variants are authored and two count: the blank id is dropped, and " Env_Base" trims to
    // an id already taken.
    EXPECT_EQ(switcher->VariantsCount(), 2);
    RoomVariantId* found = nullptr;
    // Lookups trim the id as well, but they compare case, so "env_flower" finds nothing.
    EXPECT_TRUE(switcher->TryGetVariantById(" Env_Flower ", found));
    EXPECT_FALSE(switcher->TryGetVariantById("", found));
    EXPECT_FALSE(switcher->TryGetVariantById("env_flower", found));
}

TEST_F(RoomsTest, TheDoorAdvancesOnlyAtTheGateAndNeverFromTheLastRoom)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> stars;
        bool selectSecond;
        const char* after;
    };
    const std::vector<Case> cases = {
        {"below the gate nothing happens", {1, 1, 1, 1, 1, 1, 1}, false, "Env_Base"},
        {"at the gate the door moves to the next room", {2, 2, 2, 2, 2, 2, 2}, false, "Env_Flower"},
        {"the last room has no next", {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, true, "Env_Flower"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Engine::Prefs::Preferences::ResetForTests();
        PlayerStateCache::ResetForTests();
        SeedStars(Stars(c.stars));
        BuildRoom(kTwoRooms);
        // With 14 stars the build already shows Env_Flower, so this goes back to the first room
        // for the door to be entered from there.
        if (!c.selectSecond)
            switcher->SelectVariantById("Env_Base");
        // Counting starts after the build and the selection, so only what the door causes is
        // counted.
        int applied = 0;
        switcher->VariantApplied.Add([&applied](RoomVariantId*) { ++applied; });
        // Unlocked by hand even below the gate, so the result of Enter depends on the switcher's
        // star check and not on the door's lock.
        door->SetUnlocked(true);
        door->Enter();
        host.Step(10);
        EXPECT_EQ(switcher->CurrentVariant()->Id(), c.after);
        EXPECT_EQ(applied, std::string(c.after) == "Env_Base" || c.selectSecond ? 0 : 1);
    }
}

// Back from winning the room's last level: the device's copy still ends at level 6, the server's at level 7. The
// room from the device's copy may show first, but once the server's room is applied no older one comes back, and
// what is switched on is what was announced last.
TEST_F(RoomsTest, ARoomFromTheServerIsNeverFollowedByAStaleOne)
{
    struct Case
    {
        const char* name;
        bool doorPerVariant;
    };
    const std::vector<Case> cases = {{"one door beside the room", false}, {"a door in every variant", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Engine::Prefs::Preferences::ResetForTests();
        PlayerStateCache::ResetForTests();
        // Six levels at three stars are 18, past the gate, but the next level is 7, so the
        // device's copy points to Env_Base.
        SeedStars(Stars({3, 3, 3, 3, 3, 3}));
        // Must follow SeedStars, which puts its own answer ending at level 6 into the cache; in
        // the other order the older answer would come last.
        ServerHoldsTheFirstRoomWon();
        doorPerVariant = c.doorPerVariant;
        std::vector<std::string> applied;
        BuildRoom(kTwoRooms, [&applied](RoomVariantSwitcher& s)
                  { s.VariantApplied.Add([&applied](RoomVariantId* v) { applied.push_back(v->Id()); }); });
        host.Step(5);
        ASSERT_FALSE(applied.empty());
        EXPECT_EQ(applied.back(), "Env_Flower");
        // Searches for Env_Base only from the first Env_Flower on: Env_Base, Env_Flower passes,
        // while Env_Flower, Env_Base, Env_Flower fails even though it ends in the right room.
        const auto firstFlower = std::find(applied.begin(), applied.end(), "Env_Flower");
        EXPECT_EQ(std::find(firstFlower, applied.end(), "Env_Base"), applied.end())
            << "announced: " << testing::PrintToString(applied);
        ASSERT_NE(switcher->CurrentVariant(), nullptr);
        EXPECT_EQ(switcher->CurrentVariant()->Id(), "Env_Flower");
        for (auto* v : variants)
            EXPECT_EQ(v->Object().ActiveSelf(), v->Id() == "Env_Flower") << v->Id();
    }
}

TEST_F(RoomsTest, ALockedDoorDisablesItsColliderAndIgnoresTaps)
{
    // 14 stars keep the star gate open, so only the lock, and later the input blocker, can hold
    // the door back.
    SeedStars(Stars({2, 2, 2, 2, 2, 2, 2}));
    BuildRoom(kTwoRooms);
    switcher->SelectVariantById("Env_Base");
    door->SetUnlocked(false);
    EXPECT_FALSE(door->doorCollider->Enabled());
    door->Enter();
    host.Step(10);
    EXPECT_EQ(switcher->CurrentVariant(), Variant("Env_Base"));
    door->SetUnlocked(true);
    EXPECT_TRUE(door->doorCollider->Enabled());
    // While the blocker is held, even an unlocked door with its collider enabled ignores Enter.
    AdsVantorInputBlocker::Acquire();
    door->Enter();
    host.Step(10);
    EXPECT_EQ(switcher->CurrentVariant(), Variant("Env_Base"));
    // Pairs with the Acquire above, so the block does not outlast this test.
    AdsVantorInputBlocker::Release();
}

TEST_F(RoomsTest, TheGateProgressLoadAsksForEveryLevelOfEveryVariantOnce)
{
    SeedStars(Stars({3, 3, 3}, 8));
    // The two ranges overlap on levels 5 to 7.
    BuildRoom({{"A", 1, 7}, {"B", 5, 14}});
    auto task = switcher->LoadProgressForGateEvaluationAsync();
    // The load finishes only as the host runs frames, so it is stepped before the result is read.
    host.Step(5);
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(task.Result().GetStars(9), 3);
    // Env stars are summed over B's levels 5 to 14: 8, 9 and 10 at three each give 9.
    EXPECT_EQ(RoomVariantSwitcher::StarsOf(Variant("B"), &task.Result()), 9);
}

} // namespace
} // namespace QLX::Playground::Testing
