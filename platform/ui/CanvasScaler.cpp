/*
 * Computes how many screen pixels one canvas unit covers, either as a fixed factor or from the
 * screen and reference sizes.
 */
#include "platform/ui/CanvasScaler.h"

#include "platform/core/Fields.h"
#include "platform/math/Scalar.h"

#include <cmath>

namespace Engine::UI
{

float CanvasScaler::FactorFor(float screenWidth, float screenHeight) const
{
    if (_scaleMode == CanvasScaleMode::ConstantPixelSize)
        return _scaleFactor > 0.0f ? _scaleFactor : 1.0f;
    // The negated comparisons reject NaN as well as zero and negative sizes, none of which the
    // logarithms below could use.
    if (!(_referenceResolution.x > 0.0f) || !(_referenceResolution.y > 0.0f) || !(screenWidth > 0.0f) ||
        !(screenHeight > 0.0f))
        return 1.0f;
    // Blending logarithms makes opposite changes cancel: double the width and half the height at
    // match 0.5 give 1 + (-1 - 1) * 0.5 = 0, so a factor of 1.
    const float logWidth = std::log2(screenWidth / _referenceResolution.x);
    const float logHeight = std::log2(screenHeight / _referenceResolution.y);
    const float match = Math::Clamp01(_match);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

const Core::FieldList& CanvasScaler::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<CanvasScaler>()
            .Add("_scaleMode", &CanvasScaler::_scaleMode, Core::FieldFlags::Authored)
            .Add("_scaleFactor", &CanvasScaler::_scaleFactor, Core::FieldFlags::Authored)
            .Add("_referenceResolution", &CanvasScaler::_referenceResolution, Core::FieldFlags::Authored)
            .Add("_match", &CanvasScaler::_match, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
