/*
 * Reading rules for a screen's show and hide animation, applied when a value is asked for and not
 * when it is stored. The fields are public and can hold anything, so code that reads one directly
 * skips the limits and fallbacks. Curve lookups form a chain in which each step is used only if
 * the one before is empty.
 */
#include "framework/ui/UIScreenTransitionSettings.h"

#include "platform/core/Fields.h"

#include <algorithm>

namespace DIVovoziDozo::UI
{

const Engine::Math::Curve& UIScreenTransitionSettings::DefaultCurve()
{
    // Built on the first call, so a settings object made during static start-up still gets a
    // finished curve for its member initialisers.
    static const Engine::Math::Curve curve = Engine::Math::Curve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    return curve;
}

float UIScreenTransitionSettings::EnterDuration() const
{
    // With 0 as the first argument a NaN duration also gives 0, since the comparison with NaN is
    // false.
    return std::max(0.0f, _enterDuration);
}

float UIScreenTransitionSettings::ExitDuration() const
{
    return std::max(0.0f, _exitDuration);
}

Engine::Math::Curve UIScreenTransitionSettings::EnterCurve() const
{
    return _enterCurve.Length() == 0 ? DefaultCurve() : _enterCurve;
}

Engine::Math::Curve UIScreenTransitionSettings::ExitCurve() const
{
    return _exitCurve.Length() == 0 ? DefaultCurve() : _exitCurve;
}

float UIScreenTransitionSettings::HiddenScaleMultiplier() const
{
    // A stored 0.94 passes unchanged, 3 reads as 2 and -1 reads as 0.
    return std::clamp(_hiddenScaleMultiplier, 0.0f, 2.0f);
}

Engine::Math::Curve UIScreenTransitionSettings::EnterScaleCurve() const
{
    // Goes through EnterCurve(), not the field, so when both curves are empty the result is still
    // DefaultCurve().
    return _enterScaleCurve.Length() == 0 ? EnterCurve() : _enterScaleCurve;
}

Engine::Math::Curve UIScreenTransitionSettings::ExitScaleCurve() const
{
    return _exitScaleCurve.Length() == 0 ? ExitCurve() : _exitScaleCurve;
}

const Engine::Core::FieldList& UIScreenTransitionSettings::Fields()
{
    using S = UIScreenTransitionSettings;
    // Binds the raw members, so a duration of -1 written through this list stays -1 in the field
    // and becomes 0 only in the getter.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<S>()
                                                    .Add("_enabled", &S::_enabled)
                                                    .Add("_useUnscaledTime", &S::_useUnscaledTime)
                                                    .Add("_useScale", &S::_useScale)
                                                    .Add("_enterDuration", &S::_enterDuration)
                                                    .Add("_exitDuration", &S::_exitDuration)
                                                    .Add("_enterCurve", &S::_enterCurve)
                                                    .Add("_exitCurve", &S::_exitCurve)
                                                    .Add("_hiddenScaleMultiplier", &S::_hiddenScaleMultiplier)
                                                    .Add("_enterScaleCurve", &S::_enterScaleCurve)
                                                    .Add("_exitScaleCurve", &S::_exitScaleCurve);
    return list;
}

} // namespace DIVovoziDozo::UI
