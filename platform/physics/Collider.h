#pragma once

#include "platform/engine/Component.h"
#include "platform/math/Bounds.h"
#include "platform/math/Ray.h"
#include "platform/physics/RaycastHit.h"

namespace Engine::Core
{
class FieldList;
}

namespace Engine::Physics
{

class RigidBody;

// A static shape on a scene object that rays can hit. Colliders are found by queries only while enabled, on an
// object active in the hierarchy and not pending destroy; queries read the current transforms (there is no
// synchronisation step and no simulation).
class Collider : public World::Component
{
  public:
    ~Collider() override;

    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool isTrigger) { _isTrigger = isTrigger; }

    // World-space axis-aligned box around the shape.
    virtual Math::Bounds Bounds() const = 0;
    // The nearest hit of this shape alone, whatever its enabled state: false when the ray misses within
    // maxDistance or starts inside the shape.
    bool Raycast(const Math::Ray& ray, float maxDistance, RaycastHit& hit) const;

    // The rigid body on this object or its nearest ancestor with one; none when absent.
    RigidBody* AttachedRigidBody() const;

    static const Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;

    // The ray in this collider's local space: `origin + t * direction` with t in world units (direction is the
    // world direction taken through the inverse transform, not renormalised).
    struct LocalRay
    {
        Math::Vector3 origin;
        Math::Vector3 direction;
    };
    // Fills t (world distance), the local normal and the uv; false on a miss or a start inside.
    virtual bool IntersectLocal(const LocalRay& ray, float maxDistance, float& t, Math::Vector3& localNormal,
                                Math::Vector2& uv) const = 0;

  private:
    bool _isTrigger = false;
};

} // namespace Engine::Physics
