/*
 * Checks which Play button the binder takes and which pre-level setting it passes on. BuildScene
 * puts a room selector, the sample home, the binder and, if asked, the game home into a scene
 * while HomeTestWorld loads it. The tests then run two frames before looking, because the binding
 * comes after the load. The last test leaves out everything but the binder and reads the log
 * instead.
 */
#include "game/home/HomePlayButtonBinder.h"
#include "game/home/CoreSandboxHomeScreen.h"
#include "game/home/HomeScreenController.h"
#include "game/rooms/RoomLevelSelector.h"
#include "tests/game/home/HomeTestWorld.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

namespace QLX::Playground::Testing
{
namespace
{

using Engine::World::SceneObject;

struct Scene
{
    RoomLevelSelector* selector = nullptr;
    Engine::UI::Button* play = nullptr;
    HomePlayButtonBinder* binder = nullptr;
};

// A room selector, the sample's home screen with its Play button and, when asked, the game's home screen.
Scene BuildScene(bool withGameHome)
{
    Scene scene;
    auto& room = SceneObject::Create("Room");
    room.SetActive(false);
    scene.selector = room.AddComponent<RoomLevelSelector>();
    room.SetActive(true);
    auto& screen = SceneObject::Create("SampleHome");
    screen.AddComponent<DIVovoziDozo::Samples::CoreSandboxHomeScreen>();
    auto& button = SceneObject::Create("PLAY", screen);
    button.AddComponent<Engine::UI::Image>();
    scene.play = button.AddComponent<Engine::UI::Button>();
    if (withGameHome)
    {
        auto& home = SceneObject::Create("GameHome");
        // The game home is never switched on again, so the second test also shows that an inactive
        // one is enough to stop the binding.
        home.SetActive(false);
        home.AddComponent<HomeScreenController>()->enableEnvironmentGateLogs = false;
    }
    auto& binderObject = SceneObject::Create("Binder");
    // openPreLevelScreen has to be false before the binder wakes, since the tests look for that
    // value on the selector afterwards.
    binderObject.SetActive(false);
    scene.binder = binderObject.AddComponent<HomePlayButtonBinder>();
    scene.binder->openPreLevelScreen = false;
    binderObject.SetActive(true);
    return scene;
}

TEST(HomePlayButtonBinder, BindsTheSampleHomesPlayButtonByNameIgnoringCaseAFrameLater)
{
    HomeTestWorld world;
    Scene scene;
    world.LoadScene("SampleMain", [&scene] { scene = BuildScene(false); });
    world.Step(2);
    EXPECT_EQ(scene.binder->BoundButton(), scene.play);
    EXPECT_FALSE(scene.selector->openPreLevelScreen);
    // Switching the binder off must also let go of the button.
    scene.binder->Object().SetActive(false);
    EXPECT_EQ(scene.binder->BoundButton(), nullptr);
}

TEST(HomePlayButtonBinder, WithTheGameHomeItBindsNothingButStillPassesThePreLevelSetting)
{
    HomeTestWorld world;
    Scene scene;
    world.LoadScene("BothMain", [&scene] { scene = BuildScene(true); });
    world.Step(2);
    EXPECT_EQ(scene.binder->BoundButton(), nullptr);
    EXPECT_FALSE(scene.selector->openPreLevelScreen);
}

TEST(HomePlayButtonBinder, WithoutASelectorItWarnsAndStops)
{
    HomeTestWorld world;
    // Capturing starts before the load so that a warning from the first frames isn't missed.
    Engine::Core::Log::ScopedCapture log;
    world.LoadScene("Empty", [] { SceneObject::Create("Binder").AddComponent<HomePlayButtonBinder>(); });
    world.Step(2);
    EXPECT_TRUE(log.Contains("[HomePlayButtonBinder] RoomLevelSelector not found."));
}

} // namespace
} // namespace QLX::Playground::Testing
