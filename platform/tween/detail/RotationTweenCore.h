#pragma once

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/tween/detail/ValueTweenCore.h"

#include <functional>

namespace Engine::Tween::detail
{

// A rotation tween on Euler angles (degrees): the start angles are read from the rotation, every step writes
// Quaternion::Euler(start + change x eased). Fast turns each axis the short way; FastBeyond360 turns by the full
// difference of the given angles (0 -> 720 is two turns), as relative rotations always do.
class RotationTweenCore final : public ValueTweenCore<Math::Vector3>
{
  public:
    RotationTweenCore(std::function<Math::Quaternion()> get, std::function<void(const Math::Quaternion&)> set,
                      Math::Vector3 endEuler, float seconds, RotateMode mode);

  private:
    void AdjustChange() override;
    void Apply(const Math::Vector3& euler) override;
    void ReleaseAccessors() override { _setRotation = nullptr; }

    std::function<void(const Math::Quaternion&)> _setRotation;
    RotateMode _mode;
};

} // namespace Engine::Tween::detail
