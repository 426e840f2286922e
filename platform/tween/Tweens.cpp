/*
 * Builds tween cores around getter and setter callbacks, hands them to the one shared TweenRunner
 * and returns handles to them. The transform helpers are layers over the generic calls: they make
 * accessors through a weak Ref, pass them to To, ToRotation or a shake, and then tag the result
 * with the transform as its target. That tag lets Kill find the tweens of an object, and the
 * liveness check stored with it reports when the object is gone. Update, Kill and the count go
 * straight to the runner, which holds the shared state.
 */
#include "platform/tween/Tweens.h"

#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/tween/detail/RotationTweenCore.h"
#include "platform/tween/detail/SequenceCore.h"
#include "platform/tween/detail/TweenRunner.h"

namespace Engine::Tween
{

using detail::TweenRunner;

Tween Tweens::Register(std::shared_ptr<detail::TweenCore> core)
{
    // The runner must get the core before the move below, which leaves the local pointer empty.
    // Runner and handle then refer to the same core.
    TweenRunner::Instance().Add(core);
    return Tween(std::move(core));
}

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration)
{
    // Adapts a by-value setter to the const reference form the template takes. An empty setter
    // stays empty: wrapped in a lambda it would look callable and throw std::bad_function_call
    // when used.
    std::function<void(const float&)> set;
    if (setter)
    {
        set = [setter = std::move(setter)](const float& v) { setter(v); };
    }
    return To<float>(std::move(getter), std::move(set), end, duration);
}

Tween Tweens::To(std::function<Math::Vector2()> getter, std::function<void(const Math::Vector2&)> setter,
                 Math::Vector2 end, float duration)
{
    // Naming the template argument rules out this overload. A plain To call would match it
    // exactly, be preferred over the template and recurse without end. The same holds for the
    // Vector3 and Color overloads.
    return To<Math::Vector2>(std::move(getter), std::move(setter), end, duration);
}

Tween Tweens::To(std::function<Math::Vector3()> getter, std::function<void(const Math::Vector3&)> setter,
                 Math::Vector3 end, float duration)
{
    return To<Math::Vector3>(std::move(getter), std::move(setter), end, duration);
}

Tween Tweens::To(std::function<Math::Color()> getter, std::function<void(const Math::Color&)> setter, Math::Color end,
                 float duration)
{
    return To<Math::Color>(std::move(getter), std::move(setter), end, duration);
}

Tween Tweens::ToRotation(std::function<Math::Quaternion()> getter, std::function<void(const Math::Quaternion&)> setter,
                         Math::Vector3 endEuler, float duration, RotateMode mode)
{
    // Rotations need a core of their own because the end is given in Euler angles while the value
    // read and written is a quaternion, so To with its single type T does not fit.
    return Register(
        std::make_shared<detail::RotationTweenCore>(std::move(getter), std::move(setter), endEuler, duration, mode));
}

Tween Tweens::Shake(std::function<Math::Vector3()> getter, std::function<void(const Math::Vector3&)> setter,
                    float duration, Math::Vector3 strength, int vibrato, float randomness, bool fadeOut,
                    ShakeRandomness mode)
{
    // Filled by position, so the order here must match the member order of ShakeCore::Settings.
    // Swapping two numeric members there could still compile.
    detail::ShakeCore::Settings settings{strength, vibrato, randomness, fadeOut, mode};
    return Register(std::make_shared<detail::ShakeCore>(std::move(getter), std::move(setter), duration, settings));
}

Tween Tweens::ShakeRotation(std::function<Math::Quaternion()> getter,
                            std::function<void(const Math::Quaternion&)> setter, float duration, Math::Vector3 strength,
                            int vibrato, float randomness, bool fadeOut, ShakeRandomness mode)
{
    // Reuses the Vector3 shake by converting to Euler angles on reading and back to a quaternion
    // on writing. The lambda itself is always callable, so the test for an empty getter has to sit
    // inside it and gives zero angles.
    auto get = [getter = std::move(getter)] { return getter ? getter().EulerAngles() : Math::Vector3::Zero(); };
    std::function<void(const Math::Vector3&)> set;
    if (setter)
    {
        set = [setter = std::move(setter)](const Math::Vector3& euler) { setter(Math::Quaternion::Euler(euler)); };
    }
    return Shake(std::move(get), std::move(set), duration, strength, vibrato, randomness, fadeOut, mode);
}

namespace
{

using World::Ref;
using World::Transform;

// Accessors through a weak handle: once the transform is gone they neither read nor write it.
template <class T> std::function<T()> Get(Ref<Transform> ref, T (Transform::*read)() const)
{
    return [ref, read]
    {
        // Resolved on each call, not once at creation, because the transform may be destroyed
        // while the tween still holds this accessor. A dead transform reads as T{}.
        Transform* t = ref.Get();
        return t != nullptr ? (t->*read)() : T{};
    };
}

template <class T> std::function<void(const T&)> Set(Ref<Transform> ref, void (Transform::*write)(const T&))
{
    return [ref, write](const T& value)
    {
        if (Transform* t = ref.Get())
        {
            (t->*write)(value);
        }
    };
}

// Stores the raw address only as the key for Kill; whether the transform still lives is asked of
// the weak Ref, so the check does not touch a destroyed object.
Tween Targeted(Tween tween, Transform& transform)
{
    Ref<Transform> ref(transform);
    return tween.SetTarget(&transform, [ref] { return ref.IsAlive(); });
}

} // namespace

Tween Tweens::Move(Transform& transform, Math::Vector3 end, float duration)
{
    Ref<Transform> ref(transform);
    return Targeted(To(Get(ref, &Transform::Position), Set(ref, &Transform::SetPosition), end, duration), transform);
}

Tween Tweens::LocalMove(Transform& transform, Math::Vector3 end, float duration)
{
    Ref<Transform> ref(transform);
    return Targeted(To(Get(ref, &Transform::LocalPosition), Set(ref, &Transform::SetLocalPosition), end, duration),
                    transform);
}

Tween Tweens::MoveY(Transform& transform, float endY, float duration)
{
    Ref<Transform> ref(transform);
    auto get = [ref]
    {
        Transform* t = ref.Get();
        return t != nullptr ? t->Position().y : 0.0f;
    };
    auto set = [ref](float y)
    {
        if (Transform* t = ref.Get())
        {
            // Reads the whole position again on each write and replaces only y, which keeps what
            // other code did to x and z. If x went from 1 to 3 since the last step, writing y = 2
            // at (3, 0, 5) gives (3, 2, 5).
            Math::Vector3 p = t->Position();
            p.y = y;
            t->SetPosition(p);
        }
    };
    return Targeted(To(get, set, endY, duration), transform);
}

Tween Tweens::Scale(Transform& transform, Math::Vector3 end, float duration)
{
    Ref<Transform> ref(transform);
    return Targeted(To(Get(ref, &Transform::LocalScale), Set(ref, &Transform::SetLocalScale), end, duration),
                    transform);
}

Tween Tweens::Scale(Transform& transform, float end, float duration)
{
    return Scale(transform, Math::Vector3(end, end, end), duration);
}

Tween Tweens::Rotate(Transform& transform, Math::Vector3 endEuler, float duration, RotateMode mode)
{
    Ref<Transform> ref(transform);
    return Targeted(
        ToRotation(Get(ref, &Transform::Rotation), Set(ref, &Transform::SetRotation), endEuler, duration, mode),
        transform);
}

Tween Tweens::LocalRotate(Transform& transform, Math::Vector3 endEuler, float duration, RotateMode mode)
{
    Ref<Transform> ref(transform);
    return Targeted(ToRotation(Get(ref, &Transform::LocalRotation), Set(ref, &Transform::SetLocalRotation), endEuler,
                               duration, mode),
                    transform);
}

Tween Tweens::ShakePosition(Transform& transform, float duration, Math::Vector3 strength, int vibrato, float randomness,
                            bool fadeOut, ShakeRandomness mode)
{
    // Works on the local position, so a shaking child still follows a parent that moves.
    Ref<Transform> ref(transform);
    return Targeted(Shake(Get(ref, &Transform::LocalPosition), Set(ref, &Transform::SetLocalPosition), duration,
                          strength, vibrato, randomness, fadeOut, mode),
                    transform);
}

Tween Tweens::ShakePosition(Transform& transform, float duration, float strength, int vibrato, float randomness,
                            bool fadeOut, ShakeRandomness mode)
{
    return ShakePosition(transform, duration, Math::Vector3(strength, strength, strength), vibrato, randomness, fadeOut,
                         mode);
}

Tween Tweens::ShakeRotation(Transform& transform, float duration, Math::Vector3 strength, int vibrato, float randomness,
                            bool fadeOut, ShakeRandomness mode)
{
    Ref<Transform> ref(transform);
    // Passing accessors instead of a transform selects the quaternion overload, which does the
    // Euler conversion; the target is added afterwards, as that overload sets none.
    return Targeted(ShakeRotation(Get(ref, &Transform::LocalRotation), Set(ref, &Transform::SetLocalRotation), duration,
                                  strength, vibrato, randomness, fadeOut, mode),
                    transform);
}

int Tweens::Kill(const Transform& transform, bool complete)
{
    // The cast yields the same address that Targeted stored, so both forms of Kill look for the
    // same key.
    return Kill(static_cast<const void*>(&transform), complete);
}

Math::Curve Tweens::DefaultEaseCurve()
{
    return Math::Curve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
}

Sequence Tweens::NewSequence()
{
    // Adds the core itself instead of calling Register, which would return a plain Tween without
    // the Sequence calls such as AppendInterval.
    auto core = std::make_shared<detail::SequenceCore>();
    TweenRunner::Instance().Add(core);
    return Sequence(std::move(core));
}

Tween Tweens::Delay(float delay, std::function<void()> callback, bool unscaled)
{
    // A sequence holding nothing but an interval, so its completion is the moment the delay has
    // run out. With a delay of 2 the callback is due after 2 seconds on the chosen clock.
    Sequence s = NewSequence();
    s.AppendInterval(delay);
    s.OnComplete(std::move(callback));
    s.UseUnscaledTime(unscaled);
    return s;
}

int Tweens::Kill(const void* target, bool complete)
{
    return TweenRunner::Instance().KillTarget(target, complete);
}

int Tweens::KillAll()
{
    return TweenRunner::Instance().KillAll();
}

int Tweens::ActiveCount()
{
    return TweenRunner::Instance().ActiveCount();
}

void Tweens::Update(float scaledDelta, float unscaledDelta)
{
    // Both deltas go in together because scaled and unscaled tweens share one runner. Every call
    // is a full step, so calling this by hand while the module's frame hook is installed advances
    // the tweens an extra time.
    TweenRunner::Instance().Step(scaledDelta, unscaledDelta);
}

} // namespace Engine::Tween
