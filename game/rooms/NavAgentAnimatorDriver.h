#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <string>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::Anim
{
class Animator;
class NavAgent;
} // namespace Engine::Anim

// Feeds the mascot's animator from its navigation agent: whether it walks, its local direction and how fast the
// walk cycle plays, so the feet keep up with the ground.
class NavAgentAnimatorDriver final : public Engine::World::Component
{
  public:
    NavAgentAnimatorDriver();
    ~NavAgentAnimatorDriver() override;

    std::string isMovingParam = "IsMoving";
    std::string velXParam = "Vel_X";
    std::string velYParam = "Vel_Y";
    float dampTime = 0.1f;
    bool driveSpeedParam = false;
    std::string speedParam = "Speed";
    float speedDampTime = 0.1f;
    bool scaleAnimatorSpeed = true;
    float referenceMoveSpeed = 1.6f;
    float minAnimatorSpeed = 0.8f;
    float maxAnimatorSpeed = 1.25f;
    float animatorSpeedLerp = 8.0f;
    float movingSpeedThreshold = 0.05f;
    bool useDesiredVelocity = true;

    // One feed step of `deltaTime` seconds (the frame step calls it with the frame time).
    void Feed(float deltaTime);

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnUpdate() override;

  private:
    Engine::World::Ref<Engine::Anim::Animator> _animator;
    Engine::World::Ref<Engine::Anim::NavAgent> _agent;
};
