#pragma once

#include "framework/core/SceneTransitionOverlayStyle.h"
#include "framework/records/AppState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiGroup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace DIVovoziDozo::UI
{

// The single full-screen loading overlay of scene changes: a dimmed background, a status label, an optional
// progress bar that also advances with time while the real load lags, and an optional cancel button, faded in and
// out on real time. A hide requested before the minimum visible time is postponed unless a newer show comes first.
class SceneTransitionOverlay : public Engine::World::Component
{
  public:
    static SceneTransitionOverlay* Active() { return _active.Get(); }

    // Copies the style (the built-in look when null) and recolours the visuals.
    void ApplyStyle(const SceneTransitionOverlayStyle* style);
    // "Loading..." for an empty state text, else "Loading " followed by it.
    void Show(SceneFlow::AppState targetState, const std::string& state, bool allowCancel);
    void SetProgress(float value);
    void Hide();
    void HideImmediate();

    // What the bar shows now (also without a bar).
    float DisplayProgress() const;
    bool IsProgressBarShown() const;
    SceneFlow::AppState PendingState() const { return _pendingState; }

    static const Engine::Core::FieldList& Fields();
    static void ResetState() { _active = nullptr; }

    // Authored.
    Engine::World::Ref<Engine::UI::UiGroup> _canvasGroup;
    Engine::World::Ref<Engine::UI::RichTextLabel> _stateLabel;
    Engine::World::Ref<Engine::UI::Slider> _progressSlider;
    Engine::World::Ref<Engine::UI::Image> _progressFill;
    Engine::World::Ref<Engine::UI::Button> _cancelButton;
    Engine::World::Ref<Engine::UI::Image> _backgroundImage;
    bool _dontDestroyOnLoad = true;
    // The raycast setting used when no style is given.
    bool _blockRaycasts = true;

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    void Recolour();
    void RefreshBar();
    void SetCancelButton(bool shown);
    void OnCancelClicked();
    void FadeTo(float alpha, float duration, const Engine::Math::Curve& curve, bool deactivateAtEnd);
    void FadeOut();
    void FinishHidden();
    void StopTimeProgress();
    void StopPostponedHide();
    Engine::World::Routine TimeProgressRoutine();
    Engine::World::Routine PostponedHideRoutine(float delay, std::uint64_t token);

    SceneTransitionOverlayStyle _style;
    bool _styleBlocksRaycasts = true;
    SceneFlow::AppState _pendingState = SceneFlow::AppState::Bootstrap;
    float _sceneProgress = 0.0f;
    bool _sceneProgressComplete = false;
    bool _sawProgressSample = false;
    double _lastShownTime = -1.0;
    std::uint64_t _showToken = 0;
    std::optional<Engine::Tween::Tween> _fade;
    Engine::World::RoutineHandle _postponedHide;
    Engine::World::RoutineHandle _timeProgress;
    Engine::Core::Subscription _cancelSubscription;

    // Weak: an object destroyed without its callbacks (an engine reset) reads as none.
    static Engine::World::Ref<SceneTransitionOverlay> _active;
};

} // namespace DIVovoziDozo::UI
