#pragma once

#include "platform/core/Event.h"

#include <optional>
#include <string>

namespace Engine::App
{

enum class AppPlatform
{
    Linux,
    Android,
    iOS,
};

// The authored application settings.
struct AppSettings
{
    std::string identifier = "com.divovozidozo.quillmere";
    std::string productName = "Quillmere";
    std::string companyName = "DIVovoziDozo";
};

// Platform and build flags, quit, pause and focus. The desktop reports Linux, not the editor; tests can pretend
// otherwise through the overrides.
class App
{
  public:
    static AppPlatform Platform();
    // "Linux", "Android", "iOS".
    static std::string PlatformName();
    static std::string PlatformName(AppPlatform platform);
    static void SetPlatformOverride(std::optional<AppPlatform> platform);

    static bool IsEditor();
    static void SetEditorOverride(std::optional<bool> editor);
    // A debug build, or --dev.
    static bool IsDebugBuild();
    static void SetDevFlag(bool dev);
    static void SetDebugBuildOverride(std::optional<bool> debug);
    static bool IsPlaying() { return true; }

    // Build-defined; its last number is the build number.
    static std::string Version();
    static const std::string& Identifier();
    static const std::string& ProductName();
    static const std::string& CompanyName();
    static void SetSettings(AppSettings settings);

    // Ends the loop after the current frame: IsQuitting() turns true at once; after the frame the Quitting event
    // fires, OnAppQuit goes to every component on an active object, every scene is unloaded (the persistent one
    // last) with its callbacks, preferences are saved and the runner stops.
    static void Quit();
    static bool IsQuitting();
    static Core::Event<> Quitting;

    static bool IsPaused();
    static bool IsFocused();

    // From the platform host (window events), in the order they happen. Leaving gives focus(false) then
    // pause(true), returning pause(false) then focus(true): a missing step is filled in. Repeats are ignored.
    static void NotifyFocus(bool focused);
    static void NotifyPause(bool paused);

    // The runner's side of Quit.
    static bool QuitRequested();
    static void RunQuitSequence();
    static bool HasQuit();

    // Flags, overrides, settings and quit state back to their defaults.
    static void ResetForTests();
};

} // namespace Engine::App
