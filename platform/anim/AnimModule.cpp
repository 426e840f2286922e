/*
 * Registers the animation types by name and steps the live animation components once a frame.
 * InstallFrameHook adds Step to the animation phase; Step then goes through the live lists of
 * animators, clip animations, particle systems and navigation agents, in that order, and gives
 * each component scaled or unscaled time. StepEach keeps the components apart, so one that throws
 * a std::exception does not stop those after it.
 */
#include "platform/anim/AnimModule.h"

#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/NavAgent.h"
#include "platform/anim/NavMeshSurface.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/anim/ParticleSystemRenderer.h"
#include "platform/anim/VisualEffect.h"
#include "platform/anim/detail/LiveList.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <exception>

namespace Engine::Anim
{
namespace
{
// Id of the installed hook, 0 until the first installation. It can outlive the hook itself, so
// InstallFrameHook checks it against the ids that are still installed.
World::FrameHookId g_hook = 0;
constexpr const char* kModule = "Engine.Anim";

// Errors of one component are logged against it and the step goes on.
template <class T, class Fn> void StepEach(Fn&& step)
{
    // Works on a snapshot because a step may enable, disable or destroy components, which changes
    // the live list during the loop. A component added meanwhile is not in the snapshot and waits
    // for the next step.
    for (T* item : detail::LiveList<T>::Snapshot())
    {
        // Contains has to come first: a component destroyed by an earlier step leaves a dangling
        // pointer in the snapshot, which may be looked up but not dereferenced as IsAlive does.
        // The live list can have lost a component that was merely disabled too, and that one is
        // skipped as well.
        if (!detail::LiveList<T>::Contains(item) || !item->IsAlive() || !item->IsActiveAndEnabled())
            continue;
        try
        {
            step(*item);
        }
        catch (const std::exception& error)
        {
            // Only std::exception is caught here; anything else thrown leaves Step and ends it for
            // the remaining components.
            Core::Log::Exception(error, item);
        }
    }
}
} // namespace

void AnimModule::RegisterTypes()
{
    using Core::TypeRegistry;
    Assets::RegisterAssetType<AnimationClip>("Engine.Anim.AnimationClip", kModule);
    Assets::RegisterAssetType<AnimatorController>("Engine.Anim.AnimatorController", kModule);
    TypeRegistry::Register<Animator>("Engine.Anim.Animator", kModule).Bases<World::Component>().Factory();
    TypeRegistry::Register<Animation>("Engine.Anim.Animation", kModule).Bases<World::Component>().Factory();
    TypeRegistry::Register<ParticleSystem>("Engine.Anim.ParticleSystem", kModule).Bases<World::Component>().Factory();
    TypeRegistry::Register<ParticleSystemRenderer>("Engine.Anim.ParticleSystemRenderer", kModule)
        .Bases<Render::Renderer, World::Component>()
        .Factory();
    TypeRegistry::Register<VisualEffect>("Engine.Anim.VisualEffect", kModule).Bases<World::Component>().Factory();
    TypeRegistry::Register<NavMeshSurface>("Engine.Anim.NavMeshSurface", kModule).Bases<World::Component>().Factory();
    TypeRegistry::Register<NavAgent>("Engine.Anim.NavAgent", kModule).Bases<World::Component>().Factory();
    // The enum values are paired with their names by hand here and below, so a value added to one
    // of these enums needs its entry as well.
    TypeRegistry::RegisterEnum<AnimatorParameterType>("Engine.Anim.AnimatorParameterType", kModule,
                                                      {{"Float", AnimatorParameterType::Float},
                                                       {"Int", AnimatorParameterType::Int},
                                                       {"Bool", AnimatorParameterType::Bool},
                                                       {"Trigger", AnimatorParameterType::Trigger}});
    TypeRegistry::RegisterEnum<AnimatorConditionMode>("Engine.Anim.AnimatorConditionMode", kModule,
                                                      {{"If", AnimatorConditionMode::If},
                                                       {"IfNot", AnimatorConditionMode::IfNot},
                                                       {"Greater", AnimatorConditionMode::Greater},
                                                       {"Less", AnimatorConditionMode::Less},
                                                       {"Equals", AnimatorConditionMode::Equals},
                                                       {"NotEqual", AnimatorConditionMode::NotEqual}});
    TypeRegistry::RegisterEnum<AnimatorUpdateMode>(
        "Engine.Anim.AnimatorUpdateMode", kModule,
        {{"Normal", AnimatorUpdateMode::Normal}, {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}});
    TypeRegistry::RegisterEnum<MinMaxMode>(
        "Engine.Anim.MinMaxMode", kModule,
        {{"Constant", MinMaxMode::Constant}, {"TwoConstants", MinMaxMode::TwoConstants}});
    TypeRegistry::RegisterEnum<ParticleSystemSimulationSpace>(
        "Engine.Anim.ParticleSystemSimulationSpace", kModule,
        {{"Local", ParticleSystemSimulationSpace::Local}, {"World", ParticleSystemSimulationSpace::World}});
    TypeRegistry::RegisterEnum<ParticleSystemStopBehavior>(
        "Engine.Anim.ParticleSystemStopBehavior", kModule,
        {{"StopEmitting", ParticleSystemStopBehavior::StopEmitting},
         {"StopEmittingAndClear", ParticleSystemStopBehavior::StopEmittingAndClear}});
    TypeRegistry::RegisterEnum<ParticleShapeType>("Engine.Anim.ParticleShapeType", kModule,
                                                  {{"Point", ParticleShapeType::Point},
                                                   {"Sphere", ParticleShapeType::Sphere},
                                                   {"Hemisphere", ParticleShapeType::Hemisphere},
                                                   {"Cone", ParticleShapeType::Cone},
                                                   {"Box", ParticleShapeType::Box},
                                                   {"Circle", ParticleShapeType::Circle}});
}

void AnimModule::InstallFrameHook()
{
    // The stored id alone is not enough: if the hooks were removed since, the step has to be added
    // again. If the id is still listed, a second hook would advance the components twice a frame.
    const auto ids = World::FrameHooks::Ids();
    if (g_hook != 0 && std::find(ids.begin(), ids.end(), g_hook) != ids.end())
        return;
    // Before the audio step of the same phase, which follows moving objects.
    g_hook = World::FrameHooks::Add(
        World::FramePhase::Animation, [] { Step(); }, -10);
}

void AnimModule::Step()
{
    // Both deltas are read once, so the components of one step advance by the same time.
    const float scaled = World::Time::Delta();
    const float unscaled = World::Time::UnscaledDelta();
    // With a scaled delta of 0, an animator in UnscaledTime mode still advances while the others
    // hold their time.
    StepEach<Animator>([&](Animator& a)
                       { a.Update(a.UpdateMode() == AnimatorUpdateMode::UnscaledTime ? unscaled : scaled); });
    StepEach<Animation>([&](Animation& a) { a.Update(scaled); });
    // Particle systems choose their clock through a setting of their own, not through
    // AnimatorUpdateMode.
    StepEach<ParticleSystem>([&](ParticleSystem& p) { p.Step(p.Main().useUnscaledTime ? unscaled : scaled); });
    // Navigation agents have no choice of clock here and get the scaled delta, as clip animations
    // do.
    StepEach<NavAgent>([&](NavAgent& a) { a.Step(scaled); });
}

} // namespace Engine::Anim
