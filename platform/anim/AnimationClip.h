#pragma once

#include "platform/assets/Asset.h"
#include "platform/math/Curve.h"

#include <string>
#include <vector>

namespace Engine::Core
{
class FieldList;
}

namespace Engine::Anim
{

// One animated value of a clip. `path` names the object relative to the animated root ("" = the root itself,
// "Panel/Icon" = direct children by name). `component` and `property` name the value:
//   "Transform": "localPosition.x|y|z", "localEulerAngles.x|y|z", "localScale.x|y|z"
//   "SceneObject": "active" (the object is active while the curve is above 0.5)
//   any other component by its type name (short or full, e.g. "UiGroup"): one of its float fields by field name
//   (e.g. "_alpha" for group alpha).
struct AnimationCurveBinding
{
    std::string path;
    std::string component = "Transform";
    std::string property;
    Math::Curve curve;

    static const Core::FieldList& Fields();
};

// Keyframed values of a subtree over time; no skinning. Its length is the authored `length` when positive, else
// the time of its last key.
class AnimationClip : public Assets::Asset
{
  public:
    float length = 0.0f;
    bool loop = false;
    std::vector<AnimationCurveBinding> curves;

    float Length() const;
    bool IsLooping() const { return loop; }

    static const Core::FieldList& Fields();
};

} // namespace Engine::Anim
