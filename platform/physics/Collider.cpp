/*
 * Keeps colliders in the registry while they are enabled and turns a world ray into a hit on one
 * shape. Raycast moves the ray into local space, hands it to the subclass's IntersectLocal, then
 * converts the result back to world space. The hit is filled in only on success.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/math/Matrix4x4.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/detail/ColliderRegistry.h"

#include <cmath>

namespace Engine::Physics
{

Collider::~Collider()
{
    // The engine may drop a whole world without callbacks (test resets): never leave a dangling entry.
    detail::ColliderRegistry::Remove(this);
}

void Collider::OnEnable()
{
    detail::ColliderRegistry::Add(this);
}

void Collider::OnDisable()
{
    detail::ColliderRegistry::Remove(this);
}

bool Collider::Raycast(const Math::Ray& ray, float maxDistance, RaycastHit& hit) const
{
    // Written as a negated comparison so that a NaN distance is refused along with negative ones.
    if (!IsAlive() || !(maxDistance >= 0.0f) || ray.Direction().SqrMagnitude() < 1e-12f)
        return false;
    const Math::Matrix4x4& toWorld = Transform().LocalToWorldMatrix();
    const Math::Matrix4x4 toLocal = toWorld.Inverse();
    // The direction keeps its scaled length so that t stays a world distance: at scale 2, (1, 0,
    // 0) becomes (0.5, 0, 0), and a local face 1 unit away gives t = 2.
    LocalRay local{toLocal.MultiplyPoint3x4(ray.Origin()), toLocal.MultiplyVector(ray.Direction())};
    if (!std::isfinite(local.direction.x) || !std::isfinite(local.direction.y) || !std::isfinite(local.direction.z))
        return false; // a zero scale squashes the shape flat: nothing to hit
    float t = 0.0f;
    Math::Vector3 localNormal;
    Math::Vector2 uv;
    if (!IntersectLocal(local, maxDistance, t, localNormal, uv))
        return false;
    // Normals go through the inverse transpose; the result faces the ray.
    const Math::Matrix4x4 normalMatrix = toLocal.Transpose();
    Math::Vector3 normal = normalMatrix.MultiplyVector(localNormal).Normalized();
    if (Math::Vector3::Dot(normal, ray.Direction()) > 0.0f)
        normal = -normal;
    hit.collider = World::Ref<Collider>(const_cast<Collider*>(this));
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    hit.normal = normal;
    hit.uv = uv;
    return true;
}

RigidBody* Collider::AttachedRigidBody() const
{
    // Inactive objects count too, so switching off a parent does not hide its body.
    return Object().GetInParent<RigidBody>(World::Inactive::Include);
}

const Core::FieldList& Collider::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<Collider>().Add("_isTrigger", &Collider::_isTrigger, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::Physics
