/*
 * Tweens a rotation through the Vector3 tween base: the wrapped getter delivers Euler angles, and
 * Apply turns them back into a quaternion.
 */
#include "platform/tween/detail/RotationTweenCore.h"

#include "platform/math/Scalar.h"

namespace Engine::Tween::detail
{

// The base gets a null setter because Apply is overridden and writes through _setRotation.
RotationTweenCore::RotationTweenCore(std::function<Math::Quaternion()> get,
                                     std::function<void(const Math::Quaternion&)> set, Math::Vector3 endEuler,
                                     float seconds, RotateMode mode)
    : ValueTweenCore<Math::Vector3>([get = std::move(get)]
                                    { return get ? get().EulerAngles() : Math::Vector3::Zero(); },
                                    nullptr, endEuler, seconds),
      _setRotation(std::move(set)), _mode(mode)
{
}

void RotationTweenCore::AdjustChange()
{
    // Startup has already stored the offset or the plain difference in changeValue; both cases
    // here keep it.
    if (relative || _mode == RotateMode::FastBeyond360)
    {
        return;
    }
    // A plain difference from 350 to 10 would be -340, nearly a full turn backwards.
    changeValue = Math::Vector3(Math::DeltaAngle(startValue.x, endValue.x), Math::DeltaAngle(startValue.y, endValue.y),
                                Math::DeltaAngle(startValue.z, endValue.z));
}

void RotationTweenCore::Apply(const Math::Vector3& euler)
{
    if (_setRotation)
    {
        _setRotation(Math::Quaternion::Euler(euler));
    }
}

} // namespace Engine::Tween::detail
