#pragma once

#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"

namespace Engine::Physics
{

// A sphere at a local centre; its radius scales with the largest axis of the object's world scale.
class SphereCollider : public Collider
{
  public:
    Math::Vector3 Center() const { return _center; }
    void SetCenter(const Math::Vector3& center) { _center = center; }
    float Radius() const { return _radius; }
    void SetRadius(float radius) { _radius = radius; }

    Math::Bounds Bounds() const override;

    static const Core::FieldList& Fields();

  protected:
    bool IntersectLocal(const LocalRay& ray, float maxDistance, float& t, Math::Vector3& localNormal,
                        Math::Vector2& uv) const override;

  private:
    Math::Vector3 _center = Math::Vector3::Zero();
    float _radius = 0.5f;
};

} // namespace Engine::Physics
