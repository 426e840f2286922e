#pragma once

namespace DIVovoziDozo
{

// The boot's explicit registration: the core boot component. Apps call it beside CoreModule::RegisterTypes.
class BootModule
{
  public:
    static constexpr const char* ModuleName = "DIVovoziDozo";

    // Idempotent; each app (and the tests) calls it once before the first scene.
    static void RegisterTypes();
};

} // namespace DIVovoziDozo
