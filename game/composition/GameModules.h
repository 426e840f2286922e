#pragma once

namespace QLX::Playground
{

// Every framework and game module the game uses, registered in the order its first scene needs them. The game
// executable and the boot benchmark both start from this one list, so what the benchmark measures is the game's
// own start.
class GameModules
{
  public:
    // `windowed`: purchases and ads ask the player on screen; headless runs keep the stand-ins' scripted answers.
    static void Register(bool windowed);
    // The registries, buses and module statics back to those of a process that has just started.
    static void ResetStatics();
};

} // namespace QLX::Playground
