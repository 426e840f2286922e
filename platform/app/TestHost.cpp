/*
 * Gives a test its own world and steps it by hand. The constructor binds the thread, installs the
 * manual clock and a temporary folder, and lets CleanWorld reset and reinstall the modules. Step
 * is the one place where time moves and frames run; Advance, Tap, Drag and Key all go through it.
 * The destructor undoes the set-up, using the hook list that CleanWorld saved.
 */
#include "platform/app/TestHost.h"

#include "platform/app/App.h"
#include "platform/app/AutomationDriver.h"
#include "platform/app/Modules.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Screen.h"
#include "platform/engine/StartupHooks.h"
#include "platform/input/SyntheticInput.h"
#include "platform/io/Paths.h"
#include "platform/prefs/Preferences.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace Engine::App
{
namespace
{
std::string MakeTemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qlx-test-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw Core::IOError("The test host could not create a temporary data folder.");
    return pattern;
}
} // namespace

TestHost::TestHost() : TestHost(Options()) {}

TestHost::TestHost(Options options) : _options(options)
{
    World::MainThread::BindCurrentThread();
    Core::Log::BindMainThread();
    _clock = std::make_shared<Core::ManualClock>();
    // Set before CleanWorld, so the resets and installs already run on manual time.
    Core::Clock::SetProvider(_clock);
    _dataFolder = MakeTemporaryFolder();
    CleanWorld();
}

TestHost::~TestHost()
{
    // Removes the hooks missing from CleanWorld's snapshot, which are those added during the test.
    for (World::FrameHookId id : World::FrameHooks::Ids())
        if (std::find(_hooksBefore.begin(), _hooksBefore.end(), id) == _hooksBefore.end())
            World::FrameHooks::Remove(id);
    World::ResetEngineForTests();
    Modules::ResetForTests();
    // Paths, clock and folder go last, so the resets above still work against the test's folder
    // and manual time.
    IO::Paths::ResetOverrides();
    Core::Clock::SetProvider(nullptr);
    // With an error code, a folder that cannot be deleted does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(_dataFolder, ignored);
}

// The folder override comes before the resets, so data they touch is the test's own. The hook
// snapshot comes after Install, so it includes the modules' hooks.
void TestHost::CleanWorld()
{
    IO::Paths::ResetOverrides();
    IO::Paths::SetPersistentDataOverride(_dataFolder);
    World::ResetEngineForTests();
    Modules::ResetForTests();
    World::Screen::SetSize(_options.screenWidth, _options.screenHeight);
    Modules::Install(Audio::AudioOutputKind::Null);
    auto ids = World::FrameHooks::Ids();
    _hooksBefore.assign(ids.begin(), ids.end());
}

void TestHost::Step(int frames, double dt)
{
    for (int i = 0; i < frames && !App::HasQuit(); ++i)
    {
        _clock->AdvanceSeconds(dt);
        World::FrameLoop::RunFrame();
        // Quits right after the frame that asked for it; the loop condition then drops the
        // remaining frames.
        if (App::QuitRequested())
            App::RunQuitSequence();
    }
}

void TestHost::Advance(double seconds, double dt)
{
    // Written as a negation so that NaN is refused too; a zero step would never end the loop
    // below.
    if (!(dt > 0))
        throw Core::ArgumentOutOfRangeError("dt", "The frame time must be positive.");
    // A small tolerance so that binary fractions of the step do not leave a tiny extra frame.
    while (seconds > 1e-9 && !App::HasQuit())
    {
        // For example, 0.05 s with a dt of 0.02 gives frames of 0.02, 0.02 and 0.01.
        const double step = std::min(dt, seconds);
        Step(1, step);
        seconds -= step;
    }
}

void TestHost::Start(const std::string& firstScene)
{
    World::StartupHooks::Run(World::StartupPhase::Registration);
    World::StartupHooks::Run(World::StartupPhase::BeforeFirstSceneLoad);
    World::Scenes::LoadAsync(firstScene);
}

void TestHost::Tap(Math::Vector2 screen)
{
    Input::SyntheticInput::MoveMouse(screen.x, screen.y);
    Input::SyntheticInput::PressMouse();
    Step();
    Input::SyntheticInput::ReleaseMouse();
    Step();
}

bool TestHost::TapPath(const std::string& path)
{
    std::string error;
    const auto point = AutomationDriver::ScreenPointOf(path, error);
    if (!point)
    {
        Core::Log::Warning("[TestHost] cannot tap '" + path + "': " + error);
        return false;
    }
    Tap(*point);
    return true;
}

void TestHost::Drag(Math::Vector2 from, Math::Vector2 to, double seconds, double dt)
{
    if (!(dt > 0))
        throw Core::ArgumentOutOfRangeError("dt", "The frame time must be positive.");
    Input::SyntheticInput::MoveMouse(from.x, from.y);
    Input::SyntheticInput::PressMouse();
    Step(1, dt);
    // Rounds up to whole frames, at least one: 0.3 s at 1/60 gives 18. The small subtraction keeps
    // a quotient a hair above 18 from becoming 19.
    const int frames = std::max(1, static_cast<int>(std::ceil(seconds / dt - 1e-9)));
    // Counts from 1 because the press already had a frame at the start point; the last step has
    // factor 1 and so reaches the end point before the release.
    for (int i = 1; i <= frames; ++i)
    {
        const Math::Vector2 at =
            Math::Vector2::LerpUnclamped(from, to, static_cast<float>(i) / static_cast<float>(frames));
        Input::SyntheticInput::MoveMouse(at.x, at.y);
        Step(1, dt);
    }
    Input::SyntheticInput::ReleaseMouse();
    Step(1, dt);
}

void TestHost::Key(Input::Key key)
{
    Input::SyntheticInput::PressKey(key);
    Step();
    Input::SyntheticInput::ReleaseKey(key);
    Step();
}

bool TestHost::HasQuit() const
{
    return App::HasQuit();
}

void TestHost::AddResetHook(std::string name, std::function<void()> hook)
{
    Modules::AddResetHook(std::move(name), std::move(hook));
}

} // namespace Engine::App
