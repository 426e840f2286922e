/*
 * Throws for dead handles and points existing handles at new targets without knowing their type T.
 */
#include "platform/engine/Ref.h"

#include "platform/core/Errors.h"

namespace Engine::World
{
namespace detail
{
void ThrowDeadRef()
{
    throw Core::MissingReferenceError();
}
} // namespace detail

RefBase::RefBase(WorldObject* object, void* ptr, void* (*cast)(WorldObject*))
    : _object(object), _ptr(ptr), _life(object != nullptr ? object->Liveness() : nullptr), _cast(cast)
{
}

bool RefBase::Retarget(WorldObject* object)
{
    if (object == nullptr)
    {
        _object = nullptr;
        _ptr = nullptr;
        _life.reset();
        return true;
    }
    // Casting before any field changes leaves a failed retarget with its old target, so _object,
    // _ptr and _life stay in step.
    void* ptr = _cast(object);
    if (ptr == nullptr)
        return false;
    _object = object;
    _ptr = ptr;
    _life = object->Liveness();
    return true;
}

} // namespace Engine::World
