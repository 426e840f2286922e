#pragma once

namespace QLX::Playground
{

// The room module's explicit registration: its component types by name and the start-up hook that empties the
// room's static state (the map's environment choice, the raycaster's warned textures).
class RoomsModule
{
  public:
    static constexpr const char* ModuleName = "QLX.Playground.Rooms";

    // Idempotent; each app (and the tests) calls it once before the first scene.
    static void RegisterTypes();
    static void ResetStatics();
};

} // namespace QLX::Playground
