#pragma once

namespace QLX::Playground
{

// Joins the board's interaction to level play: how the driver, the leave popup and the level analytics find and
// bind the board interaction and the gameplay input, and where the board spends coins (the player's wallet).
class GamePlayInteraction
{
  public:
    // Idempotent; the gameplay scene's registration calls it.
    static void Register();
};

} // namespace QLX::Playground
