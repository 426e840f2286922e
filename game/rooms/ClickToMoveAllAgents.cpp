/*
 * Moves a group of agents to a tapped ground point. OnUpdate takes the release recorded in an
 * earlier frame and gives it to HandleRelease, which drops taps over the UI, casts a ray onto
 * groundMask and snaps the hit to the navigation mesh. MoveAgentsTo then gives the agents their
 * own destinations round that point.
 */
#include "game/rooms/ClickToMoveAllAgents.h"

#include "platform/anim/Animator.h"
#include "platform/anim/NavAgent.h"
#include "platform/anim/NavMesh.h"
#include "platform/core/Fields.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiEventSystem.h"

#include <cmath>
#include <numbers>

const Engine::Core::FieldList& ClickToMoveAllAgents::Fields()
{
    using C = ClickToMoveAllAgents;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<C>()
                                                    .Add("cam", &C::cam)
                                                    .Add("agents", &C::agents)
                                                    .Add("maxRayDistance", &C::maxRayDistance)
                                                    .Add("sampleMaxDistance", &C::sampleMaxDistance)
                                                    .Add("areaMask", &C::areaMask)
                                                    .Add("formationRadius", &C::formationRadius);
    return list;
}

void ClickToMoveAllAgents::OnCreate()
{
    if (!cam)
        cam = Engine::Render::Camera::Main();
    _animator = GetComponent<Engine::Anim::Animator>();
}

void ClickToMoveAllAgents::OnDisable()
{
    _release.Clear();
}

void ClickToMoveAllAgents::OnUpdate()
{
    // Taken before Poll, so a release that Poll records in this frame waits for the next one.
    if (Engine::Math::Vector2 pending; _release.TakePending(pending))
        HandleRelease(pending);
    _release.Poll();
    // With no agent there is no speed to show; the animator keeps what it had.
    if (auto* animator = _animator.Get(); animator != nullptr && !agents.empty())
        if (auto* first = agents.front().Get())
            animator->SetFloat("Speed", first->Velocity().Magnitude());
}

void ClickToMoveAllAgents::HandleRelease(const Engine::Math::Vector2& screenPos)
{
    if (auto* events = Engine::UI::UiEventSystem::Current(); events != nullptr && events->IsPointerOverUi())
        return;
    if (!cam)
        cam = Engine::Render::Camera::Main();
    if (!cam)
        return;
    Engine::Physics::RaycastHit hit;
    if (!Engine::Physics::Physics::Raycast(cam->ScreenRay(screenPos), hit, maxRayDistance, groundMask))
        return;
    Engine::Anim::NavMeshHit snapped;
    // The ground hit need not lie on the mesh. With no mesh point within sampleMaxDistance the tap
    // is dropped and the agents keep their earlier destinations.
    if (!Engine::Anim::NavMesh::SamplePosition(hit.point, snapped, sampleMaxDistance, areaMask))
        return;
    MoveAgentsTo(snapped.position);
}

void ClickToMoveAllAgents::MoveAgentsTo(const Engine::Math::Vector3& centre)
{
    const auto n = static_cast<int32_t>(agents.size());
    // The slot comes from the place in the list and the full list size, so an empty entry leaves a
    // gap in the ring and the others keep their places.
    for (int32_t i = 0; i < n; ++i)
    {
        Engine::Anim::NavAgent* agent = agents[static_cast<size_t>(i)].Get();
        if (agent == nullptr)
            continue;
        Engine::Math::Vector3 target = centre;
        if (n != 1 && formationRadius > 0.0f)
        {
            // With four agents and a radius of 1.5, index 0 gets the offset (1.5, 0, 0) and index
            // 1, at a quarter turn, gets (0, 0, 1.5).
            const float a = static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / static_cast<float>(n);
            const Engine::Math::Vector3 candidate =
                centre + Engine::Math::Vector3(std::cos(a) * formationRadius, 0.0f, std::sin(a) * formationRadius);
            Engine::Anim::NavMeshHit snapped;
            // A ring point with no mesh nearby, such as one inside a wall, leaves this agent
            // heading for the centre.
            if (Engine::Anim::NavMesh::SamplePosition(candidate, snapped, sampleMaxDistance, areaMask))
                target = snapped.position;
        }
        agent->SetIsStopped(false);
        agent->SetDestination(target);
    }
}
