#pragma once

#include "platform/math/Vector2.h"
#include "platform/ui/UiComponent.h"

namespace Engine::UI
{

enum class CanvasScaleMode
{
    ConstantPixelSize,
    ScaleWithScreenSize,
};

// How a root canvas maps its units to screen pixels. Scale with screen size: scale = 2^lerp(log2(w / refW),
// log2(h / refH), match), so match 0 follows the width and 1 the height.
class CanvasScaler : public UiComponent
{
  public:
    CanvasScaleMode ScaleMode() const { return _scaleMode; }
    void SetScaleMode(CanvasScaleMode mode) { _scaleMode = mode; }
    // Constant pixel size mode.
    float ScaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float factor) { _scaleFactor = factor; }
    Math::Vector2 ReferenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(Math::Vector2 resolution) { _referenceResolution = resolution; }
    float MatchWidthOrHeight() const { return _match; }
    void SetMatchWidthOrHeight(float match) { _match = match; }

    // The factor for a screen of this size (positive; 1 for degenerate settings).
    float FactorFor(float screenWidth, float screenHeight) const;

    static const Core::FieldList& Fields();

  private:
    CanvasScaleMode _scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    float _scaleFactor = 1.0f;
    Math::Vector2 _referenceResolution{1080.0f, 1920.0f};
    float _match = 0.0f;
};

} // namespace Engine::UI
