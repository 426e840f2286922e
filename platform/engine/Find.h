#pragma once

#include "platform/engine/Inactive.h"
#include "platform/engine/SceneObject.h"

#include <functional>
#include <string_view>
#include <vector>

namespace Engine::World
{

// Global searches, in find order: the persistent scene first, then the other loaded scenes in load order; inside a
// scene the roots in root order, depth-first pre-order; on one object its components in attach order. Objects
// pending destroy and templates are never found; hidden ones are. Exclude = active in the hierarchy (a component's
// Enabled flag is not consulted).
namespace detail
{
bool VisitComponents(Inactive inactive, const std::function<bool(Component&)>& fn);
}

template <class T> T* FindFirst(Inactive inactive = Inactive::Exclude)
{
    T* found = nullptr;
    detail::VisitComponents(inactive, [&found](Component& c) { return (found = dynamic_cast<T*>(&c)) != nullptr; });
    return found;
}

template <class T> std::vector<T*> FindAll(Inactive inactive = Inactive::Exclude)
{
    std::vector<T*> found;
    detail::VisitComponents(inactive,
                            [&found](Component& c)
                            {
                                if (T* t = dynamic_cast<T*>(&c))
                                    found.push_back(t);
                                return false;
                            });
    return found;
}

// The first active object with exactly this name; a '/' path is followed from a root ("Canvas/Panel/Label").
SceneObject* FindObject(std::string_view nameOrPath);
// The first active object with this tag; a blank or unused tag gives none.
SceneObject* FindByTag(std::string_view tag);

} // namespace Engine::World
