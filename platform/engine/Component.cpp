/*
 * Connects a component to its object, the lifecycle code and the routine functions. Name() and
 * IsActiveAndEnabled() still answer without an object, while Object() and Transform() need a live
 * component. SetEnabled stores the flag first and then lets the lifecycle code react.
 */
#include "platform/engine/Component.h"

#include "platform/core/Errors.h"
#include "platform/engine/Routines.h"
#include "platform/engine/Transform.h"
#include "platform/engine/detail/Lifecycle.h"

namespace Engine::World
{

Component::Component() = default;

Component::~Component() = default;

std::string Component::Name() const
{
    return _object != nullptr ? _object->Name() : std::string();
}

SceneObject& Component::Object() const
{
    CheckAlive();
    return *_object;
}

Transform& Component::Transform() const
{
    return Object().Transform();
}

void Component::SetEnabled(bool enabled)
{
    CheckAlive();
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    if (_object == nullptr)
        return;
    if (!enabled)
    {
        detail::DisableComponent(*this);
        return;
    }
    // Before creation or on an inactive object only the flag changes; the live check keeps a
    // component from being enabled twice.
    if (_created && !_live && _object->ActiveInHierarchy())
        detail::EnableComponent(*this);
}

bool Component::IsActiveAndEnabled() const
{
    return IsAlive() && _enabled && _object != nullptr && _object->ActiveInHierarchy();
}

bool Component::IsPendingDestroy() const
{
    return detail::IsPending(*this);
}

RoutineHandle Component::StartRoutine(Routine routine)
{
    // The qualifier is needed because the member of the same name hides the namespace function.
    return World::StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle)
{
    World::StopRoutine(handle);
}

void Component::StopAllRoutines()
{
    World::StopAllRoutines(*this);
}

std::shared_ptr<const void> Component::PinForAsync() const
{
    return weak_from_this().lock();
}

// Reaching this base version marks the callback as not overridden, so an override that calls it
// sets the flag too.
void Component::OnUpdate()
{
    _noUpdate = true;
}

void Component::OnLateUpdate()
{
    _noLateUpdate = true;
}

void Component::OnImmediateGui()
{
    _noGui = true;
}

std::type_index Component::TransformType() const
{
    return typeid(World::Transform);
}

} // namespace Engine::World
