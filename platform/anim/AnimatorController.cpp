/*
 * Describes the animator controller's data as lists that pair a text name with a member pointer,
 * and gathers the clips its states use. A controller holds parameters, states and transitions, and
 * a transition holds conditions, so the five lists together cover the nested structure. Each list
 * is a function-local static, built on the first call and returned by reference afterwards.
 */
#include "platform/anim/AnimatorController.h"

#include "platform/core/Fields.h"

#include <algorithm>

namespace Engine::Anim
{

const Core::FieldList& AnimatorControllerParameter::Fields()
{
    // The three defaults are listed whatever `type` says, so the list has the same shape for a
    // float, an integer or a bool parameter.
    static const Core::FieldList list = Core::FieldList::Of<AnimatorControllerParameter>()
                                            .Add("name", &AnimatorControllerParameter::name)
                                            .Add("type", &AnimatorControllerParameter::type)
                                            .Add("defaultFloat", &AnimatorControllerParameter::defaultFloat)
                                            .Add("defaultInt", &AnimatorControllerParameter::defaultInt)
                                            .Add("defaultBool", &AnimatorControllerParameter::defaultBool);
    return list;
}

const Core::FieldList& AnimatorCondition::Fields()
{
    // The condition refers to its parameter by name, so renaming a parameter means changing the
    // conditions that mention it too.
    static const Core::FieldList list = Core::FieldList::Of<AnimatorCondition>()
                                            .Add("parameter", &AnimatorCondition::parameter)
                                            .Add("mode", &AnimatorCondition::mode)
                                            .Add("threshold", &AnimatorCondition::threshold);
    return list;
}

const Core::FieldList& AnimatorState::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<AnimatorState>()
                                            .Add("name", &AnimatorState::name)
                                            .Add("clip", &AnimatorState::clip)
                                            .Add("speed", &AnimatorState::speed);
    return list;
}

const Core::FieldList& AnimatorTransition::Fields()
{
    // Both ends are state names here, while the Animator's runtime copy holds indices, with -1
    // standing for any state.
    static const Core::FieldList list = Core::FieldList::Of<AnimatorTransition>()
                                            .Add("from", &AnimatorTransition::from)
                                            .Add("to", &AnimatorTransition::to)
                                            .Add("hasExitTime", &AnimatorTransition::hasExitTime)
                                            .Add("exitTime", &AnimatorTransition::exitTime)
                                            .Add("duration", &AnimatorTransition::duration)
                                            .Add("offset", &AnimatorTransition::offset)
                                            .Add("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf)
                                            .Add("conditions", &AnimatorTransition::conditions);
    return list;
}

std::vector<const AnimationClip*> AnimatorController::Clips() const
{
    // Keeps the order of first use: states with clips A, none, B, A give A, B. The returned
    // pointers carry no ownership.
    std::vector<const AnimationClip*> clips;
    for (const AnimatorState& state : states)
    {
        const AnimationClip* clip = state.clip.Get();
        // The null test skips states without a clip. The search compares addresses, so two
        // separate clips with equal content both stay in the result.
        if (clip != nullptr && std::find(clips.begin(), clips.end(), clip) == clips.end())
            clips.push_back(clip);
    }
    return clips;
}

const Core::FieldList& AnimatorController::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<AnimatorController>()
                                            .Add("layerName", &AnimatorController::layerName)
                                            .Add("parameters", &AnimatorController::parameters)
                                            .Add("states", &AnimatorController::states)
                                            .Add("defaultState", &AnimatorController::defaultState)
                                            .Add("transitions", &AnimatorController::transitions);
    return list;
}

} // namespace Engine::Anim
