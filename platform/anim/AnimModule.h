#pragma once

namespace Engine::Anim
{

// Start-up of the animation module; every app (and the test host) calls Install once. Idempotent.
class AnimModule
{
  public:
    // Asset, component and enum types by name.
    static void RegisterTypes();
    // The animation step (frame step 11): animators, clip animations, particle systems, navigation agents.
    static void InstallFrameHook();
    static void Install()
    {
        RegisterTypes();
        InstallFrameHook();
    }
    // The step itself, for callers that run frames by hand.
    static void Step();
};

} // namespace Engine::Anim
