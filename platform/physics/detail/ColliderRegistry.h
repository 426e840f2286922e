#pragma once

#include <vector>

namespace Engine::Physics
{
class Collider;
}

namespace Engine::Physics::detail
{

// Colliders that went live (enabled on an active object), in the order they did. Queries walk this list instead of
// searching the scenes.
class ColliderRegistry
{
  public:
    static void Add(Collider* collider);
    static void Remove(Collider* collider);
    // A copy, so a query may run while handlers add or remove colliders.
    static std::vector<Collider*> Snapshot();
    static const std::vector<Collider*>& Live();
};

} // namespace Engine::Physics::detail
