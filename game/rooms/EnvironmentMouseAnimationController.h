#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::Anim
{
class Animator;
class NavAgent;
} // namespace Engine::Anim
namespace Engine::World
{
class Routine;
}

namespace QLX::Playground
{

// The mascot's greeting and idles: the greeting when the level selector asks for it at start-up, a random idle
// (never the same twice in a row) after the mascot has stood still a while, and back to the locomotion states when
// a one-shot has ended, run too long, or the mascot starts walking.
class EnvironmentMouseAnimationController final : public Engine::World::Component
{
  public:
    EnvironmentMouseAnimationController();
    ~EnvironmentMouseAnimationController() override;

    Engine::World::Ref<Engine::Anim::Animator> animator;
    Engine::World::Ref<Engine::Anim::NavAgent> navMeshAgent;
    std::string greetingAnimationState;
    float greetingDelaySeconds = 0.0f;
    std::vector<std::string> randomIdleAnimationStates;
    std::string locomotionMovingState = "Moving";
    std::string locomotionIdleState = "idle_01";
    float idleSecondsBeforeRandom = 3.0f;
    float movingSpeedThreshold = 0.05f;
    float crossFadeSeconds = 0.1f;
    float oneShotSafetyTimeoutSeconds = 8.0f;
    bool useDesiredVelocity = true;
    bool enableLogs = false;

    void PlayGreetingIfConfigured();
    bool IsInOneShot() const { return _inOneShotAnimation; }
    int32_t LastIdleIndex() const { return _lastIdleIndex; }
    float IdleTimer() const { return _idleTimer; }
    bool IsWalking() const;

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

  private:
    void ResolveRefs();
    bool PlayEntry(std::string_view name, std::string_view source);
    bool IsOneShotRunning();
    void CrossFadeToLocomotion(std::string_view name, std::string_view source);
    bool PlayRandomIdle();
    Engine::World::Routine GreetingRoutine();
    void Debug(const std::string& line) const;

    float _idleTimer = 0.0f;
    int32_t _lastIdleIndex = -1;
    std::vector<int32_t> _idleCandidates;
    Engine::World::RoutineHandle _greetingRoutine;
    bool _inOneShotAnimation = false;
    int32_t _activeOneShotStateHash = 0;
    float _activeOneShotStartedAt = 0.0f;
    int64_t _activeOneShotFrame = -2;
};

} // namespace QLX::Playground
