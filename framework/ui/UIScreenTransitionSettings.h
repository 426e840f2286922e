#pragma once

#include "platform/math/Curve.h"

namespace Engine::Core
{
class FieldList;
}

namespace DIVovoziDozo::UI
{

// The show and hide animation of a screen: alpha (and, when on, scale from a hidden multiplier) over real or game
// time. Properties apply the reading rules: durations never below 0, the multiplier within 0..2, missing curves as
// the shared default (the scale curves fall back to the alpha curves).
class UIScreenTransitionSettings
{
  public:
    bool Enabled() const { return _enabled; }
    bool UseUnscaledTime() const { return _useUnscaledTime; }
    bool UseScale() const { return _useScale; }
    float EnterDuration() const;
    float ExitDuration() const;
    Engine::Math::Curve EnterCurve() const;
    Engine::Math::Curve ExitCurve() const;
    float HiddenScaleMultiplier() const;
    Engine::Math::Curve EnterScaleCurve() const;
    Engine::Math::Curve ExitScaleCurve() const;

    static const Engine::Math::Curve& DefaultCurve();
    static UIScreenTransitionSettings CreateDefault() { return {}; }
    UIScreenTransitionSettings Clone() const { return *this; }

    static const Engine::Core::FieldList& Fields();

    bool _enabled = true;
    bool _useUnscaledTime = true;
    bool _useScale = true;
    float _enterDuration = 0.28f;
    float _exitDuration = 0.22f;
    Engine::Math::Curve _enterCurve = DefaultCurve();
    Engine::Math::Curve _exitCurve = DefaultCurve();
    float _hiddenScaleMultiplier = 0.94f;
    Engine::Math::Curve _enterScaleCurve = DefaultCurve();
    Engine::Math::Curve _exitScaleCurve = DefaultCurve();
};

} // namespace DIVovoziDozo::UI
