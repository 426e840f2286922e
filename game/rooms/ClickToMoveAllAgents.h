#pragma once

#include "game/rooms/DeferredPointerRelease.h"

#include "platform/engine/Component.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Ref.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <cstdint>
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
namespace Engine::Render
{
class Camera;
}

// The room's earlier tap-to-move: a tap on the ground sends every agent of its list there, spread on a ring round
// the tapped point so they do not stand on one another; the animator on its object follows the first agent's
// speed. Releases are recorded when seen and handled in the next frame step, as the mascot's are.
class ClickToMoveAllAgents final : public Engine::World::Component
{
  public:
    Engine::World::Ref<Engine::Render::Camera> cam;
    std::vector<Engine::World::Ref<Engine::Anim::NavAgent>> agents;
    Engine::World::LayerMask groundMask = Engine::World::LayerMask::Everything();
    float maxRayDistance = 1000.0f;
    float sampleMaxDistance = 2.0f;
    int32_t areaMask = -1;
    float formationRadius = 1.5f;

    // A release at a screen point, as the frame step handles it.
    void HandleRelease(const Engine::Math::Vector2& screenPos);
    // Sends the agents to a ring round `centre` (one agent, or no radius: all to the centre itself).
    void MoveAgentsTo(const Engine::Math::Vector3& centre);

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDisable() override;

  private:
    Engine::World::Ref<Engine::Anim::Animator> _animator;
    DeferredPointerRelease _release;
};
