/*
 * Keeps one process-wide list of collider pointers it does not own, so a collider must be removed
 * before it is destroyed. Adding one twice keeps a single entry in its first position.
 */
#include "platform/physics/detail/ColliderRegistry.h"

#include <algorithm>

namespace Engine::Physics::detail
{
namespace
{
std::vector<Collider*>& List()
{
    // Never deleted, so the list still exists for colliders removed during static destruction.
    static auto* list = new std::vector<Collider*>();
    return *list;
}
} // namespace

void ColliderRegistry::Add(Collider* collider)
{
    auto& list = List();
    if (std::find(list.begin(), list.end(), collider) == list.end())
        list.push_back(collider);
}

void ColliderRegistry::Remove(Collider* collider)
{
    auto& list = List();
    list.erase(std::remove(list.begin(), list.end(), collider), list.end());
}

std::vector<Collider*> ColliderRegistry::Snapshot()
{
    return List();
}

const std::vector<Collider*>& ColliderRegistry::Live()
{
    return List();
}

} // namespace Engine::Physics::detail
