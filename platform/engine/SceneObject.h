#pragma once

#include "platform/core/FieldKind.h"
#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine::World
{

class Scene;
class Transform;

namespace detail
{
struct SceneData;
struct ObjectAccess;
} // namespace detail

// An object in a scene (or in a template): a name, an active flag, a tag and layer, a transform placing it in the
// hierarchy, and components. Scenes own their root objects and an object owns its children and components; other
// code refers to one through Ref<SceneObject>.
class SceneObject final : public WorldObject, public std::enable_shared_from_this<SceneObject>
{
    struct Key
    {
    };

  public:
    // Empty and active, at the root of the active scene (or of the scene a builder is building; before the first
    // scene loads, in that first scene).
    static SceneObject& Create(std::string name = "Object");
    static SceneObject& Create(std::string name, SceneObject& parent);
    static SceneObject& Create(std::string name, World::Transform& parent);

    SceneObject(Key, std::string name);
    ~SceneObject() override;

    std::string Name() const override { return _name; }
    void SetName(std::string name);

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    // Nothing happens, no callbacks, when unchanged.
    void SetActive(bool active);

    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag);
    bool HasTag(std::string_view tag) const { return _tag == tag; }
    // 0..31; not applied to children.
    int Layer() const { return _layer; }
    void SetLayer(int layer);
    // Cosmetic: left out of hierarchy dumps, still found by every search.
    bool Hidden() const { return _hidden; }
    void SetHidden(bool hidden) { _hidden = hidden; }

    // Invalid for objects of a template (and before the first scene exists).
    World::Scene Scene() const;
    bool IsTemplate() const;
    World::Transform& Transform() const;
    // Destroy was called on it or an ancestor; it goes away at the end of the frame.
    bool IsPendingDestroy() const { return _pendingDestroy; }

    // On an object active in the hierarchy, OnCreate and OnEnable run before this returns. A second instance of a
    // single-instance type is refused: null and an error in the log.
    template <class T, class... Args> T* AddComponent(Args&&... args)
    {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        return static_cast<T*>(Attach(std::move(component), detail::ComponentTypeOf<T>()));
    }
    // For components made by type name (the type registry's factories).
    Component* AddComponent(std::shared_ptr<Component> component);
    // = Destroy(component).
    void RemoveComponent(Component& component);

    // First on this object in attach order, base classes and interfaces included, whether active or enabled.
    template <class T> T* GetComponent() const
    {
        for (const auto& c : _components)
            if (detail::ComponentView::Listed(*c))
                if (T* t = dynamic_cast<T*>(c.get()))
                    return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const
    {
        std::vector<T*> found;
        for (const auto& c : _components)
            if (detail::ComponentView::Listed(*c))
                if (T* t = dynamic_cast<T*>(c.get()))
                    found.push_back(t);
        return found;
    }
    template <class T> bool TryGetComponent(T*& out) const
    {
        out = GetComponent<T>();
        return out != nullptr;
    }
    // Attach order; components being destroyed are left out.
    std::vector<Component*> Components() const;

    // Self (when asked) then descendants in pre-order; Exclude skips objects inactive in the hierarchy and their
    // subtrees. Objects pending destroy are skipped with their subtrees.
    template <class T> T* GetInChildren(Inactive inactive = Inactive::Exclude, bool includeSelf = true) const
    {
        T* found = nullptr;
        VisitInChildren(inactive, includeSelf,
                        [&found](Component& c) { return (found = dynamic_cast<T*>(&c)) != nullptr; });
        return found;
    }
    template <class T>
    std::vector<T*> GetAllInChildren(Inactive inactive = Inactive::Exclude, bool includeSelf = true) const
    {
        std::vector<T*> found;
        VisitInChildren(inactive, includeSelf,
                        [&found](Component& c)
                        {
                            if (T* t = dynamic_cast<T*>(&c))
                                found.push_back(t);
                            return false;
                        });
        return found;
    }
    // Self, then ancestors.
    template <class T> T* GetInParent(Inactive inactive = Inactive::Exclude) const
    {
        T* found = nullptr;
        VisitInParents(inactive, [&found](Component& c) { return (found = dynamic_cast<T*>(&c)) != nullptr; });
        return found;
    }
    // First descendant with exactly this name, pre-order, inactive ones included.
    SceneObject* FindDescendant(std::string_view name, bool includeSelf = false) const;
    // Every descendant whose name matches ignoring ASCII case, pre-order, inactive ones included.
    std::vector<SceneObject*> FindDescendantsIgnoreCase(std::string_view name, bool includeSelf = false) const;

    // The walks behind the searches above; fn returns true to stop. Return whether it stopped.
    bool VisitInChildren(Inactive inactive, bool includeSelf, const std::function<bool(Component&)>& fn) const;
    bool VisitInParents(Inactive inactive, const std::function<bool(Component&)>& fn) const;

  private:
    friend struct detail::ObjectAccess;

    Component* Attach(std::shared_ptr<Component> component, const detail::ComponentType* type);

    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _hidden = false;
    bool _destroyRequested = false;
    bool _pendingDestroy = false;
    bool _destroyed = false;
    detail::SceneData* _container = nullptr;
    std::unique_ptr<World::Transform> _transform;
    // A transform replaced by a subtype stays in memory (dead) so references taken earlier never dangle.
    std::vector<std::unique_ptr<World::Transform>> _retiredTransforms;
    std::vector<std::shared_ptr<Component>> _components;
};

namespace detail
{
template <class T> const ComponentType* ComponentTypeOf()
{
    static const ComponentType type = []
    {
        ComponentType t;
        if constexpr (std::is_default_constructible_v<T>)
            t.make = []() -> std::shared_ptr<Component> { return std::make_shared<T>(); };
        if constexpr (Core::HasFieldList<T>)
            t.fields = &T::Fields;
        return t;
    }();
    return &type;
}
} // namespace detail

template <class T> T* Component::GetComponent() const
{
    return Object().template GetComponent<T>();
}
template <class T> std::vector<T*> Component::GetComponents() const
{
    return Object().template GetComponents<T>();
}
template <class T> bool Component::TryGetComponent(T*& out) const
{
    return Object().template TryGetComponent<T>(out);
}
template <class T> T* Component::GetInChildren(Inactive inactive, bool includeSelf) const
{
    return Object().template GetInChildren<T>(inactive, includeSelf);
}
template <class T> T* Component::GetInParent(Inactive inactive) const
{
    return Object().template GetInParent<T>(inactive);
}

} // namespace Engine::World
