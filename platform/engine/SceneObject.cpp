/*
 * Creates scene objects, changes their state, attaches components and searches the hierarchy.
 * Creation makes the object, links it under a container and only then refreshes activation,
 * because being active depends on where the object sits. Both AddComponent forms end in Attach,
 * which binds a component to its object before listing it and running its callbacks. Descendant
 * searches share VisitTree, while ancestor searches follow parent links, and component searches
 * pass over entries that are not Listed.
 */
#include "platform/engine/SceneObject.h"

#include "platform/core/Errors.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/engine/detail/ComponentAccess.h"
#include "platform/engine/detail/Lifecycle.h"

namespace Engine::World
{
namespace
{
using CA = detail::ComponentAccess;
using OA = detail::ObjectAccess;
} // namespace

SceneObject& SceneObject::Create(std::string name)
{
    auto object = OA::Make(std::move(name));
    detail::SceneData& container = detail::ContainerForNewRoot();
    OA::Link(object, nullptr, &container);
    detail::RefreshActivation(*object);
    return *object;
}

SceneObject& SceneObject::Create(std::string name, SceneObject& parent)
{
    if (!parent.IsAlive())
        throw Core::MissingReferenceError();
    auto object = OA::Make(std::move(name));
    // The child takes its parent's container, so it belongs to the same scene or template as the
    // parent.
    OA::Link(object, &parent, parent._container);
    // Pending state is refreshed before activation because the new parent may itself be waiting
    // for destruction.
    detail::RefreshPending(*object);
    detail::RefreshActivation(*object);
    return *object;
}

SceneObject& SceneObject::Create(std::string name, World::Transform& parent)
{
    return Create(std::move(name), parent.Object());
}

SceneObject::SceneObject(Key, std::string name) : _name(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetName(std::string name)
{
    CheckAlive();
    _name = std::move(name);
}

void SceneObject::SetActive(bool active)
{
    CheckAlive();
    // Compares the object's own flag, not its state in the hierarchy: under an inactive parent,
    // SetActive(true) returns here if the flag is already true.
    if (_activeSelf == active)
        return;
    _activeSelf = active;
    detail::RefreshActivation(*this);
}

void SceneObject::SetTag(std::string tag)
{
    CheckAlive();
    // An empty tag falls back to the default, so HasTag("") is false afterwards.
    _tag = tag.empty() ? std::string("Untagged") : std::move(tag);
}

void SceneObject::SetLayer(int layer)
{
    CheckAlive();
    // Both ends are allowed: 0 and 31 pass, while -1 and 32 throw and leave the old layer in
    // place.
    if (layer < 0 || layer > 31)
        throw Core::ArgumentOutOfRangeError("layer", "A layer is a number from 0 to 31.");
    _layer = layer;
}

World::Scene SceneObject::Scene() const
{
    if (_container == nullptr)
        return {};
    using Kind = detail::SceneData::Kind;
    // Objects in any other kind of container, such as a template, get an invalid Scene.
    if (_container->kind != Kind::Regular && _container->kind != Kind::Persistent)
        return {};
    // The handle shares ownership of the container, so its name can still be read after the scene
    // unloads.
    return World::Scene(_container->shared_from_this());
}

bool SceneObject::IsTemplate() const
{
    return _container != nullptr && _container->kind == detail::SceneData::Kind::Template;
}

World::Transform& SceneObject::Transform() const
{
    CheckAlive();
    return *_transform;
}

Component* SceneObject::AddComponent(std::shared_ptr<Component> component)
{
    return Attach(std::move(component), nullptr);
}

void SceneObject::RemoveComponent(Component& component)
{
    Destroy(component);
}

std::vector<Component*> SceneObject::Components() const
{
    std::vector<Component*> all;
    for (const auto& c : _components)
        if (CA::Listed(*c))
            all.push_back(c.get());
    return all;
}

Component* SceneObject::Attach(std::shared_ptr<Component> component, const detail::ComponentType* type)
{
    CheckAlive();
    if (!component)
        throw Core::ArgumentNullError("component");
    // A component belongs to one object at most, so an instance that is already bound can't be
    // attached again.
    if (CA::ObjectOf(*component) != nullptr)
        throw Core::InvalidOperationError("The component is already attached to an object.");
    // This is the runtime type, so a component passed as a base pointer is still checked under its
    // real class.
    const std::type_index componentType = typeid(*component);
    if (Core::TypeRegistry::IsSingleInstance(componentType))
    {
        for (const auto& existing : _components)
        {
            // Only an exact type match counts as a duplicate, and an instance that is no longer
            // Listed doesn't block a new one.
            if (CA::Listed(*existing) && std::type_index(typeid(*existing)) == componentType)
            {
                detail::LogError("Can't add component '" + Core::TypeRegistry::ShortNameOf(componentType) + "' to " +
                                     _name + " because such a component is already added to the object.",
                                 this);
                return nullptr;
            }
        }
    }
    CA::Bind(*component, this, shared_from_this(), type, Core::TypeRegistry::ExecutionOrderOf(componentType));

    const std::type_index wanted = CA::TransformTypeOf(*component);
    // Asking for the plain Transform never replaces a subtype already in place; a swap happens
    // only when a different, specific type is wanted.
    if (wanted != std::type_index(typeid(*_transform)) && wanted != std::type_index(typeid(World::Transform)))
    {
        // If no such transform can be made, the error is logged and the component is still
        // attached with the current transform.
        if (auto replacement = World::Transform::Make(wanted))
            OA::ReplaceTransform(*this, std::move(replacement));
        else
            detail::LogError("No transform type '" + Core::TypeRegistry::ShortNameOf(wanted) + "' is registered.",
                             this);
    }

    // Added before the callbacks below, so code they run can already find the component on this
    // object.
    _components.push_back(component);
    if (detail::WorldState::Get().buildDepth > 0)
        detail::Guarded(*component, [&] { CA::CallReset(*component); });
    // Listed is checked again because the reset callback may have destroyed the component.
    if (_activeInHierarchy && CA::Listed(*component))
        detail::ActivateAdded(*component);
    return component.get();
}

SceneObject* SceneObject::FindDescendant(std::string_view name, bool includeSelf) const
{
    SceneObject* found = nullptr;
    // The const_cast is needed because VisitTree hands out mutable objects. Returning true from
    // the callback stops the walk, which makes the first match the result.
    detail::VisitTree(const_cast<SceneObject&>(*this), Inactive::Include, includeSelf,
                      [&](SceneObject& o)
                      {
                          if (o._name != name)
                              return false;
                          found = &o;
                          return true;
                      });
    return found;
}

std::vector<SceneObject*> SceneObject::FindDescendantsIgnoreCase(std::string_view name, bool includeSelf) const
{
    std::vector<SceneObject*> found;
    detail::VisitTree(const_cast<SceneObject&>(*this), Inactive::Include, includeSelf,
                      [&](SceneObject& o)
                      {
                          if (Core::Strings::Equals(o._name, name, Core::StringComparison::OrdinalIgnoreCase))
                              found.push_back(&o);
                          return false;
                      });
    return found;
}

bool SceneObject::VisitInChildren(Inactive inactive, bool includeSelf, const std::function<bool(Component&)>& fn) const
{
    return detail::VisitTree(const_cast<SceneObject&>(*this), inactive, includeSelf,
                             [&](SceneObject& o)
                             {
                                 // A true from fn ends both this loop and the whole tree walk.
                                 for (const auto& c : o._components)
                                     if (CA::Listed(*c) && fn(*c))
                                         return true;
                                 return false;
                             });
}

bool SceneObject::VisitInParents(Inactive inactive, const std::function<bool(Component&)>& fn) const
{
    for (const SceneObject* o = this; o != nullptr; o = OA::ParentOf(*o))
    {
        // Skips only this object's components and carries on upwards: with Exclude, an inactive
        // child is passed over but its active parent is still searched.
        if (o->_pendingDestroy || !o->IsAlive())
            continue;
        if (inactive == Inactive::Exclude && !o->_activeInHierarchy)
            continue;
        for (const auto& c : o->_components)
            if (CA::Listed(*c) && fn(*c))
                return true;
    }
    return false;
}

} // namespace Engine::World
