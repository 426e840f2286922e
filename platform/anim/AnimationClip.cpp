/*
 * Holds the keyframe data of a clip, lists its fields by name and works out how long the clip
 * lasts.
 */
#include "platform/anim/AnimationClip.h"

#include "platform/core/Fields.h"

#include <algorithm>

namespace Engine::Anim
{

const Core::FieldList& AnimationCurveBinding::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<AnimationCurveBinding>()
                                            .Add("path", &AnimationCurveBinding::path)
                                            .Add("component", &AnimationCurveBinding::component)
                                            .Add("property", &AnimationCurveBinding::property)
                                            .Add("curve", &AnimationCurveBinding::curve);
    return list;
}

float AnimationClip::Length() const
{
    // The authored length wins even over later keys: with length 1 and a last key at 3, the result
    // is 1.
    if (length > 0.0f)
        return length;
    float last = 0.0f;
    // Curves ending at 0.5 and 2 give 2, and a clip without keys gives 0. The last key stands for
    // the latest, which relies on keys being in time order.
    for (const AnimationCurveBinding& binding : curves)
        if (!binding.curve.Keys().empty())
            last = std::max(last, binding.curve.Keys().back().time);
    return last;
}

const Core::FieldList& AnimationClip::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<AnimationClip>()
                                            .Add("length", &AnimationClip::length)
                                            .Add("loop", &AnimationClip::loop)
                                            .Add("curves", &AnimationClip::curves);
    return list;
}

} // namespace Engine::Anim
