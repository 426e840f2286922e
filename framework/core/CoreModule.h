#pragma once

namespace DIVovoziDozo
{

// The framework core's explicit registration: the settings asset, the core components and their enums, and the
// start-up hook that makes the routine runner before the first scene.
class CoreModule
{
  public:
    static constexpr const char* ModuleName = "DIVovoziDozo";

    // Idempotent; each app (and the tests) calls it once before the first scene.
    static void RegisterTypes();
    // Forgets the static state that outlives scenes: the active settings, the routine runner, the locale manager.
    static void ResetStatics();
};

} // namespace DIVovoziDozo
