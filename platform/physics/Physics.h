#pragma once

#include "platform/engine/LayerMask.h"
#include "platform/math/Ray.h"
#include "platform/math/Scalar.h"
#include "platform/physics/RaycastHit.h"

#include <optional>
#include <vector>

namespace Engine::Physics
{

// Ray queries over every live collider (enabled, on an object active in the hierarchy, not pending destroy), read
// from the current transforms. A ray that starts inside a collider does not hit it; mesh colliders are hit on their
// front faces only. Only colliders on layers in `mask` count; triggers count unless `triggers` is Ignore.
class Physics
{
  public:
    // The nearest hit within maxDistance (equal distances: the collider that went live first).
    static std::optional<RaycastHit> Raycast(const Math::Ray& ray, float maxDistance = Math::Infinity,
                                             World::LayerMask mask = World::LayerMask::Everything(),
                                             QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    static bool Raycast(const Math::Ray& ray, RaycastHit& hit, float maxDistance = Math::Infinity,
                        World::LayerMask mask = World::LayerMask::Everything(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    // Every collider the ray hits within maxDistance, one hit each (its nearest), in no particular order.
    static std::vector<RaycastHit> RaycastAll(const Math::Ray& ray, float maxDistance = Math::Infinity,
                                              World::LayerMask mask = World::LayerMask::Everything(),
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
};

} // namespace Engine::Physics
