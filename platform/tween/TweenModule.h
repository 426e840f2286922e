#pragma once

namespace Engine::Tween
{

// Start-up of the tween module; every app (and the test host) calls Install once. Idempotent.
class TweenModule
{
  public:
    // Type registry entries for the enums authored data and logs name.
    static void RegisterTypes();
    // The tween step in frame step 10: scaled tweens on Time::Delta, unscaled ones on Time::UnscaledDelta.
    static void InstallFrameHook();
    static void Install()
    {
        RegisterTypes();
        InstallFrameHook();
    }
};

} // namespace Engine::Tween
