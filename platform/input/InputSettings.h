#pragma once

#include "platform/core/Fields.h"
#include "platform/core/Object.h"

namespace Engine::Input
{

// Input timing and thresholds. The members keep the names game code reads by name through the field list
// ("defaultTapTime", "multiTapDelayTime"); the defaults are the usual ones.
class InputSettings : public Core::Object
{
  public:
    // Longest press that still counts as a tap, seconds.
    float defaultTapTime = 0.2f;
    // Longest gap between the taps of a multi-tap, seconds.
    float multiTapDelayTime = 0.75f;
    // Hold interactions without their own duration, seconds.
    float defaultHoldTime = 0.4f;
    // Actuation at which a button counts as pressed.
    float defaultButtonPressPoint = 0.5f;
    // A pressed button is released below press point x this factor.
    float buttonReleaseThreshold = 0.75f;

    std::string Name() const override { return "InputSettings"; }
    float ReleasePoint(float pressPoint) const { return pressPoint * buttonReleaseThreshold; }

    static const Core::FieldList& Fields();
};

} // namespace Engine::Input
