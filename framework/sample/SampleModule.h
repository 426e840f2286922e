#pragma once

namespace DIVovoziDozo::Samples
{

// The framework sample's types, templates and scenes. The sample starts in BootScene (the framework's boot, scene
// flow and UI core) and lives in MainScene; MainScene alone runs the driver without the framework's boot.
class SampleModule
{
  public:
    static constexpr const char* ModuleName = "DIVovoziDozo.Samples";
    static constexpr const char* BootScene = "CoreSandboxBoot";
    static constexpr const char* MainScene = "CoreSandbox";
    static constexpr const char* SettingsResource = "CoreSandbox/CoreSandboxSettings";
    static constexpr const char* PopupTemplate = "CoreSandbox/SimplePopup";

    // Registers the framework modules the sample stands on, then its own types, templates and scenes.
    static void RegisterTypes();
    // The sample's four languages, added to the localisation package when it lacks them.
    static void EnsureLocales();
    // Forgets the driver and the text table (per-test reset).
    static void ResetStatics();
};

} // namespace DIVovoziDozo::Samples
