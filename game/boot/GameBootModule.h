#pragma once

namespace QLX::Playground
{

// The boot module's explicit registration: the authored configuration types the boot scene makes active, the
// start-up hooks that start a new boot trace for each run and attach the scene-flow debug log after the first scene.
class GameBootModule
{
  public:
    static constexpr const char* ModuleName = "QLX.Playground";

    // Idempotent; each app (and the tests) calls it once before the first scene.
    static void RegisterTypes();
    // Static state of the boot area back to that of a process that has just started.
    static void ResetStatics();
};

} // namespace QLX::Playground
