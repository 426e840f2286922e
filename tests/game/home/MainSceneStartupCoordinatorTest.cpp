/*
 * Checks when a MainSceneStartupCoordinator appears in a loaded scene and how it marks the scene
 * ready. The fixture registers the runtime bootstrap once the world is up, and each test then
 * loads scenes, which already steps two frames. Ready comes on frame one if a home screen or an
 * initialised selector is there, and otherwise by force after the frame budget and a real-time
 * window. Most results are read from the log, so a capture has to be opened before the step it
 * watches.
 */
#include "game/home/MainSceneStartupCoordinator.h"
#include "game/home/HomeScreenController.h"
#include "tests/game/home/HomeTestWorld.h"

#include "framework/sceneflow/SceneReadyGate.h"
#include "platform/engine/Find.h"

#include <gtest/gtest.h>

#include <string>

namespace QLX::Playground::Testing
{
namespace
{

using Engine::World::Inactive;
using Engine::World::SceneObject;

// Without this object the coordinator has nothing to mark and logs SCENE_READY_GATE_MISSING
// instead.
void AddGate()
{
    SceneObject::Create("ReadyGate").AddComponent<DIVovoziDozo::SceneFlow::SceneReadyGate>();
}

void AddHome()
{
    auto& object = SceneObject::Create("HomeScreen");
    object.AddComponent<HomeScreenController>()->enableEnvironmentGateLogs = false;
}

// Inactive objects are counted too, so a sleeping coordinator cannot hide from the tests that
// expect exactly one.
int Coordinators()
{
    return static_cast<int>(Engine::World::FindAll<MainSceneStartupCoordinator>(Inactive::Include).size());
}

class MainSceneStartupCoordinatorTest : public testing::Test
{
  protected:
    // Runs after the world member is built, so the world's own boot scene has loaded before the
    // bootstrap is registered.
    void SetUp() override { MainSceneStartupCoordinator::RegisterRuntimeBootstrap(); }
    // Runs while the world is still alive, before its destructor clears the statics.
    void TearDown() override { MainSceneStartupCoordinator::ResetRuntimeBootstrap(); }

    HomeTestWorld world;
    FakeRoom room;
};

TEST_F(MainSceneStartupCoordinatorTest, OnlyScenesNamedMainIgnoringCaseGetOne)
{
    struct Case
    {
        const char* scene;
        int coordinators;
    };
    // The names that give none differ from Main by being longer, shorter or unrelated, so neither
    // a prefix match nor a contains match would pass.
    const Case cases[] = {{"Main", 1}, {"main", 1}, {"MAIN", 1}, {"MainMenu", 0}, {"Mai", 0}, {"Gameplay", 0}};
    for (const Case& c : cases)
    {
        // Each load replaces the scene before it, so the count stays at 1 through the three
        // spellings and does not grow.
        world.LoadScene(c.scene, [] {});
        EXPECT_EQ(Coordinators(), c.coordinators) << c.scene;
    }
}

TEST_F(MainSceneStartupCoordinatorTest, AnExistingCoordinatorEvenInactiveIsKeptAndNamed)
{
    Engine::Core::Log::ScopedCapture log;
    world.LoadScene("Main",
                    []
                    {
                        // The coordinator sits on an inactive child, not on a root, so a search
                        // limited to roots or to active objects would miss it and a second one
                        // would be made.
                        auto& holder = SceneObject::Create("Holder");
                        auto& inner = SceneObject::Create("SleepingCoordinator", holder);
                        inner.SetActive(false);
                        inner.AddComponent<MainSceneStartupCoordinator>();
                    });
    EXPECT_EQ(Coordinators(), 1);
    EXPECT_TRUE(
        log.Contains("step=RUNTIME_BOOTSTRAP_FOUND_EXISTING | marker=main-startup-v2 owner=SleepingCoordinator"));
}

TEST_F(MainSceneStartupCoordinatorTest, AnAdditiveLoadOfAnotherSceneMakesNoneButOneOfMainDoes)
{
    world.LoadScene("Lobby", [] {});
    world.LoadScene(
        "Overlay", [] {}, Engine::World::LoadSceneMode::Additive);
    EXPECT_EQ(Coordinators(), 0);
    world.LoadScene(
        "Main", [] {}, Engine::World::LoadSceneMode::Additive);
    EXPECT_EQ(Coordinators(), 1);
}

TEST_F(MainSceneStartupCoordinatorTest, AHomeScreenInTheSceneMarksReadyOnTheFirstFrameWithoutTheNavigator)
{
    Engine::Core::Log::ScopedCapture log;
    bool readyEvent = false;
    auto handler = [&readyEvent](const DIVovoziDozo::SceneFlow::SceneReadyEvent&) { readyEvent = true; };
    // Subscribed before the load, because the event is raised during the frames that LoadScene
    // steps.
    DIVovoziDozo::EventBus::Subscribe<DIVovoziDozo::SceneFlow::SceneReadyEvent>(handler);
    world.LoadScene("Main",
                    []
                    {
                        AddGate();
                        AddHome();
                    });
    // The text stops at elapsedMs= because the time that follows varies between runs.
    EXPECT_TRUE(log.Contains("step=SCENE_READY_GATE_MARKED | reason=frame-1 elapsedMs="));
    EXPECT_FALSE(log.Contains("HOME_SCREEN_REQUESTED"));
    EXPECT_TRUE(readyEvent);
}

TEST_F(MainSceneStartupCoordinatorTest, ASelectorThatInitialisesAtOnceMarksReadyOnFrameOne)
{
    room.selector = true;
    // Only the selector hooks are needed here, so the switcher is left out.
    room.Install(false);
    Engine::Core::Log::ScopedCapture log;
    world.LoadScene("Main", [] { AddGate(); });
    // One call is enough, since the fake reports itself initialised straight away.
    EXPECT_EQ(room.ensureCalls, 1);
    EXPECT_TRUE(log.Contains("step=ROOM_SELECTOR_INIT_REQUESTED | frame=1 initialized=True"));
    EXPECT_TRUE(log.Contains("reason=frame-1"));
    EXPECT_FALSE(log.Contains("ROOM_SELECTOR_MISSING"));
}

TEST_F(MainSceneStartupCoordinatorTest, NeitherHomeNorSelectorRunsTheFramesThenTheWindowThenForcesReady)
{
    struct Case
    {
        float emergencySeconds;
        bool window;
    };
    // The first case waits out a one-second window after the frames; the second has a zero delay
    // and so goes straight to the forced ready. The scene is spelt differently in each, and both
    // spellings count as Main.
    for (const Case c : {Case{1.0f, true}, Case{0.0f, false}})
    {
        Engine::Core::Log::ScopedCapture log;
        MainSceneStartupCoordinator* coordinator = nullptr;
        world.LoadScene(c.window ? "Main" : "main",
                        [&coordinator, c]
                        {
                            AddGate();
                            auto& object = SceneObject::Create("Coordinator");
                            // Kept inactive while the delay is set, so the coordinator is enabled
                            // with the test's value and not its default. The bootstrap then finds
                            // this one and adds no other.
                            object.SetActive(false);
                            coordinator = object.AddComponent<MainSceneStartupCoordinator>();
                            coordinator->emergencyReadyDelaySeconds = c.emergencySeconds;
                            object.SetActive(true);
                        });
        ASSERT_NE(coordinator, nullptr);
        EXPECT_TRUE(log.Contains("step=ROOM_SELECTOR_MISSING"));
        // Frame 1 ran at the enable; the other 119 follow.
        world.Step(118);
        // The frame budget is not yet used up here, whatever the window's length, so ready must
        // still be false.
        EXPECT_FALSE(coordinator->ReadyMarked());
        world.Step(1);
        if (c.window)
        {
            world.Step(5);
            EXPECT_FALSE(coordinator->ReadyMarked()) << "the window is real time, not frames";
            // Moves the clock 1.1 seconds, just past the 1.0 second window that the five frames
            // above did not use up.
            world.host.Advance(1.1);
        }
        world.Step(2);
        EXPECT_TRUE(coordinator->ReadyMarked());
        EXPECT_TRUE(log.Contains("step=BOOTSTRAP_TIMEOUT | homePresent=False selectorInitialized=False"));
        EXPECT_TRUE(log.Contains("stage=bootstrap-timeout"));
        EXPECT_TRUE(log.Contains("reason=forced-timeout"));
        // A frame reason would mean that ready came the normal way and was not forced.
        EXPECT_FALSE(log.Contains("reason=frame-"));
    }
}

TEST_F(MainSceneStartupCoordinatorTest, ReEnablingAfterReadyBeginsAgainButMarksNothingMore)
{
    world.LoadScene("Main",
                    []
                    {
                        AddGate();
                        AddHome();
                    });
    auto* coordinator = Engine::World::FindFirst<MainSceneStartupCoordinator>(Inactive::Include);
    ASSERT_NE(coordinator, nullptr);
    ASSERT_TRUE(coordinator->ReadyMarked());
    // Opened after the first ready, so its lines are not captured and any mark found below would
    // be a second one.
    Engine::Core::Log::ScopedCapture log;
    // Switching the object off and on runs the enable path again, which logs a new begin.
    coordinator->Object().SetActive(false);
    coordinator->Object().SetActive(true);
    world.Step(3);
    EXPECT_TRUE(log.Contains("step=BOOTSTRAP_BEGIN"));
    EXPECT_TRUE(log.Contains("stage=bootstrap-begin"));
    EXPECT_FALSE(log.Contains("SCENE_READY_GATE_MARKED"));
}

TEST_F(MainSceneStartupCoordinatorTest, NoGateIsReportedOnceAndNotRetried)
{
    Engine::Core::Log::ScopedCapture log;
    world.LoadScene("Main", [] { AddHome(); });
    world.Step(5);
    // Contains would pass on repeated lines, so the lines are counted: home is present for seven
    // frames in all, two from the load and five here, yet the missing gate is logged once.
    EXPECT_EQ(GateLines(log, "SCENE_READY_GATE_MISSING | reason=frame-1").size(), 1u);
}

// Uses a world of its own without the fixture, since it needs scene objects but no bootstrap.
TEST(MainSceneStartupCoordinatorRoots, OnlyTheFirstEightRootsAreNamed)
{
    HomeTestWorld world;
    std::vector<SceneObject*> roots;
    for (int i = 0; i < 10; ++i)
    {
        auto& object = SceneObject::Create("R" + std::to_string(i));
        // Even numbers are active and odd ones inactive, so the expected text shows both states.
        object.SetActive(i % 2 == 0);
        roots.push_back(&object);
    }
    // A null root is printed as <null> and still uses one of the eight places, so the list ends at
    // R7, and R8 and R9 are dropped.
    roots[1] = nullptr;
    EXPECT_EQ(MainSceneStartupCoordinator::FormatRootNames(roots),
              "R0(active=True);<null>;R2(active=True);R3(active=False);R4(active=True);R5(active=False);"
              "R6(active=True);R7(active=False)");
    EXPECT_EQ(MainSceneStartupCoordinator::FormatRootNames({}), "<none>");
}

} // namespace
} // namespace QLX::Playground::Testing
