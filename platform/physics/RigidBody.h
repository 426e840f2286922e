#pragma once

#include "platform/engine/Component.h"
#include "platform/math/Vector3.h"

namespace Engine::Core
{
class FieldList;
}

namespace Engine::Physics
{

// A body the simulation never moves (there is no simulation): it carries a velocity that code sets, so sounds
// attached to the object can read how it moves.
class RigidBody : public World::Component
{
  public:
    bool IsKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool kinematic) { _isKinematic = kinematic; }
    Math::Vector3 Velocity() const { return _velocity; }
    void SetVelocity(const Math::Vector3& velocity) { _velocity = velocity; }

    static const Core::FieldList& Fields();

  private:
    bool _isKinematic = true;
    Math::Vector3 _velocity = Math::Vector3::Zero();
};

} // namespace Engine::Physics
