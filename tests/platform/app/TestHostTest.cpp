/*
 * Tests that a TestHost isolates one test from the next. Building a host gives a new data folder,
 * a hand-driven clock and freshly reset engine state; Step and Advance then move frames and time
 * together, and leaving the scope deletes the folder. The engine is reached through static calls,
 * so the hosts here follow one another and do not overlap.
 */
#include "platform/app/TestHost.h"

#include "platform/app/App.h"
#include "platform/core/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Screen.h"
#include "platform/engine/StartupHooks.h"
#include "platform/engine/Tasks.h"
#include "platform/engine/Time.h"
#include "platform/io/Paths.h"
#include "platform/prefs/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Engine;
using namespace Engine::World;
using Engine::App::TestHost;

namespace
{
class Marker : public Component
{
};
} // namespace

TEST(TestHost, GivesEachTestAFreshDataFolderAndDeletesIt)
{
    std::string first;
    {
        TestHost host;
        first = host.DataFolder();
        EXPECT_TRUE(std::filesystem::is_directory(first));
        EXPECT_EQ(IO::Paths::PersistentData(), first);
        // Saved under the first host, so a leak through memory or through the preferences file
        // would show up in the second.
        Prefs::Preferences::SetInt("left", 1);
        Prefs::Preferences::Save();
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    TestHost host;
    EXPECT_NE(host.DataFolder(), first);
    EXPECT_FALSE(Prefs::Preferences::HasKey("left"));
}

TEST(TestHost, ManualClockDrivesEveryClock)
{
    TestHost host;
    const auto wallStart = Core::Clock::UnixSeconds();
    Task<> delay = DelaySeconds(1.0);
    host.Step(3, 0.25);
    EXPECT_EQ(Time::FrameIndex(), 3);
    EXPECT_NEAR(Time::GameTime(), 0.75f, 1e-6f);
    EXPECT_NEAR(Time::RealSinceStart(), 0.75f, 1e-6f);
    EXPECT_FALSE(delay.IsCompleted());
    // Half a second at 60 frames per second is 30 frames, so the index goes from 3 to 33. Total
    // time becomes 0.75 + 0.5 = 1.25 s, which passes the one-second delay and moves the
    // whole-second wall clock by 1.
    host.Advance(0.5);
    EXPECT_EQ(Time::FrameIndex(), 33);
    EXPECT_TRUE(delay.IsCompletedSuccessfully());
    EXPECT_EQ(Core::Clock::UnixSeconds(), wallStart + 1);
}

TEST(TestHost, ResetsEngineStateStartUpHooksAndRegisteredResets)
{
    int resets = 0;
    int hookRuns = 0;
    TestHost::AddResetHook("Tests.Counter", [&resets] { ++resets; });
    StartupHooks::Register(StartupPhase::BeforeFirstSceneLoad, "Tests.Hook", [&hookRuns] { ++hookRuns; });
    Scenes::Register("HostScene", [](Scene&) { SceneObject::Create("Thing").AddComponent<Marker>(); });
    {
        TestHost host;
        host.Start("HostScene");
        host.Step();
        EXPECT_NE(FindFirst<Marker>(), nullptr);
        EXPECT_EQ(hookRuns, 1);
        Engine::App::App::SetPlatformOverride(Engine::App::AppPlatform::Android);
        World::Screen::SetSize(10, 10);
    }
    // Building the second host is enough to drop the loaded scene, the Android override and the 10
    // by 10 screen. Scene and hook registrations survive, so Start works again and hookRuns
    // reaches 2.
    TestHost host({720, 1280});
    EXPECT_EQ(FindFirst<Marker>(), nullptr);
    EXPECT_FALSE(Scenes::FindLoaded("HostScene").IsValid());
    EXPECT_EQ(Engine::App::App::Platform(), Engine::App::AppPlatform::Linux);
    EXPECT_EQ(World::Screen::Width(), 720);
    host.Start("HostScene");
    EXPECT_EQ(hookRuns, 2);
    EXPECT_GE(resets, 2);
    // The counting lambda refers to the local resets, so an empty one is registered under the same
    // name before that variable goes out of scope.
    TestHost::AddResetHook("Tests.Counter", [] {});
}
