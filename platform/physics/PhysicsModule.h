#pragma once

namespace Engine::Physics
{

// Start-up of the physics module; every app (and the test host) calls Install once. Idempotent.
class PhysicsModule
{
  public:
    // Collider and rigid-body types by name, the trigger-interaction enum.
    static void RegisterTypes();
    // The collider click step in the UI step of the frame (after the UI event system).
    static void InstallFrameHook();
    static void Install()
    {
        RegisterTypes();
        InstallFrameHook();
    }
};

} // namespace Engine::Physics
