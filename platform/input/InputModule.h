#pragma once

namespace Engine::Input
{

// Start-up of the input module; every app (and the test host) calls Install once. Idempotent.
class InputModule
{
  public:
    // Type registry entries: the settings (read by name) and the enums callers print.
    static void RegisterTypes();
    // The input update in frame step 3, on the unscaled frame clock (real time without suspensions).
    static void InstallFrameHook();
    static void Install()
    {
        RegisterTypes();
        InstallFrameHook();
    }
};

} // namespace Engine::Input
