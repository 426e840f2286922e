/*
 * Shows and hides a screen, either at once or through a tween that runs from 0 to 1 and drives
 * alpha and scale through curves. Show and Hide try the animated path first and fall back to the
 * immediate one when transitions are disabled or there is no group. Both directions share
 * _sequence, and each path stops the running tween before it changes anything, so the newest call
 * wins. OnCreate has to run first, as it finds the group and records the resting scale the paths
 * return to.
 */
#include "framework/ui/UIScreen.h"

#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Tweens.h"

namespace DIVovoziDozo::UI
{

const Engine::Core::FieldList& UIScreen::Fields()
{
    using S = UIScreen;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<S>()
                                                    .Add("_screenId", &S::_screenId)
                                                    .Add("_canvasGroup", &S::_canvasGroup)
                                                    .Add("_disableRaycastsWhenHidden", &S::_disableRaycastsWhenHidden)
                                                    .Add("_overrideTransitionSettings", &S::_overrideTransitionSettings)
                                                    .Add("_customTransitions", &S::_customTransitions);
    return list;
}

void UIScreen::OnCreate()
{
    // A screen without an id of its own goes by its object's name.
    if (_screenId.empty())
        _screenId = Object().Name();
    if (!_canvasGroup)
        _canvasGroup = GetComponent<Engine::UI::UiGroup>();
    if (!_canvasGroup)
        _canvasGroup = Object().AddComponent<Engine::UI::UiGroup>();
    // Read before HideImmediate, which writes this value back to the transform. The other way
    // round, a screen authored at scale 2 would be reset to the default of 1 and recorded as 1.
    _initialScale = Transform().LocalScale();
    HideImmediate();
}

void UIScreen::OnDestroy()
{
    StopSequences();
}

void UIScreen::ApplyTransitionSettings(const UIScreenTransitionSettings* globalSettings)
{
    if (_overrideTransitionSettings)
        _runtimeTransitions = _customTransitions.Clone();
    else if (globalSettings != nullptr)
        _runtimeTransitions = globalSettings->Clone();
    else
        _runtimeTransitions = UIScreenTransitionSettings::CreateDefault();
}

const UIScreenTransitionSettings& UIScreen::RuntimeTransitions()
{
    // Reached when a screen animates before ApplyTransitionSettings was called. The shared
    // settings are not known here, so the choice is between custom and default, and it is kept
    // until settings are applied.
    if (!_runtimeTransitions)
        _runtimeTransitions =
            _overrideTransitionSettings ? _customTransitions.Clone() : UIScreenTransitionSettings::CreateDefault();
    return *_runtimeTransitions;
}

void UIScreen::StopSequences()
{
    // Killed before the reset, which gives up the handle needed to stop the tween.
    if (_sequence)
        _sequence->Kill();
    _sequence.reset();
}

void UIScreen::Show(const std::any& context, bool animated)
{
    if (animated && TryAnimatedShow(context))
        return;
    ShowImmediate(context);
}

void UIScreen::Hide(bool animated)
{
    if (animated && TryAnimatedHide())
        return;
    HideImmediate();
}

void UIScreen::ShowImmediate(const std::any& context)
{
    // A tween still in flight would go on writing alpha and scale over the values set below.
    StopSequences();
    Object().SetActive(true);
    Transform().SetLocalScale(_initialScale);
    if (_canvasGroup)
    {
        _canvasGroup->SetAlpha(1.0f);
        _canvasGroup->SetBlocksRaycasts(true);
        _canvasGroup->SetInteractable(true);
    }
    // Runs last, so the subclass finds the object active, opaque and at its resting scale.
    OnShow(context);
}

void UIScreen::HideImmediate()
{
    StopSequences();
    OnHide();
    if (_canvasGroup)
    {
        _canvasGroup->SetAlpha(0.0f);
        // With the flag off, a hidden screen keeps its input flags and is only made transparent
        // and inactive.
        if (_disableRaycastsWhenHidden)
        {
            _canvasGroup->SetBlocksRaycasts(false);
            _canvasGroup->SetInteractable(false);
        }
    }
    // A stopped tween may have left the scale partway, so the resting value is put back.
    Transform().SetLocalScale(_initialScale);
    Object().SetActive(false);
}

bool UIScreen::TryAnimatedShow(const std::any& context)
{
    // Copied, so the values read after OnShow match those used before it even if the subclass
    // applies other settings there.
    const UIScreenTransitionSettings settings = RuntimeTransitions();
    // Refused before anything has changed, so the caller can take the immediate path and OnShow
    // still runs once.
    if (!settings.Enabled() || !_canvasGroup)
        return false;
    StopSequences();
    Object().SetActive(true);
    if (_disableRaycastsWhenHidden)
    {
        // Input stays off during the entrance and returns in OnComplete, so a half-visible screen
        // does not react.
        _canvasGroup->SetBlocksRaycasts(false);
        _canvasGroup->SetInteractable(false);
    }
    // The hidden look is set now rather than by the tween's first step, so the resting look does
    // not flash up beforehand.
    _canvasGroup->SetAlpha(0.0f);
    const Engine::Math::Vector3 initial = _initialScale;
    // A resting scale of 2 with a multiplier of 0.9 starts at 1.8; when the scale curve gives 0.5,
    // the setter writes 1.8 + 0.2 * 0.5 = 1.9.
    const Engine::Math::Vector3 hidden = settings.UseScale() ? initial * settings.HiddenScaleMultiplier() : initial;
    Transform().SetLocalScale(hidden);
    OnShow(context);

    // The curves shape the motion, which is why the tween itself is linear. They are copied into
    // the setter because it outlives this call.
    const Engine::Math::Curve alphaCurve = settings.EnterCurve();
    const Engine::Math::Curve scaleCurve = settings.EnterScaleCurve();
    const bool useScale = settings.UseScale();
    // The callbacks hold a Ref instead of a raw pointer, so they can tell that the screen is gone
    // and stop.
    Engine::World::Ref<UIScreen> self(this);
    // Shared by the getter and the setter, which both outlive this function.
    auto progress = std::make_shared<float>(0.0f);
    _sequence = Engine::Tween::Tweens::To([progress] { return *progress; },
                                          [self, progress, alphaCurve, scaleCurve, hidden, initial, useScale](float t)
                                          {
                                              *progress = t;
                                              if (!self)
                                                  return;
                                              if (self->_canvasGroup)
                                                  self->_canvasGroup->SetAlpha(alphaCurve.Evaluate(t));
                                              if (useScale)
                                                  self->Transform().SetLocalScale(hidden + (initial - hidden) *
                                                                                               scaleCurve.Evaluate(t));
                                          },
                                          1.0f, settings.EnterDuration())
                    .SetEase(Engine::Tween::Ease::Linear)
                    .UseUnscaledTime(settings.UseUnscaledTime())
                    .SetTarget(this, [self] { return self.IsAlive(); })
                    .OnComplete(
                        [self, initial]
                        {
                            if (!self)
                                return;
                            if (self->_canvasGroup)
                            {
                                // Sets the exact end state, whatever the curve gives at 1.
                                self->_canvasGroup->SetAlpha(1.0f);
                                self->_canvasGroup->SetBlocksRaycasts(true);
                                self->_canvasGroup->SetInteractable(true);
                            }
                            self->Transform().SetLocalScale(initial);
                            self->_sequence.reset();
                        });
    return true;
}

bool UIScreen::TryAnimatedHide()
{
    const UIScreenTransitionSettings settings = RuntimeTransitions();
    if (!settings.Enabled() || !_canvasGroup)
        return false;
    StopSequences();
    // The subclass is told at the start of the exit, while the screen can still be seen.
    OnHide();
    if (_disableRaycastsWhenHidden)
    {
        _canvasGroup->SetBlocksRaycasts(false);
        _canvasGroup->SetInteractable(false);
    }
    const Engine::Math::Vector3 initial = _initialScale;
    const Engine::Math::Vector3 target = settings.UseScale() ? initial * settings.HiddenScaleMultiplier() : initial;
    // The exit starts from the present alpha and scale, so a hide that interrupts an entrance does
    // not jump to full first. From alpha 0.6, a curve value of 0.5 gives 0.6 * (1 - 0.5) = 0.3.
    const float startAlpha = _canvasGroup->Alpha();
    const Engine::Math::Vector3 startScale = Transform().LocalScale();
    const Engine::Math::Curve alphaCurve = settings.ExitCurve();
    const Engine::Math::Curve scaleCurve = settings.ExitScaleCurve();
    const bool useScale = settings.UseScale();
    Engine::World::Ref<UIScreen> self(this);
    auto progress = std::make_shared<float>(0.0f);
    _sequence =
        Engine::Tween::Tweens::To(
            [progress] { return *progress; },
            [self, progress, alphaCurve, scaleCurve, startAlpha, startScale, target, useScale](float t)
            {
                *progress = t;
                if (!self)
                    return;
                if (self->_canvasGroup)
                    self->_canvasGroup->SetAlpha(startAlpha * (1.0f - alphaCurve.Evaluate(t)));
                if (useScale)
                    self->Transform().SetLocalScale(startScale + (target - startScale) * scaleCurve.Evaluate(t));
            },
            1.0f, settings.ExitDuration())
            .SetEase(Engine::Tween::Ease::Linear)
            .UseUnscaledTime(settings.UseUnscaledTime())
            .SetTarget(this, [self] { return self.IsAlive(); })
            .OnComplete(
                [self, initial]
                {
                    if (!self)
                        return;
                    if (self->_canvasGroup)
                        self->_canvasGroup->SetAlpha(0.0f);
                    // Alpha is 0 by now, so the return to the resting scale is not seen.
                    self->Transform().SetLocalScale(initial);
                    self->Object().SetActive(false);
                    self->_sequence.reset();
                });
    return true;
}

} // namespace DIVovoziDozo::UI
