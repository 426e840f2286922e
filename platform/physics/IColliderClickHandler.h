#pragma once

namespace Engine::Physics
{

// Implemented by components that want a click on their object's collider: a primary mouse press or primary touch
// that begins and ends over the same collider (the main camera's ray, nearest hit, the UI not consulted). Called
// during the UI step, on every active and enabled handler of the collider's object in attach order.
class IColliderClickHandler
{
  public:
    virtual ~IColliderClickHandler() = default;
    virtual void OnColliderClick() = 0;
};

} // namespace Engine::Physics
