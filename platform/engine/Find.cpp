/*
 * Searches the loaded world for objects by name, path or tag, and for components through a
 * visitor. Every search goes through VisitWorld, whose callback returns true to end the walk, so
 * the first match in find order wins. The templates in the header build on VisitComponents and add
 * the type test there.
 */
#include "platform/engine/Find.h"

#include "platform/engine/Transform.h"
#include "platform/engine/detail/ComponentAccess.h"
#include "platform/engine/detail/Lifecycle.h"

namespace Engine::World
{
namespace detail
{
// Nests a component loop inside the object walk. When fn returns true, both end at once;
// components that are not Listed never reach fn.
bool VisitComponents(Inactive inactive, const std::function<bool(Component&)>& fn)
{
    return VisitWorld(inactive,
                      [&fn](SceneObject& o)
                      {
                          for (const auto& c : ObjectAccess::Components(o))
                              if (ComponentAccess::Listed(*c) && fn(*c))
                                  return true;
                          return false;
                      });
}
} // namespace detail

SceneObject* FindObject(std::string_view nameOrPath)
{
    if (nameOrPath.empty())
        return nullptr;
    const std::size_t slash = nameOrPath.find('/');
    SceneObject* found = nullptr;
    if (slash == std::string_view::npos)
    {
        detail::VisitWorld(Inactive::Exclude,
                           [&](SceneObject& o)
                           {
                               if (o.Name() != nameOrPath)
                                   return false;
                               found = &o;
                               return true;
                           });
        return found;
    }
    // A path: the first segment names a root, the rest is followed below it; the target must be active.
    std::string_view rootName = nameOrPath.substr(0, slash);
    // "Canvas/Panel/Label" gives the root name "Canvas" and the rest "Panel/Label"; only the first
    // slash splits here.
    std::string_view rest = nameOrPath.substr(slash + 1);
    detail::VisitWorld(Inactive::Exclude,
                       [&](SceneObject& o)
                       {
                           // Several roots may share a name. If the path leads nowhere below one
                           // of them, or its target is unusable, false lets the walk try the next.
                           if (detail::ObjectAccess::ParentOf(o) != nullptr || o.Name() != rootName)
                               return false;
                           Transform* target = o.Transform().FindByPath(rest);
                           if (target == nullptr)
                               return false;
                           SceneObject& candidate = target->Object();
                           // The walk has only checked the root, so the target further down needs
                           // its own test.
                           if (!candidate.ActiveInHierarchy() || candidate.IsPendingDestroy())
                               return false;
                           found = &candidate;
                           return true;
                       });
    return found;
}

SceneObject* FindByTag(std::string_view tag)
{
    if (tag.empty())
        return nullptr;
    SceneObject* found = nullptr;
    detail::VisitWorld(Inactive::Exclude,
                       [&](SceneObject& o)
                       {
                           if (!o.HasTag(tag))
                               return false;
                           found = &o;
                           return true;
                       });
    return found;
}

} // namespace Engine::World
