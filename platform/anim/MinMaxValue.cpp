/*
 * Resolves a setting that is either one constant or a range, with `mode` deciding on each read
 * which members count.
 */
#include "platform/anim/MinMaxValue.h"

#include "platform/core/Fields.h"

#include <algorithm>

namespace Engine::Anim
{

float MinMaxValue::Max() const
{
    // Taking the larger bound lets them be entered in either order: 5 and 2 still give 5.
    return mode == MinMaxMode::Constant ? constant : std::max(constantMin, constantMax);
}

float MinMaxValue::Min() const
{
    return mode == MinMaxMode::Constant ? constant : std::min(constantMin, constantMax);
}

float MinMaxValue::Evaluate(float random) const
{
    if (mode == MinMaxMode::Constant)
        return constant;
    // Not clamped: bounds 2 and 6 with 0.25 give 3, while 1.5 would give 8.
    return constantMin + (constantMax - constantMin) * random;
}

const Core::FieldList& MinMaxValue::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<MinMaxValue>()
                                            .Add("mode", &MinMaxValue::mode)
                                            .Add("constant", &MinMaxValue::constant)
                                            .Add("constantMin", &MinMaxValue::constantMin)
                                            .Add("constantMax", &MinMaxValue::constantMax);
    return list;
}

} // namespace Engine::Anim
