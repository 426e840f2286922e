#pragma once

namespace Engine::World
{
class Component;
}

namespace Engine::World::detail
{

// Ends every routine owned by the component (its object went inactive or it is destroyed).
void StopRoutinesOwnedBy(Component& owner);

} // namespace Engine::World::detail
