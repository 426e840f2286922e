/*
 * Covers the life of an application: focus and pause messages, quitting, platform flags, command
 * line parsing and the runner. Listener components write each message they get into one shared
 * list, and the tests compare that list as a whole, so a wrong order fails as well as a missing
 * message. The AppTest fixture loads a scene and runs one frame before each test body. The command
 * line tests need no host, and the runner test drives a host of its own.
 */
#include "platform/app/App.h"

#include "platform/app/CommandLine.h"
#include "platform/app/HeadlessHost.h"
#include "platform/app/Runner.h"
#include "platform/app/TestHost.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routines.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Time.h"
#include "platform/prefs/Preferences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::World;
using Flags = Engine::App::App;

namespace
{

// One list shared by the listeners and the test bodies, built on first use. It outlives single
// tests, so SetUp clears it.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

class Listener : public Component
{
  public:
    explicit Listener(std::string n = "?") : name(std::move(n)) {}
    std::string name;

  protected:
    void OnAppPause(bool paused) override { Calls().push_back(name + (paused ? " pause" : " resume")); }
    void OnAppFocus(bool focused) override { Calls().push_back(name + (focused ? " focus" : " blur")); }
    void OnAppQuit() override { Calls().push_back(name + " quit"); }
    void OnDestroy() override { Calls().push_back(name + " destroy"); }
};

// Counts the routine steps after its start.
class Ticker : public Component
{
  public:
    // The int must exist for as long as the routine runs, since the count is written through this
    // pointer.
    explicit Ticker(int* count = nullptr) : _count(count) {}

  protected:
    void OnStart() override
    {
        // The pointer goes in as a parameter, not a capture. A coroutine copies its parameters
        // into its own frame, while captures stay in the lambda object, which is gone once this
        // statement ends and before the first resume.
        StartRoutine(
            [](int* count) -> Routine
            {
                for (;;)
                {
                    // Waiting comes before counting, so the frame that starts the routine adds
                    // nothing.
                    co_await Wait::NextFrame();
                    ++*count;
                }
            }(_count));
    }

  private:
    int* _count;
};

class AppTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        Calls().clear();
        // Three listeners: a plain one, a disabled component on an active object and an enabled
        // one on an inactive object. The tests below expect focus and pause to reach the first
        // alone, quit and destroy to reach the first two, and nothing to come from the third.
        Scenes::Register("AppScene",
                         [](Scene&)
                         {
                             SceneObject::Create("A").AddComponent<Listener>("a");
                             SceneObject::Create("Off").AddComponent<Listener>("disabled")->SetEnabled(false);
                             auto& inactive = SceneObject::Create("Inactive");
                             inactive.AddComponent<Listener>("inactive");
                             inactive.SetActive(false);
                         });
        host.Start("AppScene");
        // One frame runs here, so a test body begins after frame 1; the frame index checked in the
        // quit test counts it.
        host.Step();
    }

    Engine::App::TestHost host;
};

} // namespace

TEST_F(AppTest, LeavingAndReturningSendFocusAndPauseInOrder)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<char, bool>> events; // 'f' focus, 'p' pause
        std::vector<std::string> expected;
    };
    // Losing the foreground sends blur before pause, and coming back sends resume before focus. A
    // pause brings its own blur, but ending the pause does not bring focus back; that takes a
    // focus event. Focus arriving during a pause ends the pause first. An event that matches the
    // current state sends nothing.
    const Case kCases[] = {
        {"minimise and restore",
         {{'p', true}, {'p', false}, {'f', true}},
         {"a blur", "a pause", "a resume", "a focus"}},
        {"focus only", {{'f', false}, {'f', true}}, {"a blur", "a focus"}},
        {"focus back while paused", {{'p', true}, {'f', true}}, {"a blur", "a pause", "a resume", "a focus"}},
        {"repeats are ignored", {{'f', true}, {'p', false}}, {}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Calls().clear();
        for (auto [kind, value] : c.events)
        {
            if (kind == 'f')
                Flags::NotifyFocus(value);
            else
                Flags::NotifyPause(value);
        }
        EXPECT_EQ(Calls(), c.expected);
        // Each row has to end focused and running, because the next one starts from this state.
        EXPECT_TRUE(Flags::IsFocused());
        EXPECT_FALSE(Flags::IsPaused());
    }
}

TEST_F(AppTest, QuitRunsAfterTheFrameAndUnloadsEveryScene)
{
    auto& keeper = SceneObject::Create("Keeper");
    keeper.AddComponent<Listener>("persistent");
    // The persistent object lies outside the scene, so the expected list can show when it goes
    // compared with scene objects.
    Scenes::MarkPersistent(keeper);
    Prefs::Preferences::SetString("saved on quit", "yes");
    Flags::Quitting.Add([] { Calls().push_back("Quitting"); });
    Calls().clear();

    Flags::Quit();
    EXPECT_TRUE(Flags::IsQuitting());
    // Quit just raises a flag; the messages go out when a frame is run.
    EXPECT_TRUE(Calls().empty());
    host.Step(3);
    EXPECT_TRUE(host.HasQuit());
    // SetUp ran frame 1 and the quit is carried out with frame 2. The other two steps asked for do
    // not count, as the application has already quit.
    EXPECT_EQ(Time::FrameIndex(), 2);
    // The Quitting event comes first, then the quit messages to the listeners, and destruction
    // starts after the last of those. The persistent listener is told first but destroyed last,
    // after the scene has gone.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Quitting", "persistent quit", "a quit", "disabled quit", "a destroy",
                                                 "disabled destroy", "persistent destroy"}));
    // Saved: a reopened store has it.
    const std::string path = Prefs::Preferences::CurrentPath();
    // Dropping the store and opening it again by path means the value has to come from disk. The
    // path is read before the reset for that reason.
    Prefs::Preferences::ResetForTests();
    Prefs::Preferences::Open(path);
    EXPECT_EQ(Prefs::Preferences::GetString("saved on quit"), "yes");
}

TEST(AppFlags, PlatformEditorDebugAndVersion)
{
    Engine::App::TestHost host;
    EXPECT_EQ(Flags::Platform(), Engine::App::AppPlatform::Linux);
    EXPECT_EQ(Flags::PlatformName(), "Linux");
    EXPECT_FALSE(Flags::IsEditor());
    EXPECT_TRUE(Flags::IsPlaying());
    Flags::SetPlatformOverride(Engine::App::AppPlatform::iOS);
    Flags::SetEditorOverride(true);
    Flags::SetDebugBuildOverride(false);
    EXPECT_EQ(Flags::PlatformName(), "iOS");
    // Asking for a named platform ignores the override, which is iOS at this point.
    EXPECT_EQ(Flags::PlatformName(Engine::App::AppPlatform::Android), "Android");
    EXPECT_TRUE(Flags::IsEditor());
    EXPECT_FALSE(Flags::IsDebugBuild());
    EXPECT_EQ(Flags::Version(), "1.0.1");
    EXPECT_EQ(Flags::ProductName(), "Quillmere");
}

TEST(CommandLineTest, ParsesTheGamesOptionsAndRejectsBadOnes)
{
    using Engine::App::CommandLine;
    struct Case
    {
        std::vector<std::string> args;
        bool valid;
        bool headless;
        std::string dataDir;
        int width, height;
        std::int64_t frames;
        bool dev;
    };
    // The list holds the options alone, without a program name. In valid rows, 0 for the size and
    // -1 for the frames mean not given, which keeps an explicit --frames=0 apart from no option.
    // In the refused rows just the first flag is checked and the rest is filler. A value may
    // follow as its own argument or after an equals sign, but a plain switch such as --headless
    // takes none.
    const Case kCases[] = {
        {{}, true, false, "", 0, 0, -1, false},
        {{"--headless", "--frames", "5"}, true, true, "", 0, 0, 5, false},
        {{"--data-dir", "/tmp/x", "--screen", "720x1280", "--dev"}, true, false, "/tmp/x", 720, 1280, -1, true},
        {{"--data-dir=/tmp/y", "--screen=1x2", "--frames=0"}, true, false, "/tmp/y", 1, 2, 0, false},
        {{"--screen", "720"}, false, false, "", 0, 0, -1, false},
        {{"--screen", "0x10"}, false, false, "", 0, 0, -1, false},
        {{"--screen", "99999x10"}, false, false, "", 0, 0, -1, false},
        {{"--frames", "-1"}, false, false, "", 0, 0, -1, false},
        {{"--frames"}, false, false, "", 0, 0, -1, false},
        {{"--data-dir", ""}, false, false, "", 0, 0, -1, false},
        {{"--fullscreen"}, false, false, "", 0, 0, -1, false},
        {{"--headless=yes"}, false, false, "", 0, 0, -1, false},
    };
    for (const Case& c : kCases)
    {
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        CommandLine line = CommandLine::Parse(c.args);
        ASSERT_EQ(line.IsValid(), c.valid) << line.error;
        if (!c.valid)
            continue;
        EXPECT_EQ(line.headless, c.headless);
        EXPECT_EQ(line.dataDir, c.dataDir);
        EXPECT_EQ(line.screenWidth.value_or(0), c.width);
        EXPECT_EQ(line.screenHeight.value_or(0), c.height);
        EXPECT_EQ(line.frames.value_or(-1), c.frames);
        EXPECT_EQ(line.dev, c.dev);
    }
}

TEST(CommandLineTest, TakesALevelFileAndASceneName)
{
    using Engine::App::CommandLine;
    // The blank in the level path survives because each argument arrives as one string.
    CommandLine line = CommandLine::Parse({"--level", "Levels/a b.qlx", "--scene=GamePlay", "--headless"});
    ASSERT_TRUE(line.IsValid()) << line.error;
    EXPECT_EQ(line.level, "Levels/a b.qlx");
    EXPECT_EQ(line.scene, "GamePlay");
    // An empty value is refused in the same way as a missing one, both as a separate argument and
    // after the equals sign.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--level"}, {"--level", ""}, {"--scene"}, {"--scene="}})
        EXPECT_FALSE(CommandLine::Parse(bad).IsValid()) << bad.front();
}

TEST(RunnerTest, RunsTheFirstSceneForTheAskedFramesThenQuits)
{
    Engine::App::TestHost clean;
    int frames = 0;
    Scenes::Register("RunnerScene", [&frames](Scene&) { SceneObject::Create("Ticker").AddComponent<Ticker>(&frames); });
    Engine::App::HeadlessHost host({640, 480, false});
    Engine::App::Runner runner(host, Engine::Audio::AudioOutputKind::Null);
    runner.Start("RunnerScene");
    // Nothing here calls Quit: after four frames the runner ends the application itself, so by the
    // checks below the scene is unloaded too.
    EXPECT_EQ(runner.Run(4), 0);
    EXPECT_EQ(runner.FramesRun(), 4);
    // Started in frame 1, resumed in frames 2 to 4.
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(Flags::HasQuit());
    EXPECT_FALSE(Scenes::FindLoaded("RunnerScene").IsLoaded());
}
