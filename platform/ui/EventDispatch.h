#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

#include <exception>
#include <memory>
#include <vector>

namespace Engine::UI
{

namespace detail
{
// Logs an error thrown by a handler, with the component as context (the dispatch goes on).
void LogHandlerError(std::exception_ptr error, const World::Component& handler);
} // namespace detail

// Delivering events to handler components.
class EventDispatch
{
  public:
    // Every enabled handler of kind H on the object, in attach order; false when it has none.
    template <class H, class D> static bool Execute(World::SceneObject* target, D& data, void (H::*method)(D&))
    {
        if (target == nullptr || !target->IsAlive())
            return false;
        bool any = false;
        // A handler may add or remove components: iterate a snapshot and re-check each before calling it.
        std::vector<std::shared_ptr<World::Component>> snapshot;
        for (World::Component* component : target->Components())
            if (dynamic_cast<H*>(component) != nullptr)
                snapshot.push_back(component->shared_from_this());
        for (const auto& component : snapshot)
        {
            if (!component->IsAlive() || !component->IsActiveAndEnabled())
                continue;
            any = true;
            try
            {
                (dynamic_cast<H*>(component.get())->*method)(data);
            }
            catch (...)
            {
                detail::LogHandlerError(std::current_exception(), *component);
            }
        }
        return any;
    }

    // The first object from `start` upwards with an enabled handler of kind H, or null.
    template <class H> static World::SceneObject* HandlerFor(World::SceneObject* start)
    {
        for (World::SceneObject* o = start; o != nullptr;)
        {
            if (o->IsAlive())
                for (World::Component* component : o->Components())
                    if (dynamic_cast<H*>(component) != nullptr && component->IsActiveAndEnabled())
                        return o;
            World::Transform* parent = o->Transform().Parent();
            o = parent != nullptr ? &parent->Object() : nullptr;
        }
        return nullptr;
    }

    // Bubbles: delivers to the first handler object from `start` upwards; returns that object.
    template <class H, class D>
    static World::SceneObject* ExecuteHierarchy(World::SceneObject* start, D& data, void (H::*method)(D&))
    {
        World::SceneObject* handler = HandlerFor<H>(start);
        if (handler != nullptr)
            Execute<H>(handler, data, method);
        return handler;
    }
};

} // namespace Engine::UI
