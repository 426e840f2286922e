/*
 * Answers ray queries by walking the registered colliders and passing each hit to a callback.
 * ForEachHit applies the cheap state and layer filter first, then the world box, and only then the
 * exact shape test. The public queries differ in what they do with the hits: keep the nearest,
 * copy it out, or collect them all.
 */
#include "platform/physics/Physics.h"

#include "platform/engine/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/detail/ColliderRegistry.h"
#include "platform/physics/detail/ShapeMath.h"

namespace Engine::Physics
{
namespace
{
bool Counts(const Collider& collider, World::LayerMask mask, QueryTriggerInteraction triggers)
{
    if (!collider.IsAlive() || !collider.IsActiveAndEnabled() || collider.IsPendingDestroy())
        return false;
    // Triggers are dropped only on Ignore.
    if (triggers == QueryTriggerInteraction::Ignore && collider.IsTrigger())
        return false;
    return mask.Contains(collider.Object().Layer());
}

// Cheap rejection on the world box before the exact shape test.
bool MayHit(const Collider& collider, const Math::Ray& ray, float maxDistance)
{
    const Math::Bounds bounds = collider.Bounds();
    float tEnter = 0.0f;
    float tExit = 0.0f;
    int axis = 0;
    if (!detail::RayBoxSpan(ray.Origin(), ray.Direction(), bounds.Min(), bounds.Max(), tEnter, tExit, axis))
        return false;
    // A negative entry is allowed, because a ray can start inside the world box yet outside the
    // shape. A span from -1 to 2 passes; one from -3 to -1 lies wholly behind the origin and
    // fails.
    return tExit >= 0.0f && tEnter <= maxDistance;
}

template <class Fn>
void ForEachHit(const Math::Ray& ray, float maxDistance, World::LayerMask mask, QueryTriggerInteraction triggers,
                Fn&& onHit)
{
    // Collider::Raycast makes the same checks, but doing it here avoids walking the registry for a
    // ray that cannot hit.
    if (!(maxDistance >= 0.0f) || ray.Direction().SqrMagnitude() < 1e-12f)
        return;
    for (Collider* collider : detail::ColliderRegistry::Snapshot())
    {
        if (!Counts(*collider, mask, triggers) || !MayHit(*collider, ray, maxDistance))
            continue;
        RaycastHit hit;
        if (collider->Raycast(ray, maxDistance, hit))
            onHit(hit);
    }
}
} // namespace

std::optional<RaycastHit> Physics::Raycast(const Math::Ray& ray, float maxDistance, World::LayerMask mask,
                                           QueryTriggerInteraction triggers)
{
    std::optional<RaycastHit> nearest;
    ForEachHit(ray, maxDistance, mask, triggers,
               [&nearest](const RaycastHit& hit)
               {
                   // The strict comparison keeps the earlier collider on a tie: distances 5, 3, 3
                   // end with the second.
                   if (!nearest || hit.distance < nearest->distance)
                       nearest = hit;
               });
    return nearest;
}

bool Physics::Raycast(const Math::Ray& ray, RaycastHit& hit, float maxDistance, World::LayerMask mask,
                      QueryTriggerInteraction triggers)
{
    std::optional<RaycastHit> nearest = Raycast(ray, maxDistance, mask, triggers);
    // On a miss the caller's hit is left untouched.
    if (!nearest)
        return false;
    hit = *nearest;
    return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Math::Ray& ray, float maxDistance, World::LayerMask mask,
                                            QueryTriggerInteraction triggers)
{
    std::vector<RaycastHit> hits;
    ForEachHit(ray, maxDistance, mask, triggers, [&hits](const RaycastHit& hit) { hits.push_back(hit); });
    return hits;
}

} // namespace Engine::Physics
