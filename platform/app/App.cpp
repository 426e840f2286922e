/*
 * Keeps the application's process-wide state in one function-local static and answers the
 * platform, build, quit, pause and focus queries from it. Window changes arrive through
 * NotifyFocus and NotifyPause, which call each other to fill in a skipped step before they tell
 * the components and, for pause, the audio mixer and the frame clock. Quitting has two stages:
 * Quit just sets a flag, QuitRequested exposes it until the shutdown has begun, and
 * RunQuitSequence does the work.
 */
#include "platform/app/App.h"

#include "platform/audio/AudioMixer.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/engine/AppCallbacks.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Time.h"
#include "platform/prefs/Preferences.h"

#ifndef QLX_APP_VERSION
#define QLX_APP_VERSION "0.0.0"
#endif

namespace Engine::App
{

Core::Event<> App::Quitting;

namespace
{
struct State
{
    std::optional<AppPlatform> platform;
    std::optional<bool> editor;
    std::optional<bool> debug;
    bool dev = false;
    AppSettings settings;
    bool quitting = false;
    bool quitDone = false;
    bool paused = false;
    bool focused = true;
};

// Built on first use, so a call made during another file's static initialisation still finds a
// constructed state.
State& S()
{
    static State state;
    return state;
}
} // namespace

AppPlatform App::Platform()
{
    return S().platform.value_or(AppPlatform::Linux);
}

std::string App::PlatformName()
{
    return PlatformName(Platform());
}

std::string App::PlatformName(AppPlatform platform)
{
    switch (platform)
    {
    case AppPlatform::Linux:
        return "Linux";
    case AppPlatform::Android:
        return "Android";
    case AppPlatform::iOS:
        return "iOS";
    }
    return "Linux";
}

void App::SetPlatformOverride(std::optional<AppPlatform> platform)
{
    S().platform = platform;
}

bool App::IsEditor()
{
    return S().editor.value_or(false);
}

void App::SetEditorOverride(std::optional<bool> editor)
{
    S().editor = editor;
}

// The override wins, then the build macro, then the dev flag: with QLX_DEBUG_BUILD defined,
// SetDevFlag(false) still leaves this true.
bool App::IsDebugBuild()
{
    if (S().debug)
        return *S().debug;
#ifdef QLX_DEBUG_BUILD
    return true;
#else
    return S().dev;
#endif
}

void App::SetDevFlag(bool dev)
{
    S().dev = dev;
}

void App::SetDebugBuildOverride(std::optional<bool> debug)
{
    S().debug = debug;
}

std::string App::Version()
{
    return QLX_APP_VERSION;
}

const std::string& App::Identifier()
{
    return S().settings.identifier;
}

const std::string& App::ProductName()
{
    return S().settings.productName;
}

const std::string& App::CompanyName()
{
    return S().settings.companyName;
}

void App::SetSettings(AppSettings settings)
{
    S().settings = std::move(settings);
}

void App::Quit()
{
    S().quitting = true;
}

bool App::IsQuitting()
{
    return S().quitting;
}

bool App::IsPaused()
{
    return S().paused;
}

bool App::IsFocused()
{
    return S().focused;
}

void App::NotifyFocus(bool focused)
{
    State& s = S();
    if (s.focused == focused)
        return;
    // Focus while paused means the resume was skipped. NotifyPause(false) does not call back here,
    // because it changes focus just when pausing.
    if (focused && s.paused)
        NotifyPause(false);
    s.focused = focused;
    World::AppCallbacks::SendFocus(focused);
}

void App::NotifyPause(bool paused)
{
    State& s = S();
    if (s.paused == paused)
        return;
    if (paused && s.focused)
        NotifyFocus(false);
    s.paused = paused;
    Audio::AudioMixer::SetPaused(paused);
    // No giant frame delta for the time spent suspended.
    if (!paused)
        World::Time::RestartFrameClock();
    World::AppCallbacks::SendPause(paused);
}

bool App::QuitRequested()
{
    return S().quitting && !S().quitDone;
}

void App::RunQuitSequence()
{
    State& s = S();
    if (s.quitDone)
        return;
    s.quitting = true;
    // Set before the handlers run, so one that calls back into this method returns at once instead
    // of starting a second shutdown.
    s.quitDone = true;
    Quitting.RaiseCatching(
        [](std::exception_ptr error)
        {
            try
            {
                // An exception_ptr cannot be inspected directly; rethrowing it lets the catch
                // below log it as a std::exception.
                std::rethrow_exception(Core::ToEngineError(error));
            }
            catch (const std::exception& e)
            {
                Core::Log::Exception(e);
            }
        },
        false);
    World::AppCallbacks::SendQuit();
    World::Scenes::UnloadAllForQuit();
    // Comes last so that preferences changed by quit handlers or during scene unloading are saved
    // too.
    Prefs::Preferences::Save();
}

bool App::HasQuit()
{
    return S().quitDone;
}

void App::ResetForTests()
{
    S() = State();
    Quitting.Clear();
}

} // namespace Engine::App
