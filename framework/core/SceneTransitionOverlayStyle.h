#pragma once

#include "platform/math/Color.h"
#include "platform/math/Curve.h"

namespace Engine::Core
{
class FieldList;
}

namespace DIVovoziDozo
{

// Look and timing of the loading overlay, held inside the framework settings asset (which is why it lives here,
// beside the settings, rather than with the overlay) and handed to the overlay by the scene-flow host. Properties
// apply the reading rules: durations never below 0, the cap within 0..1, a missing curve as the default ease.
class SceneTransitionOverlayStyle
{
  public:
    float FadeInDuration() const;
    float FadeOutDuration() const;
    float MinVisibleSeconds() const;
    bool HideProgressWhenInstant() const { return _hideProgressWhenInstant; }
    bool UseTimeProgress() const { return _useTimeProgress; }
    // 0 means: use MinVisibleSeconds.
    float TimeProgressDuration() const;
    float TimeProgressCap() const;
    Engine::Math::Curve FadeInCurve() const;
    Engine::Math::Curve FadeOutCurve() const;
    Engine::Math::Color BackgroundColor() const { return _backgroundColor; }
    Engine::Math::Color LabelColor() const { return _labelColor; }
    Engine::Math::Color ProgressFillColor() const { return _progressFillColor; }
    bool BlockRaycasts() const { return _blockRaycasts; }

    // Ease-in-out from (0, 0) to (1, 1).
    static Engine::Math::Curve NewDefaultCurve();

    static const Engine::Core::FieldList& Fields();

    float _fadeInDuration = 0.35f;
    float _fadeOutDuration = 0.25f;
    float _minVisibleSeconds = 0.0f;
    bool _hideProgressWhenInstant = false;
    bool _useTimeProgress = false;
    float _timeProgressDuration = 0.0f;
    float _timeProgressCap = 0.9f;
    Engine::Math::Curve _fadeInCurve = NewDefaultCurve();
    Engine::Math::Curve _fadeOutCurve = NewDefaultCurve();
    Engine::Math::Color _backgroundColor{0.0f, 0.0f, 0.0f, 0.72f};
    Engine::Math::Color _labelColor = Engine::Math::Color::White();
    Engine::Math::Color _progressFillColor = Engine::Math::Color::White();
    bool _blockRaycasts = true;
};

} // namespace DIVovoziDozo
