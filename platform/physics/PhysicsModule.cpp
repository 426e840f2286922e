/*
 * Registers the physics types by name and adds the per-frame step that handles collider clicks.
 * The hook's id is kept in a file-level variable, which lets a repeated install be recognised.
 * Click state is reset just before a new hook goes in.
 */
#include "platform/physics/PhysicsModule.h"

#include "platform/core/TypeRegistry.h"
#include "platform/engine/FrameHooks.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/detail/ColliderClicks.h"

#include <algorithm>

namespace Engine::Physics
{
namespace
{
// 0 means that no hook has been added yet.
World::FrameHookId g_hook = 0;
constexpr const char* kModule = "Engine.Physics";
} // namespace

void PhysicsModule::RegisterTypes()
{
    using Core::TypeRegistry;
    // No factory here, since Collider has pure virtual methods and cannot be created itself. The
    // concrete colliders below list both Collider and Component as bases.
    TypeRegistry::Register<Collider>("Engine.Physics.Collider", kModule).Bases<World::Component>();
    TypeRegistry::Register<BoxCollider>("Engine.Physics.BoxCollider", kModule)
        .Bases<Collider, World::Component>()
        .Factory();
    TypeRegistry::Register<SphereCollider>("Engine.Physics.SphereCollider", kModule)
        .Bases<Collider, World::Component>()
        .Factory();
    TypeRegistry::Register<MeshCollider>("Engine.Physics.MeshCollider", kModule)
        .Bases<Collider, World::Component>()
        .Factory();
    TypeRegistry::Register<RigidBody>("Engine.Physics.RigidBody", kModule).Bases<World::Component>().Factory();
    TypeRegistry::RegisterEnum<QueryTriggerInteraction>(
        "Engine.Physics.QueryTriggerInteraction", kModule,
        {{"Collide", QueryTriggerInteraction::Collide}, {"Ignore", QueryTriggerInteraction::Ignore}});
}

void PhysicsModule::InstallFrameHook()
{
    const auto ids = World::FrameHooks::Ids();
    // A remembered id alone is not enough: if the hook list no longer holds it, the step is added
    // again.
    if (g_hook != 0 && std::find(ids.begin(), ids.end(), g_hook) != ids.end())
        return;
    detail::ColliderClicks::Reset();
    // After the UI event system (order 0) of the same step.
    g_hook = World::FrameHooks::Add(
        World::FramePhase::UiEvents, [] { detail::ColliderClicks::Update(); }, 100);
}

} // namespace Engine::Physics
