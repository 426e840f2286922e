/*
 * Gives each object its own heap-held life flag, clears it in the destructor, and turns use after
 * an earlier MarkDead into an error that names the type.
 */
#include "platform/engine/WorldObject.h"

#include "platform/core/Errors.h"
#include "platform/core/TypeRegistry.h"

namespace Engine::World
{

WorldObject::WorldObject() : _life(std::make_shared<detail::Liveness>()) {}

WorldObject::~WorldObject()
{
    _life->alive = false;
}

void WorldObject::CheckAlive() const
{
    if (!_life->alive)
        throw Core::MissingReferenceError("The object of type '" + Core::TypeRegistry::TypeNameOf(*this) +
                                          "' has been destroyed but you are still trying to access it.");
}

} // namespace Engine::World
