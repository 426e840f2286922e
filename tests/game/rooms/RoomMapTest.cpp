// The map as the game builds it (its template, registered with the navigator by the room), the developer action that
// completes a room, and the door that loads a scene by name. Headless.
#include "RoomsFixture.h"

#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIScreen.h"
#include "framework/ui/UIScreenNavigator.h"
#include "game/rooms/MapScreenController.h"
#include "game/rooms/content/MapScreen.h"
#include "game/rooms/content/RoomDeveloperCommands.h"
#include "game/rooms/content/RoomScene.h"

#include "platform/core/DebugCommands.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Templates.h"
#include "platform/ui/Button.h"

namespace QLX::Playground::Testing
{
namespace
{

using Engine::World::FindObject;
using Engine::World::SceneObject;

std::map<int32_t, int32_t> Uniform(int32_t first, int32_t last, int32_t stars)
{
    std::map<int32_t, int32_t> out;
    for (int32_t id = first; id <= last; ++id)
        out[id] = stars;
    return out;
}

class RoomMapTest : public RoomsTest
{
  protected:
    void SetUp() override
    {
        RoomsTest::SetUp();
        Engine::Core::DebugCommands::ResetForTests();
        // The home's stand-in on the navigator: the map goes back to it.
        Engine::World::Templates::Register("TestHomeScreen",
                                           [](SceneObject& root)
                                           {
                                               Engine::UI::UiRect::Ensure(root).StretchToFill();
                                               root.AddComponent<DIVovoziDozo::UI::UIScreen>()->_screenId = "home";
                                           });
    }
    void TearDown() override
    {
        Engine::Core::DebugCommands::ResetForTests();
        RoomsTest::TearDown();
    }

    // The game's own room ("Room" makes the persistent UI root when there is none) with the home on the navigator.
    void OpenRoom()
    {
        Engine::World::Scenes::LoadAsync(RoomScene::SceneName, Engine::World::LoadSceneMode::Single);
        host.Step(30);
        switcher = Engine::World::FindFirst<RoomVariantSwitcher>();
        selector = Engine::World::FindFirst<RoomLevelSelector>();
        navigator = DIVovoziDozo::UI::UICoreRoot::Active()->Navigator();
        navigator->RegisterScreenPrefab("home", Engine::World::Templates::Get("TestHomeScreen"));
        navigator->ShowScreen("home", false, {}, false);
    }

    Engine::UI::Button* Icon(const std::string& envId) const
    {
        auto* object = FindObject("UICoreRoot/ScreenCanvas/Screens/MapScreen/Icons/" + MapScreen::IconName(envId));
        return object != nullptr ? object->GetComponent<Engine::UI::Button>() : nullptr;
    }
    static bool Lit(const Engine::UI::Button& icon)
    {
        return icon.Interactable() && icon.Object().FindDescendant("Active")->ActiveSelf() &&
               !icon.Object().FindDescendant("Inactive")->ActiveSelf();
    }

    DIVovoziDozo::UI::UIScreenNavigator* navigator = nullptr;
};

TEST_F(RoomMapTest, TheMapLightsTheOpenRoomsAndAPickedRoomHoldsUntilTheRoomLoadsAgain)
{
    // The first room at the gate (14 stars): the progress shows the second room, and the map opens both.
    SeedStars(Uniform(1, 7, 2));
    OpenRoom();
    ASSERT_NE(switcher, nullptr);
    ASSERT_EQ(switcher->CurrentVariant()->Id(), "Env_Flower");

    ASSERT_NE(navigator->ShowScreen(MapScreen::ScreenId, true, {}, false), nullptr);
    host.Step(5);
    EXPECT_EQ(navigator->CurrentScreenId(), "map");
    auto* map = Engine::World::FindFirst<MapScreenController>();
    ASSERT_NE(map, nullptr);
    // One icon per room of the shipped levels, in room order.
    ASSERT_EQ(map->Icons().size(), static_cast<size_t>(switcher->VariantsCount()));
    const std::vector<std::string> order = RoomScene::EnvironmentOrder(switcher->VariantsCount());
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(map->Icons()[i].EnvId(), order[i]);
    ASSERT_NE(Icon("Env_Base"), nullptr);
    EXPECT_TRUE(Lit(*Icon("Env_Base")));
    EXPECT_TRUE(Lit(*Icon("Env_Flower")));
    EXPECT_FALSE(Lit(*Icon("Env_Pizza")));
    EXPECT_FALSE(Icon("Env_Pizza")->Interactable());

    // Picking the first room shows it and goes back home; the map hides.
    Icon("Env_Base")->OnClick().Invoke();
    host.Advance(1.0);
    EXPECT_EQ(switcher->CurrentVariant()->Id(), "Env_Base");
    EXPECT_EQ(navigator->CurrentScreenId(), "home");
    EXPECT_FALSE(map->Object().ActiveSelf());
    // The choice holds through the room's own refreshes and its server re-check...
    switcher->Refresh();
    host.Step(10);
    EXPECT_EQ(switcher->CurrentVariant()->Id(), "Env_Base");

    // ...until the room is loaded again, when the progress decides once more.
    OpenRoom();
    ASSERT_NE(switcher, nullptr);
    EXPECT_EQ(switcher->CurrentVariant()->Id(), "Env_Flower");
    // The map outlives the scene (it lives with the persistent UI root) and judges the new room.
    navigator->ShowScreen(MapScreen::ScreenId, true, {}, false);
    host.Step(5);
    EXPECT_TRUE(Lit(*Icon("Env_Flower")));
    Icon("Env_Pizza")->OnClick().Invoke();
    host.Step(2);
    EXPECT_EQ(switcher->CurrentVariant()->Id(), "Env_Flower");
    EXPECT_EQ(navigator->CurrentScreenId(), "map");
}

TEST_F(RoomMapTest, TheMapJudgesFreshProgressEachTimeItShowsAndItsCloseButtonGoesBack)
{
    OpenRoom();
    navigator->ShowScreen(MapScreen::ScreenId, true, {}, false);
    host.Step(5);
    ASSERT_NE(Icon("Env_Flower"), nullptr);
    EXPECT_TRUE(Lit(*Icon("Env_Base")));
    EXPECT_FALSE(Lit(*Icon("Env_Flower")));
    ASSERT_TRUE(host.TapPath("UICoreRoot/ScreenCanvas/Screens/MapScreen/CloseButton"));
    host.Step(5);
    EXPECT_EQ(navigator->CurrentScreenId(), "home");

    // Stars earned meanwhile (the server's progress, which the map asks for) open the next room at the next look.
    SeedStars(Uniform(1, 7, 2));
    navigator->ShowScreen(MapScreen::ScreenId, true, {}, false);
    host.Step(5);
    EXPECT_TRUE(Lit(*Icon("Env_Flower")));
    EXPECT_FALSE(Lit(*Icon("Env_Pizza")));
}

TEST_F(RoomMapTest, TheCompleteRoomCommandGivesEveryLevelOfTheRoomThreeStarsAndOpensTheDoor)
{
    OpenRoom();
    ASSERT_NE(selector, nullptr);
    ASSERT_NE(selector->roomExitDoor.Get(), nullptr);
    EXPECT_FALSE(selector->roomExitDoor->IsUnlocked());
    Runtime::LevelProgressRuntime::SetPendingLevel(3);

    ASSERT_TRUE(Engine::Core::DebugCommands::Run(RoomDeveloperCommands::CompleteRoomCommand));
    auto* commands = Engine::World::FindFirst<RoomDeveloperCommands>();
    ASSERT_NE(commands, nullptr);
    ASSERT_TRUE(commands->LastRun().has_value());
    for (int i = 0; i < 30 && !commands->LastRun()->IsCompleted(); ++i)
        host.Step(1);
    ASSERT_TRUE(commands->LastRun()->IsCompleted());
    commands->LastRun()->Result();

    // The shelves and the device's progress hold three stars for levels 1 to 7, and the results wait in the match
    // for the server (no one is signed in here, so the send keeps them).
    const Runtime::LevelProgressData saved = Runtime::LevelProgressStore::LoadLocalOnly();
    const auto& pendingResults = Runtime::LevelProgressRuntime::PendingProgressDeltas();
    for (int32_t id = 1; id <= 7; ++id)
    {
        EXPECT_EQ(selector->Progress().GetStars(id), 3) << id;
        EXPECT_EQ(saved.GetStars(id), 3) << id;
        ASSERT_TRUE(pendingResults.contains(id)) << id;
        EXPECT_EQ(pendingResults.at(id).stars, 3) << id;
    }
    EXPECT_FALSE(pendingResults.contains(8));
    EXPECT_EQ(saved.GetStars(8), 0);
    EXPECT_TRUE(selector->roomExitDoor->IsUnlocked());
    // The level being played stays the one it was.
    EXPECT_EQ(Runtime::LevelProgressRuntime::PendingLevelId(), 3);
}

// Back from winning the first room's last level (the server holds it, the device's copy ends at level 6), the room
// opens on the garden; the map takes the player back to the finished first room, whose own door is then open and
// leads on to the garden, whose door stays shut.
TEST_F(RoomMapTest, AFinishedRoomPickedOnTheMapHasItsOwnDoorOpenAndItLeadsOn)
{
    SeedStars(Uniform(1, 6, 3));
    ServerHoldsTheFirstRoomWon();
    OpenRoom();
    ASSERT_NE(switcher, nullptr);
    ASSERT_NE(switcher->CurrentVariant(), nullptr);
    EXPECT_EQ(switcher->CurrentVariant()->Id(), "Env_Flower");
    auto doorOf = [](const std::string& env)
    {
        // The other variants are switched off, so the door is looked up among inactive objects too.
        for (RoomExitDoor* door : Engine::World::FindAll<RoomExitDoor>(Engine::World::Inactive::Include))
            if (door->Transform().Parent() != nullptr &&
                door->Transform().Parent()->Object().Name() == "Variant_" + env)
                return door;
        return static_cast<RoomExitDoor*>(nullptr);
    };
    RoomExitDoor* baseDoor = doorOf("Env_Base");
    RoomExitDoor* flowerDoor = doorOf("Env_Flower");
    ASSERT_NE(baseDoor, nullptr);
    ASSERT_NE(flowerDoor, nullptr);
    EXPECT_EQ(selector->roomExitDoor.Get(), flowerDoor);
    EXPECT_FALSE(flowerDoor->IsUnlocked());

    switcher->SelectVariantById("Env_Base");
    host.Step(5);
    EXPECT_EQ(selector->roomExitDoor.Get(), baseDoor);
    EXPECT_TRUE(baseDoor->IsUnlocked());
    ASSERT_NE(baseDoor->doorCollider.Get(), nullptr);
    EXPECT_TRUE(baseDoor->doorCollider->Enabled());

    baseDoor->Enter();
    host.Step(30);
    EXPECT_EQ(switcher->CurrentVariant()->Id(), "Env_Flower");
    EXPECT_EQ(selector->roomExitDoor.Get(), flowerDoor);
    EXPECT_FALSE(flowerDoor->IsUnlocked());
    EXPECT_FALSE(flowerDoor->doorCollider->Enabled());
}

TEST_F(RoomsTest, TheDoorLoadsItsNamedSceneAtTheGateKeepingTheHudAndOnlyThen)
{
    Engine::World::Scenes::Register("DoorTargetScene",
                                    [](Engine::World::Scene&) { SceneObject::Create("ArrivedThroughTheDoor"); });
    struct Case
    {
        const char* name;
        int32_t stars;
        bool loads;
    };
    for (const Case& c :
         {Case{"below the gate the room stays", 1, false}, Case{"at the gate the scene loads", 2, true}})
    {
        SCOPED_TRACE(c.name);
        Engine::Prefs::Preferences::ResetForTests();
        PlayerStateCache::ResetForTests();
        SeedStars(Uniform(1, 7, c.stars));
        BuildRoom({{"Env_Base", 1, 7}, {"Env_Flower", 8, 14}});
        switcher->SelectVariantById("Env_Base");
        SceneObject& hud = SceneObject::Create("KeptHud");
        door->targetSceneName = "DoorTargetScene";
        door->hudRootToPreserve = &hud;
        door->SetUnlocked(true);
        door->Enter();
        host.Step(20);
        EXPECT_EQ(FindObject("ArrivedThroughTheDoor") != nullptr, c.loads);
        // The named scene replaces the room, the switcher with it; the HUD root it was asked to keep stays.
        EXPECT_EQ(Engine::World::FindFirst<RoomVariantSwitcher>() == nullptr, c.loads);
        EXPECT_NE(FindObject("KeptHud"), nullptr);
        if (!c.loads)
        {
            EXPECT_EQ(switcher->CurrentVariant()->Id(), "Env_Base");
        }
        if (auto* kept = FindObject("KeptHud"))
            Engine::World::Destroy(*kept);
        host.Step(1);
    }
}

} // namespace
} // namespace QLX::Playground::Testing
