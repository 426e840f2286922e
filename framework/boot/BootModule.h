#pragma once

namespace DIVovoziDozo
{

// The boot's explicit registration: the core boot component, and the services the scene-flow host waits for
// before it starts the flow. Apps call it beside the other modules' RegisterTypes.
class BootModule
{
  public:
    static constexpr const char* ModuleName = "DIVovoziDozo";

    // Idempotent; each app (and the tests) calls it once before the first scene.
    static void RegisterTypes();
};

} // namespace DIVovoziDozo
