/*
 * Covers a scene transition with a fading overlay that has a label, a progress bar and a cancel
 * button. Show activates the object, resets the progress and fades in; SetProgress feeds in the
 * scene's progress; Hide waits out the minimum visible time, then fades out and deactivates the
 * object. These paths share the time of the last Show, the progress flags and _showToken, by which
 * a postponed hide notices that a newer Show has taken over. Times are measured on the real clock,
 * independent of game time scaling.
 */
#include "framework/ui/SceneTransitionOverlay.h"

#include "framework/core/EventBus.h"
#include "framework/records/SceneTransitionCancelRequestEvent.h"
#include "platform/core/Fields.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Time.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiRect.h"

#include <algorithm>

namespace DIVovoziDozo::UI
{

using Engine::World::Time;

Engine::World::Ref<SceneTransitionOverlay> SceneTransitionOverlay::_active;

namespace
{
double Now()
{
    return Time::RealSinceStartExact();
}
} // namespace

const Engine::Core::FieldList& SceneTransitionOverlay::Fields()
{
    using O = SceneTransitionOverlay;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<O>()
                                                    .Add("_canvasGroup", &O::_canvasGroup)
                                                    .Add("_stateLabel", &O::_stateLabel)
                                                    .Add("_progressSlider", &O::_progressSlider)
                                                    .Add("_progressFill", &O::_progressFill)
                                                    .Add("_cancelButton", &O::_cancelButton)
                                                    .Add("_backgroundImage", &O::_backgroundImage)
                                                    .Add("_dontDestroyOnLoad", &O::_dontDestroyOnLoad)
                                                    .Add("_blockRaycasts", &O::_blockRaycasts);
    return list;
}

void SceneTransitionOverlay::OnCreate()
{
    // The first overlay stays in use; a later one destroys itself and returns before it takes over
    // _active or marks itself persistent.
    if (_active && _active.Get() != this)
    {
        Engine::World::Destroy(Object());
        return;
    }
    _active = this;
    // The lookups below only fill references that are still unset, so parts assigned beforehand
    // take precedence.
    if (!_canvasGroup)
        _canvasGroup = GetComponent<Engine::UI::UiGroup>();
    if (!_backgroundImage)
        if (auto* child = Transform().FindChild("Background"))
            _backgroundImage = child->Object().GetComponent<Engine::UI::Image>();
    if (!_progressFill && _progressSlider && _progressSlider->FillRect() != nullptr)
        _progressFill = _progressSlider->FillRect()->Object().GetComponent<Engine::UI::Image>();
    if (_dontDestroyOnLoad && Transform().Parent() == nullptr)
        Engine::World::Scenes::MarkPersistent(Object());
    if (_canvasGroup)
    {
        // The first Show fades from whatever alpha the group has, so it must start out
        // transparent.
        _canvasGroup->SetAlpha(0.0f);
        _canvasGroup->SetInteractable(false);
        _canvasGroup->SetBlocksRaycasts(false);
    }
    Object().SetActive(false);
    SetCancelButton(false);
    ApplyStyle(nullptr);
}

void SceneTransitionOverlay::OnDestroy()
{
    // A duplicate turned away in OnCreate also ends up here and must not clear the reference to
    // the overlay in use.
    if (_active.Get() == this)
        _active = nullptr;
    StopTimeProgress();
    if (_fade)
        _fade->Kill();
    // The listener captures this overlay, so it must not stay on the button after the overlay is
    // destroyed.
    if (_cancelButton && _cancelSubscription.IsValid())
        _cancelButton->OnClick().RemoveListener(_cancelSubscription);
    _cancelSubscription = {};
}

void SceneTransitionOverlay::ApplyStyle(const SceneTransitionOverlayStyle* style)
{
    if (style != nullptr)
    {
        _style = *style;
        // The raw copy above is overwritten with what the getters return, so wherever a getter's
        // answer differs from its field, the getter's answer is kept.
        _style._fadeInDuration = style->FadeInDuration();
        _style._fadeOutDuration = style->FadeOutDuration();
        _style._minVisibleSeconds = style->MinVisibleSeconds();
        _style._timeProgressDuration = style->TimeProgressDuration();
        _style._timeProgressCap = style->TimeProgressCap();
        _style._fadeInCurve = style->FadeInCurve();
        _style._fadeOutCurve = style->FadeOutCurve();
        _styleBlocksRaycasts = style->BlockRaycasts();
    }
    else
    {
        // The built-in look differs from a fresh style in its cap (1) and takes the raycast setting from here.
        _style = SceneTransitionOverlayStyle();
        _style._timeProgressCap = 1.0f;
        _styleBlocksRaycasts = _blockRaycasts;
    }
    Recolour();
}

void SceneTransitionOverlay::Recolour()
{
    if (_stateLabel)
        _stateLabel->SetColor(_style.LabelColor());
    if (_progressFill)
        _progressFill->SetColor(_style.ProgressFillColor());
    if (_backgroundImage)
        _backgroundImage->SetColor(_style.BackgroundColor());
}

void SceneTransitionOverlay::Show(SceneFlow::AppState targetState, const std::string& state, bool allowCancel)
{
    // The group carries the alpha and the input flags, so without it Show, Hide and HideImmediate
    // do nothing.
    if (!_canvasGroup)
        return;
    if (!_backgroundImage)
        if (auto* child = Transform().FindChild("Background"))
            _backgroundImage = child->Object().GetComponent<Engine::UI::Image>();
    Recolour();

    // Stopping the routine keeps an earlier postponed hide from closing this new show, and the
    // raised number makes one that still resumes give up.
    StopPostponedHide();
    ++_showToken;
    _lastShownTime = Now();

    Object().SetActive(true);
    _canvasGroup->SetInteractable(true);
    _canvasGroup->SetBlocksRaycasts(_styleBlocksRaycasts);

    // Kept for OnCancelClicked, which names this state in its request.
    _pendingState = targetState;
    if (_stateLabel)
        _stateLabel->SetText(state.empty() ? "Loading..." : "Loading " + state);
    SetCancelButton(allowCancel);

    _sawProgressSample = false;
    _sceneProgress = 0.0f;
    _sceneProgressComplete = false;
    // The previous show's routine ends first, so at most one routine refreshes the bar.
    StopTimeProgress();
    if (_progressSlider)
    {
        RefreshBar();
        if (_style.UseTimeProgress())
            _timeProgress = StartRoutine(TimeProgressRoutine());
    }
    // From the current alpha, so a show during a fade-out turns it around.
    FadeTo(1.0f, _style.FadeInDuration(), _style.FadeInCurve(), false);
}

void SceneTransitionOverlay::SetProgress(float value)
{
    if (!_progressSlider)
        return;
    _sceneProgress = std::clamp(value, 0.0f, 1.0f);
    // A value below 1 proves that loading takes time, which keeps the bar visible later. Reaching
    // 1 marks the scene complete, and a lower value afterwards does not undo that before the next
    // Show.
    if (_sceneProgress < 1.0f)
        _sawProgressSample = true;
    else
        _sceneProgressComplete = true;
    RefreshBar();
}

bool SceneTransitionOverlay::IsProgressBarShown() const
{
    // With time progress off and instant hiding on, the bar disappears only when 1 arrives without
    // an earlier sample: 0 straight to 1 hides it, while 0.4 and then 1 keeps it.
    return _style.UseTimeProgress() || !_style.HideProgressWhenInstant() || _sawProgressSample || _sceneProgress < 1.0f;
}

// Combines the reported progress with one driven by elapsed time and takes the larger, limited by
// the cap until the scene is complete. With cap 0.9, duration 2 s and 1 s elapsed, the timed part
// is 0.45: a reported 0.2 shows as 0.45, and a reported 0.95 is held at 0.9.
float SceneTransitionOverlay::DisplayProgress() const
{
    float p = _sceneProgress;
    const bool timeProgress = _style.UseTimeProgress();
    float q = p;
    if (timeProgress)
    {
        float cap = std::clamp(_style._timeProgressCap, 0.0f, 1.0f);
        // A cap of 0 would pin the bar to its start, so it is treated as 1.
        if (cap == 0.0f)
            cap = 1.0f;
        // Without a duration of its own the timed part runs over the minimum visible time; if that
        // is not positive either, the timed part stays 0 and only reported progress moves the bar.
        const float duration =
            _style.TimeProgressDuration() > 0.0f ? _style.TimeProgressDuration() : _style.MinVisibleSeconds();
        float t = 0.0f;
        if (duration > 0.0f && _lastShownTime >= 0.0)
            t = std::clamp(static_cast<float>((Now() - _lastShownTime) / duration), 0.0f, 1.0f) * cap;
        q = std::max(p, t);
        if (!_sceneProgressComplete)
            p = std::min(q, cap);
    }
    if (_sceneProgressComplete)
    {
        const double remaining = _style.MinVisibleSeconds() <= 0.0f || _lastShownTime < 0.0
                                     ? 0.0
                                     : std::max(0.0, _style.MinVisibleSeconds() - (Now() - _lastShownTime));
        p = timeProgress && remaining > 0.0 ? q : 1.0f;
    }
    return std::clamp(p, 0.0f, 1.0f);
}

void SceneTransitionOverlay::RefreshBar()
{
    if (!_progressSlider)
        return;
    const bool shown = IsProgressBarShown();
    // Visibility is decided anew on each refresh, since a new sample can change the answer.
    _progressSlider->Object().SetActive(shown);
    if (shown)
        _progressSlider->SetValueSilently(DisplayProgress());
}

void SceneTransitionOverlay::Hide()
{
    if (!_canvasGroup)
        return;
    // With a minimum of 1.5 s and 0.5 s since Show, 1 s remains; once the minimum has passed, the
    // result is 0 and the fade starts at once.
    const double remaining = _style.MinVisibleSeconds() <= 0.0f || _lastShownTime < 0.0
                                 ? 0.0
                                 : std::max(0.0, _style.MinVisibleSeconds() - (Now() - _lastShownTime));
    // An overlay that is not active has nothing on screen to keep up, so it skips the wait. While
    // the hide is postponed, the timed progress keeps running.
    if (remaining > 0.0 && Object().ActiveInHierarchy())
    {
        // A repeated Hide replaces the waiting routine with one for the time now left, so the
        // fade-out is neither doubled nor pushed back.
        StopPostponedHide();
        _postponedHide = StartRoutine(PostponedHideRoutine(static_cast<float>(remaining), _showToken));
        return;
    }
    StopTimeProgress();
    FadeOut();
}

void SceneTransitionOverlay::HideImmediate()
{
    if (!_canvasGroup)
        return;
    StopTimeProgress();
    StopPostponedHide();
    // A fade left running would go on writing alpha after it has been set to 0 below.
    if (_fade)
        _fade->Kill();
    _fade.reset();
    _canvasGroup->SetAlpha(0.0f);
    _canvasGroup->SetInteractable(false);
    _canvasGroup->SetBlocksRaycasts(false);
    Object().SetActive(false);
    SetCancelButton(false);
}

void SceneTransitionOverlay::FadeOut()
{
    FadeTo(0.0f, _style.FadeOutDuration(), _style.FadeOutCurve(), true);
}

void SceneTransitionOverlay::FinishHidden()
{
    if (_canvasGroup)
    {
        _canvasGroup->SetInteractable(false);
        _canvasGroup->SetBlocksRaycasts(false);
    }
    Object().SetActive(false);
}

void SceneTransitionOverlay::FadeTo(float alpha, float duration, const Engine::Math::Curve& curve, bool deactivateAtEnd)
{
    // Only one fade may write the alpha at a time; the new one starts from where the old one
    // stopped.
    if (_fade)
        _fade->Kill();
    _fade.reset();
    // Without a duration the end state is reached within this call and no tween is created.
    if (duration <= 0.0f)
    {
        _canvasGroup->SetAlpha(alpha);
        if (deactivateAtEnd)
            FinishHidden();
        return;
    }
    // The callbacks run later, when the group or the overlay may be gone, so they hold references
    // that are tested before use instead of a bare pointer.
    Engine::World::Ref<Engine::UI::UiGroup> group = _canvasGroup;
    Engine::World::Ref<SceneTransitionOverlay> self(this);
    _fade = Engine::Tween::Tweens::To([group] { return group ? group->Alpha() : 0.0f; },
                                      [group](float value)
                                      {
                                          if (group)
                                              group->SetAlpha(value);
                                      },
                                      alpha, duration)
                .SetEase(curve)
                .UseUnscaledTime()
                .SetTarget(this, [self] { return self.IsAlive(); })
                .OnComplete(
                    [self, deactivateAtEnd]
                    {
                        // A finished fade-in needs no clean-up; only a fade-out goes on to
                        // deactivate the overlay.
                        if (!deactivateAtEnd || !self)
                            return;
                        self->FinishHidden();
                        self->SetCancelButton(false);
                    });
}

void SceneTransitionOverlay::SetCancelButton(bool shown)
{
    if (!_cancelButton)
        return;
    // The old listener is removed even when the button is shown again, so repeated shows leave one
    // listener and a click publishes one request.
    if (_cancelSubscription.IsValid())
        _cancelButton->OnClick().RemoveListener(_cancelSubscription);
    _cancelSubscription = {};
    _cancelButton->Object().SetActive(shown);
    if (shown)
        _cancelSubscription = _cancelButton->OnClick().AddListener([this] { OnCancelClicked(); });
}

void SceneTransitionOverlay::OnCancelClicked()
{
    // Only asks for the cancel; the overlay stays up until Hide or HideImmediate is called.
    EventBus::Publish(SceneFlow::SceneTransitionCancelRequestEvent(_pendingState));
}

void SceneTransitionOverlay::StopTimeProgress()
{
    if (_timeProgress.IsValid())
        StopRoutine(_timeProgress);
    _timeProgress = {};
}

void SceneTransitionOverlay::StopPostponedHide()
{
    if (_postponedHide.IsValid())
        StopRoutine(_postponedHide);
    _postponedHide = {};
}

Engine::World::Routine SceneTransitionOverlay::TimeProgressRoutine()
{
    // The loop has no end of its own and runs until StopTimeProgress stops it.
    for (;;)
    {
        RefreshBar();
        co_await Engine::World::Wait::NextFrame();
    }
}

Engine::World::Routine SceneTransitionOverlay::PostponedHideRoutine(float delay, std::uint64_t token)
{
    co_await Engine::World::Wait::RealSeconds(delay);
    // The wait is over, so the handle is dropped and a later StopPostponedHide does not act on a
    // finished routine.
    _postponedHide = {};
    // If Show ran during the wait, a token of 3 meets a _showToken of 4, and the newer show is
    // left on screen.
    if (token != _showToken)
        co_return;
    StopTimeProgress();
    FadeOut();
}

} // namespace DIVovoziDozo::UI
