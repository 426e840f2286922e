/*
 * Builds a tween from a component's authored fields and controls it until the component is
 * destroyed. New tweens come from CreateTween: Build chooses a value or a transform tween by
 * animation type, then the settings and the completion callback are applied. The _tween handle
 * holds the current tween, and the control methods act on it. Play and Restart make a new one when
 * none is active, so they also work after the previous tween was killed.
 */
#include "platform/tween/TweenComponent.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Tweens.h"

namespace Engine::Tween
{
namespace
{
// Wording for the warning in BuildValueTween. The transform types are built elsewhere and do not
// reach that warning, so the default text is a fallback.
const char* KindText(TweenComponentType type)
{
    switch (type)
    {
    case TweenComponentType::Fade:
        return "fade";
    case TweenComponentType::Color:
        return "colour";
    case TweenComponentType::AnchoredPosition:
        return "move by anchored position";
    default:
        return "tween";
    }
}
} // namespace

TweenComponent::~TweenComponent() = default;

void TweenComponent::RegisterTypes()
{
    Core::TypeRegistry::Register<TweenComponent>("Engine.Tween.TweenComponent", "Engine.Tween")
        .Bases<World::Component>()
        .Factory();
    // The names are listed by hand, so a new enumerator needs its own entry here to be known by
    // name.
    Core::TypeRegistry::RegisterEnum<TweenComponentType>("Engine.Tween.TweenComponentType", "Engine.Tween",
                                                         {{"Move", TweenComponentType::Move},
                                                          {"LocalMove", TweenComponentType::LocalMove},
                                                          {"Rotate", TweenComponentType::Rotate},
                                                          {"LocalRotate", TweenComponentType::LocalRotate},
                                                          {"Scale", TweenComponentType::Scale},
                                                          {"Fade", TweenComponentType::Fade},
                                                          {"Color", TweenComponentType::Color},
                                                          {"AnchoredPosition", TweenComponentType::AnchoredPosition}});
}

void TweenComponent::OnStart()
{
    // Without auto play nothing is built yet, so a "from" animation leaves the object where it is
    // until a tween is created.
    if (_autoPlay)
        CreateTween(true, true);
}

void TweenComponent::OnDestroy()
{
    // Kills without completing, so _onComplete is not invoked during destruction.
    _tween.Kill();
}

// With regenerate false an active tween is kept and at most resumed. With regenerate true it is
// replaced by one built from the fields as they are now.
void TweenComponent::CreateTween(bool regenerate, bool andPlay)
{
    if (_tween.IsActive())
    {
        if (!regenerate)
        {
            if (andPlay)
                _tween.Play();
            return;
        }
        // Must come before Build, which may read the object's current value. The old tween stops
        // where it stands, so a "from" tween made halfway through takes that halfway value as its
        // destination.
        _tween.Kill();
    }
    _tween = Build();
    // Build returns an empty handle when the object lacks what the animation needs. Later control
    // calls then do nothing, except that Play and Restart try to build again.
    if (!_tween)
        return;
    // Loops and delay are ignored once a tween has started up, so they are set here, directly
    // after it is made.
    _tween.SetEase(_easeType)
        .SetLoops(_loops, _loopType)
        .SetDelay(_delay)
        .AutoKill(_autoKill)
        .SetId(_id)
        .UseUnscaledTime(_unscaled);
    // The callback holds a reference that is looked up when it fires, not a raw this, because the
    // component may be gone by then.
    World::Ref<TweenComponent> self(this);
    _tween.OnComplete(
        [self]
        {
            if (TweenComponent* component = self.Get())
                component->_onComplete.Invoke();
        });
    // A new tween would start by itself in the next tween step, so one that should wait has to be
    // paused explicitly.
    if (andPlay)
        _tween.Play();
    else
        _tween.Pause();
}

void TweenComponent::Play()
{
    // An auto-killed tween is no longer active after it completes, so Play then builds a fresh one
    // from the current fields.
    if (!_tween.IsActive())
        CreateTween(true, true);
    else
        _tween.Play();
}

void TweenComponent::Pause()
{
    _tween.Pause();
}

void TweenComponent::Rewind()
{
    _tween.Rewind();
}

void TweenComponent::Restart()
{
    // A live tween is rewound and waits out its delay again; a dead one cannot be rewound and is
    // rebuilt.
    if (!_tween.IsActive())
        CreateTween(true, true);
    else
        _tween.Restart();
}

void TweenComponent::Kill()
{
    _tween.Kill();
}

Engine::Tween::Tween TweenComponent::Build()
{
    World::SceneObject& object = Object();
    const auto plus = [](const auto& a, const auto& b) { return a + b; };
    switch (_animationType)
    {
    case TweenComponentType::Fade:
    {
        // The lookup may come back empty, which is passed on as a null pointer. The pointer refers
        // to this local, so BuildValueTween must copy what it needs before it returns.
        const auto access = TweenComponentTargets::Fade(object);
        return BuildValueTween(access ? &*access : nullptr, _endValueFloat, plus);
    }
    case TweenComponentType::Color:
    {
        const auto access = TweenComponentTargets::Color(object);
        return BuildValueTween(access ? &*access : nullptr, _endValueColor, plus);
    }
    case TweenComponentType::AnchoredPosition:
    {
        const auto access = TweenComponentTargets::AnchoredPosition(object);
        return BuildValueTween(access ? &*access : nullptr, _endValueV2, plus);
    }
    default:
        return BuildTransformTween();
    }
}

template <class T, class Apply>
Engine::Tween::Tween TweenComponent::BuildValueTween(const TweenValueAccess<T>* access, T end, Apply&& add)
{
    // Both accessors are needed: the getter to find the start value, the setter to apply each
    // step.
    if (access == nullptr || !access->get || !access->set)
    {
        Core::Log::Warning(std::string("[Tween] '") + Object().Name() + "' has nothing to " + KindText(_animationType) +
                               "; no tween made",
                           this);
        return {};
    }
    T target = end;
    if (_isFrom)
    {
        // Jump to the from value now and tween back to where the value was.
        target = access->get();
        // The old value has to be read before this write. With a current value of 10 and an end of
        // 5, a relative "from" jumps to 15 and an absolute one to 5; both tween back to 10.
        access->set(_isRelative ? add(target, end) : end);
    }
    // Copies the accessors into the tween, since the access object does not outlive the caller.
    Engine::Tween::Tween tween =
        Tweens::To(std::function<T()>(access->get), std::function<void(const T&)>(access->set), target, _duration);
    // Ties the tween to the object it writes to, so it is killed once that object is no longer
    // alive.
    tween.SetTarget(access->target, access->alive);
    // For "from" the offset has already gone into the jump and the target is an absolute value;
    // marking it relative would add the start value again.
    if (!_isFrom)
        tween.SetRelative(_isRelative);
    return tween;
}

// Each case follows the same order: read the current value, jump if this is a "from" animation,
// then tween to the old value or to the authored end.
Engine::Tween::Tween TweenComponent::BuildTransformTween()
{
    World::Transform& t = Transform();
    const Math::Vector3 end = _endValueV3;
    // Gives the jump position for "from". With x at 2 and an end of 3, relative gives 5 and
    // absolute gives 3.
    const auto from = [this, &end](Math::Vector3 current) { return _isRelative ? current + end : end; };
    Engine::Tween::Tween tween;
    switch (_animationType)
    {
    case TweenComponentType::Move:
    {
        // Read before SetPosition, because it becomes the destination of a "from" move; read
        // afterwards, the tween would go nowhere.
        const Math::Vector3 current = t.Position();
        if (_isFrom)
            t.SetPosition(from(current));
        tween = Tweens::Move(t, _isFrom ? current : end, _duration);
        break;
    }
    case TweenComponentType::LocalMove:
    {
        const Math::Vector3 current = t.LocalPosition();
        if (_isFrom)
            t.SetLocalPosition(from(current));
        tween = Tweens::LocalMove(t, _isFrom ? current : end, _duration);
        break;
    }
    case TweenComponentType::Rotate:
    {
        const Math::Vector3 current = t.EulerAngles();
        if (_isFrom)
            t.SetEulerAngles(from(current));
        tween = Tweens::Rotate(t, _isFrom ? current : end, _duration);
        break;
    }
    case TweenComponentType::LocalRotate:
    {
        const Math::Vector3 current = t.LocalEulerAngles();
        if (_isFrom)
            t.SetLocalEulerAngles(from(current));
        tween = Tweens::LocalRotate(t, _isFrom ? current : end, _duration);
        break;
    }
    // Handles Scale, and any other value that reaches this function without a case of its own.
    default:
    {
        const Math::Vector3 current = t.LocalScale();
        if (_isFrom)
            t.SetLocalScale(from(current));
        tween = Tweens::Scale(t, _isFrom ? current : end, _duration);
        break;
    }
    }
    // As with value tweens, a "from" destination is already absolute and must not be taken as an
    // offset.
    if (!_isFrom)
        tween.SetRelative(_isRelative);
    return tween;
}

// Lists the authored settings but not the _tween handle, so copying by this list does not make two
// components share one running tween. A new authored field has to be added here to be included.
const Core::FieldList& TweenComponent::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<TweenComponent>()
                                            .Add("_animationType", &TweenComponent::_animationType)
                                            .Add("_endValueV3", &TweenComponent::_endValueV3)
                                            .Add("_endValueV2", &TweenComponent::_endValueV2)
                                            .Add("_endValueFloat", &TweenComponent::_endValueFloat)
                                            .Add("_endValueColor", &TweenComponent::_endValueColor)
                                            .Add("_duration", &TweenComponent::_duration)
                                            .Add("_delay", &TweenComponent::_delay)
                                            .Add("_easeType", &TweenComponent::_easeType)
                                            .Add("_loops", &TweenComponent::_loops)
                                            .Add("_loopType", &TweenComponent::_loopType)
                                            .Add("_isRelative", &TweenComponent::_isRelative)
                                            .Add("_isFrom", &TweenComponent::_isFrom)
                                            .Add("_autoPlay", &TweenComponent::_autoPlay)
                                            .Add("_autoKill", &TweenComponent::_autoKill)
                                            .Add("_unscaled", &TweenComponent::_unscaled)
                                            .Add("_id", &TweenComponent::_id)
                                            .Add("_onComplete", &TweenComponent::_onComplete);
    return list;
}

} // namespace Engine::Tween
