#pragma once

#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"

namespace Engine::Physics
{

// A box in the object's local space: centre and size (1 x 1 x 1 by default), turned and scaled with the object.
class BoxCollider : public Collider
{
  public:
    Math::Vector3 Center() const { return _center; }
    void SetCenter(const Math::Vector3& center) { _center = center; }
    Math::Vector3 Size() const { return _size; }
    void SetSize(const Math::Vector3& size) { _size = size; }

    Math::Bounds Bounds() const override;

    static const Core::FieldList& Fields();

  protected:
    bool IntersectLocal(const LocalRay& ray, float maxDistance, float& t, Math::Vector3& localNormal,
                        Math::Vector2& uv) const override;

  private:
    Math::Vector3 _center = Math::Vector3::Zero();
    Math::Vector3 _size = Math::Vector3::One();
};

} // namespace Engine::Physics
