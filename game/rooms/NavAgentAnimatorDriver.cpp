/*
 * Turns a navigation agent's motion into animator input once per frame. Creation looks up both
 * components and lets the agent drive position and rotation; each update then hands the frame time
 * to Feed, which does all the work. Feed reads the agent's velocity, decides whether the character
 * counts as moving, and writes the flag, local direction and playback speed. The only members it
 * relies on besides the settings are the two component handles, since the smoothing builds on
 * values held by the animator.
 */
#include "game/rooms/NavAgentAnimatorDriver.h"

#include "platform/anim/Animator.h"
#include "platform/anim/NavAgent.h"
#include "platform/core/Fields.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/math/Quaternion.h"

#include <algorithm>
#include <cmath>

NavAgentAnimatorDriver::NavAgentAnimatorDriver() = default;
NavAgentAnimatorDriver::~NavAgentAnimatorDriver() = default;

const Engine::Core::FieldList& NavAgentAnimatorDriver::Fields()
{
    using D = NavAgentAnimatorDriver;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<D>()
                                                    .Add("isMovingParam", &D::isMovingParam)
                                                    .Add("velXParam", &D::velXParam)
                                                    .Add("velYParam", &D::velYParam)
                                                    .Add("dampTime", &D::dampTime)
                                                    .Add("driveSpeedParam", &D::driveSpeedParam)
                                                    .Add("speedParam", &D::speedParam)
                                                    .Add("speedDampTime", &D::speedDampTime)
                                                    .Add("scaleAnimatorSpeed", &D::scaleAnimatorSpeed)
                                                    .Add("referenceMoveSpeed", &D::referenceMoveSpeed)
                                                    .Add("minAnimatorSpeed", &D::minAnimatorSpeed)
                                                    .Add("maxAnimatorSpeed", &D::maxAnimatorSpeed)
                                                    .Add("animatorSpeedLerp", &D::animatorSpeedLerp)
                                                    .Add("movingSpeedThreshold", &D::movingSpeedThreshold)
                                                    .Add("useDesiredVelocity", &D::useDesiredVelocity);
    return list;
}

void NavAgentAnimatorDriver::OnCreate()
{
    _animator = GetComponent<Engine::Anim::Animator>();
    _agent = GetComponent<Engine::Anim::NavAgent>();
    // The agent moves the object, so root motion stays off; with both active, the clips would add
    // their own displacement.
    if (auto* animator = _animator.Get())
        animator->SetApplyRootMotion(false);
    if (auto* agent = _agent.Get())
    {
        agent->SetUpdatePosition(true);
        agent->SetUpdateRotation(true);
    }
}

void NavAgentAnimatorDriver::OnUpdate()
{
    Feed(Engine::World::Time::Delta());
}

void NavAgentAnimatorDriver::Feed(float deltaTime)
{
    Engine::Anim::Animator* animator = _animator.Get();
    Engine::Anim::NavAgent* agent = _agent.Get();
    if (animator == nullptr || agent == nullptr)
        return;
    const Engine::Math::Vector3 v = useDesiredVelocity ? agent->DesiredVelocity() : agent->Velocity();
    const float speed = v.Magnitude();
    // Either test is enough: more than 0.02 left beyond the stopping distance, or a ready path
    // with speed above the threshold. The margin keeps the flag from flickering right at the
    // stopping point.
    const bool moving = agent->RemainingDistance() > agent->StoppingDistance() + 0.02f ||
                        (agent->HasPath() && !agent->PathPending() && speed > movingSpeedThreshold);
    Engine::Math::Vector3 local;
    if (speed > 0.0001f && moving)
        local = Engine::Math::Quaternion::Inverse(Transform().Rotation()) * v.Normalized();
    animator->SetBool(isMovingParam, moving);
    animator->SetFloat(velXParam, std::clamp(local.x, -1.0f, 1.0f), dampTime, deltaTime);
    // The world is y-up, so forward motion is local z, which feeds the animator's Y parameter.
    animator->SetFloat(velYParam, std::clamp(local.z, -1.0f, 1.0f), dampTime, deltaTime);
    if (driveSpeedParam)
        animator->SetFloat(speedParam, speed, speedDampTime, deltaTime);
    if (scaleAnimatorSpeed && referenceMoveSpeed > 0.0001f)
    {
        // With the default settings, speed 2.4 gives 2.4 / 1.6 = 1.5, capped to 1.25, and speed
        // 0.8 gives 0.5, raised to 0.8. Standing still aims for 1.
        const float target = moving ? std::clamp(speed / referenceMoveSpeed, minAnimatorSpeed, maxAnimatorSpeed) : 1.0f;
        // At the default rate of 8, a 0.016 s frame closes 12.8% of the gap. From 0.125 s upward
        // the blend is 1, so a long frame lands on the target and cannot overshoot it.
        const float blend = std::clamp(deltaTime * std::max(0.0f, animatorSpeedLerp), 0.0f, 1.0f);
        animator->SetSpeed(animator->Speed() + blend * (target - animator->Speed()));
    }
    else
    {
        animator->SetSpeed(1.0f);
    }
}
