/*
 * Reads the overlay's stored values through limits, so that its user gets usable timings and
 * curves whatever was authored. The limits apply on reading only: the members keep their raw
 * values, and Fields exposes those raw members. Code that reads a member directly therefore
 * bypasses the rules.
 */
#include "framework/core/SceneTransitionOverlayStyle.h"

#include "platform/core/Fields.h"

#include <algorithm>

namespace DIVovoziDozo
{

float SceneTransitionOverlayStyle::FadeInDuration() const
{
    // A stored -0.5 reads as 0, while 0.35 passes unchanged.
    return std::max(0.0f, _fadeInDuration);
}

float SceneTransitionOverlayStyle::FadeOutDuration() const
{
    return std::max(0.0f, _fadeOutDuration);
}

float SceneTransitionOverlayStyle::MinVisibleSeconds() const
{
    return std::max(0.0f, _minVisibleSeconds);
}

float SceneTransitionOverlayStyle::TimeProgressDuration() const
{
    // A negative value also becomes 0 and so takes on the meaning of 0, which is to use
    // MinVisibleSeconds.
    return std::max(0.0f, _timeProgressDuration);
}

float SceneTransitionOverlayStyle::TimeProgressCap() const
{
    // Keeps the cap a fraction of the full bar: 1.4 reads as 1, -0.2 as 0, and the default 0.9
    // stays.
    return std::clamp(_timeProgressCap, 0.0f, 1.0f);
}

Engine::Math::Curve SceneTransitionOverlayStyle::FadeInCurve() const
{
    // The members start with the default curve, so this case arises only when an empty curve has
    // replaced it. The replacement is returned by value and not stored.
    return _fadeInCurve.Length() == 0 ? NewDefaultCurve() : _fadeInCurve;
}

Engine::Math::Curve SceneTransitionOverlayStyle::FadeOutCurve() const
{
    return _fadeOutCurve.Length() == 0 ? NewDefaultCurve() : _fadeOutCurve;
}

Engine::Math::Curve SceneTransitionOverlayStyle::NewDefaultCurve()
{
    return Engine::Math::Curve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
}

const Engine::Core::FieldList& SceneTransitionOverlayStyle::Fields()
{
    using S = SceneTransitionOverlayStyle;
    // These are the raw members, so a value set through the list is limited only when its getter
    // is called.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<S>()
                                                    .Add("_fadeInDuration", &S::_fadeInDuration)
                                                    .Add("_fadeOutDuration", &S::_fadeOutDuration)
                                                    .Add("_minVisibleSeconds", &S::_minVisibleSeconds)
                                                    .Add("_hideProgressWhenInstant", &S::_hideProgressWhenInstant)
                                                    .Add("_useTimeProgress", &S::_useTimeProgress)
                                                    .Add("_timeProgressDuration", &S::_timeProgressDuration)
                                                    .Add("_timeProgressCap", &S::_timeProgressCap)
                                                    .Add("_fadeInCurve", &S::_fadeInCurve)
                                                    .Add("_fadeOutCurve", &S::_fadeOutCurve)
                                                    .Add("_backgroundColor", &S::_backgroundColor)
                                                    .Add("_labelColor", &S::_labelColor)
                                                    .Add("_progressFillColor", &S::_progressFillColor)
                                                    .Add("_blockRaycasts", &S::_blockRaycasts);
    return list;
}

} // namespace DIVovoziDozo
