/*
 * Delivers app-wide events by walking a snapshot of the world and calling each eligible component
 * through a guard. Pause, focus and quit share that walk and differ only in the component test and
 * the callback; a rect size change goes straight to one component.
 */
#include "platform/engine/AppCallbacks.h"

#include "platform/engine/detail/ComponentAccess.h"
#include "platform/engine/detail/Lifecycle.h"

namespace Engine::World
{
namespace
{
using CA = detail::ComponentAccess;
using OA = detail::ObjectAccess;

template <class Wanted, class Call> void SendToAll(Wanted&& wanted, Call&& call)
{
    for (const auto& object : detail::SnapshotWorld())
    {
        if (!object->IsAlive() || object->IsPendingDestroy() || !object->ActiveInHierarchy())
            continue;
        auto components = OA::Components(*object);
        // The test runs right before each call, so a component that an earlier callback disabled
        // gets no pause or focus.
        for (const auto& c : components)
            if (CA::Listed(*c) && wanted(*c))
                detail::Guarded(*c, [&] { call(*c); });
    }
}
} // namespace

void AppCallbacks::SendPause(bool paused)
{
    SendToAll([](Component& c) { return c.IsActiveAndEnabled(); },
              [paused](Component& c) { CA::CallAppPause(c, paused); });
}

void AppCallbacks::SendFocus(bool focused)
{
    SendToAll([](Component& c) { return c.IsActiveAndEnabled(); },
              [focused](Component& c) { CA::CallAppFocus(c, focused); });
}

void AppCallbacks::SendQuit()
{
    // Enabled is not tested, so disabled components get the quit callback too.
    SendToAll([](Component& c) { return c.IsAlive() && CA::ObjectOf(c)->ActiveInHierarchy(); },
              [](Component& c) { CA::CallAppQuit(c); });
}

void AppCallbacks::SendRectSizeChanged(Component& component)
{
    if (!component.IsAlive())
        return;
    detail::Guarded(component, [&] { CA::CallRectSizeChanged(component); });
}

} // namespace Engine::World
