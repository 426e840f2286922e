#pragma once

#include "platform/math/Color.h"
#include "platform/math/Curve.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"
#include "platform/tween/detail/ShakeCore.h"
#include "platform/tween/detail/ValueTweenCore.h"

#include <functional>
#include <memory>

namespace Engine::World
{
class Transform;
}

namespace Engine::Tween
{

// Makes tweens and runs them. Every tween made here is registered for the tween step of the frame loop
// (Update); kinds of targets that live in other modules (UI alpha, colour, fill, anchored position) are built on
// To() with SetTarget().
class Tweens
{
  public:
    // Generic value tween through a getter and a setter: any type with +, - and * float (floats, vectors, colours).
    template <class T>
    static Tween To(std::function<T()> getter, std::function<void(const T&)> setter, T end, float duration)
    {
        return Register(
            std::make_shared<detail::ValueTweenCore<T>>(std::move(getter), std::move(setter), end, duration));
    }
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
    static Tween To(std::function<Math::Vector2()> getter, std::function<void(const Math::Vector2&)> setter,
                    Math::Vector2 end, float duration);
    static Tween To(std::function<Math::Vector3()> getter, std::function<void(const Math::Vector3&)> setter,
                    Math::Vector3 end, float duration);
    static Tween To(std::function<Math::Color()> getter, std::function<void(const Math::Color&)> setter,
                    Math::Color end, float duration);
    // A rotation to Euler angles (degrees); relative tweens turn by the angles given.
    static Tween ToRotation(std::function<Math::Quaternion()> getter,
                            std::function<void(const Math::Quaternion&)> setter, Math::Vector3 endEuler, float duration,
                            RotateMode mode = RotateMode::Fast);
    // Shakes a Vector3 around its start value and ends exactly on it.
    static Tween Shake(std::function<Math::Vector3()> getter, std::function<void(const Math::Vector3&)> setter,
                       float duration, Math::Vector3 strength, int vibrato = 10, float randomness = 90.0f,
                       bool fadeOut = true, ShakeRandomness mode = ShakeRandomness::Full);
    // Shakes a rotation's Euler angles (strength in degrees).
    static Tween ShakeRotation(std::function<Math::Quaternion()> getter,
                               std::function<void(const Math::Quaternion&)> setter, float duration,
                               Math::Vector3 strength, int vibrato = 10, float randomness = 90.0f, bool fadeOut = true,
                               ShakeRandomness mode = ShakeRandomness::Full);
    // Transform tweens: the target is the transform (for Kill), and a destroyed transform ends the tween.
    static Tween Move(World::Transform& transform, Math::Vector3 end, float duration);
    static Tween LocalMove(World::Transform& transform, Math::Vector3 end, float duration);
    // World Y only; x and z stay free for other code.
    static Tween MoveY(World::Transform& transform, float endY, float duration);
    static Tween Scale(World::Transform& transform, Math::Vector3 end, float duration);
    static Tween Scale(World::Transform& transform, float end, float duration);
    static Tween Rotate(World::Transform& transform, Math::Vector3 endEuler, float duration,
                        RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(World::Transform& transform, Math::Vector3 endEuler, float duration,
                             RotateMode mode = RotateMode::Fast);
    // Shakes of the local position and the local rotation.
    static Tween ShakePosition(World::Transform& transform, float duration, Math::Vector3 strength, int vibrato = 10,
                               float randomness = 90.0f, bool fadeOut = true,
                               ShakeRandomness mode = ShakeRandomness::Full);
    static Tween ShakePosition(World::Transform& transform, float duration, float strength = 1.0f, int vibrato = 10,
                               float randomness = 90.0f, bool fadeOut = true,
                               ShakeRandomness mode = ShakeRandomness::Full);
    static Tween ShakeRotation(World::Transform& transform, float duration, Math::Vector3 strength, int vibrato = 10,
                               float randomness = 90.0f, bool fadeOut = true,
                               ShakeRandomness mode = ShakeRandomness::Full);
    static int Kill(const World::Transform& transform, bool complete = false);

    // The curve an authored curve ease starts as: ease-in-out from (0, 0) to (1, 1).
    static Math::Curve DefaultEaseCurve();

    static Sequence NewSequence();
    // Calls `callback` after `delay` seconds (scaled, or unscaled when asked).
    static Tween Delay(float delay, std::function<void()> callback, bool unscaled = false);

    // Kills every root tween of the target; with `complete` each jumps to its end and fires OnComplete first.
    static int Kill(const void* target, bool complete = false);
    static int KillAll();
    // Root tweens alive (not killed).
    static int ActiveCount();

    // The tween step: scaled tweens advance by `scaledDelta`, unscaled ones by `unscaledDelta`.
    static void Update(float scaledDelta, float unscaledDelta);

    // Hands a tween core to the runner (for tween kinds built outside this module).
    static Tween Register(std::shared_ptr<detail::TweenCore> core);
};

} // namespace Engine::Tween
