#pragma once

namespace Engine::Physics::detail
{

// The collider click step, run in the UI step of the frame: follows the mouse's left button and the primary touch,
// and calls IColliderClickHandler::OnColliderClick when a press ends over the collider it began on.
class ColliderClicks
{
  public:
    static void Update();
    // Forgets presses in progress.
    static void Reset();
};

} // namespace Engine::Physics::detail
