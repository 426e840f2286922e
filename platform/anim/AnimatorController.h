#pragma once

#include "platform/anim/AnimationClip.h"
#include "platform/assets/Asset.h"
#include "platform/assets/AssetRef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Core
{
class FieldList;
}

namespace Engine::Anim
{

enum class AnimatorParameterType
{
    Float,
    Int,
    Bool,
    // A bool that stays set until a transition consumes it or it is reset.
    Trigger,
};

enum class AnimatorConditionMode
{
    // Bool true / trigger set.
    If,
    // Bool false.
    IfNot,
    Greater,
    Less,
    Equals,
    NotEqual,
};

struct AnimatorControllerParameter
{
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int32_t defaultInt = 0;
    bool defaultBool = false;

    static const Core::FieldList& Fields();
};

struct AnimatorCondition
{
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;

    static const Core::FieldList& Fields();
};

struct AnimatorState
{
    std::string name;
    // None: an empty state, one second long.
    Assets::AssetRef<AnimationClip> clip;
    float speed = 1.0f;

    static const Core::FieldList& Fields();
};

// From `from` (empty: from any state) to `to` when every condition holds and, with an exit time, once the source's
// normalised time passes `exitTime` (below 1: at that point of every loop). `duration` is in seconds; `offset` is
// the normalised time the target starts at. A transition with neither conditions nor exit time never fires.
struct AnimatorTransition
{
    std::string from;
    std::string to;
    bool hasExitTime = false;
    float exitTime = 0.75f;
    float duration = 0.25f;
    float offset = 0.0f;
    // Any-state transitions only: whether it may start while already in its target state.
    bool canTransitionToSelf = false;
    std::vector<AnimatorCondition> conditions;

    static const Core::FieldList& Fields();
};

// An authored state machine for an Animator: one layer of named states playing clips, parameters, transitions.
class AnimatorController : public Assets::Asset
{
  public:
    std::string layerName = "Base Layer";
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorState> states;
    // Empty: the first state.
    std::string defaultState;
    std::vector<AnimatorTransition> transitions;

    // The clips of its states, each once, in state order.
    std::vector<const AnimationClip*> Clips() const;

    static const Core::FieldList& Fields();
};

} // namespace Engine::Anim
