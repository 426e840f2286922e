#pragma once

namespace QLX::Playground
{

// The room module's explicit registration: its component types by name and the start-up hook that empties the
// room's static state (the map's environment choice, the hooks into the home, the ads and the store).
class RoomsModule
{
  public:
    static constexpr const char* ModuleName = "QLX.Playground.Rooms";

    // Idempotent; each app (and the tests) calls it once before the first scene.
    static void RegisterTypes();
    static void ResetStatics();
    // Fills the home's hooks into the room (the selector, the variant switcher, the lamps, the shelves).
    static void LinkHome();
};

} // namespace QLX::Playground
