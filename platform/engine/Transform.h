#pragma once

#include "platform/engine/WorldObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Engine::World
{

class SceneObject;

namespace detail
{
struct ObjectAccess;
} // namespace detail

// Where an object sits: its parent, its children in sibling order, and its pose. A module may derive its own
// transform type (the UI's rect transform): register it with RegisterType<T>(), and a component whose
// TransformType() names it gets its object's transform replaced by one when it is added.
class Transform : public WorldObject
{
  public:
    Transform();
    ~Transform() override;

    std::string Name() const override;
    // Throws MissingReferenceError once destroyed.
    SceneObject& Object() const;

    // Null at the root of a scene.
    Transform* Parent() const { return _parent; }
    // Null puts the object at the root of its scene; a parent in another scene moves the subtree there. A parent
    // inside this object's own subtree is refused with an error in the log. keepWorld = false keeps the local pose.
    void SetParent(Transform* parent, bool keepWorld = true);
    void SetParent(Transform& parent, bool keepWorld = true) { SetParent(&parent, keepWorld); }

    int ChildCount() const { return static_cast<int>(_children.size()); }
    // Throws ArgumentOutOfRangeError outside 0..ChildCount()-1.
    Transform& GetChild(int index) const;
    int SiblingIndex() const;
    // Clamped to the sibling range.
    void SetSiblingIndex(int index);
    void MoveToFirstSibling() { SetSiblingIndex(0); }
    void MoveToLastSibling() { SetSiblingIndex(1 << 30); }
    // True when t is this transform or one of its ancestors.
    bool IsSelfOrDescendantOf(const Transform& t) const;
    Transform& Root() const;

    // Direct-child names segment by segment ("A/B"), exact, inactive included, first match per segment.
    Transform* FindByPath(std::string_view path) const;
    // Direct child by exact name / by ASCII case-insensitive name; first in sibling order.
    Transform* FindChild(std::string_view name) const;
    Transform* FindChildIgnoreCase(std::string_view name) const;

    // Transform subtypes by type, for replacing an object's transform and for cloning one.
    template <class T> static void RegisterType()
    {
        RegisterFactory(typeid(T), []() -> std::unique_ptr<Transform> { return std::make_unique<T>(); });
    }
    static std::unique_ptr<Transform> Make(std::type_index type);

    // Copies the pose (and a subtype's own state) from another transform: clones and replacements use it.
    virtual void CopyFrom(const Transform& other);

  protected:
    // After the parent changed (subtypes refresh their layout state here).
    virtual void OnParentChanged() {}

  private:
    friend struct detail::ObjectAccess;
    static void RegisterFactory(std::type_index type, std::unique_ptr<Transform> (*make)());

    SceneObject* _object = nullptr;
    Transform* _parent = nullptr;
    std::vector<std::shared_ptr<SceneObject>> _children;
};

} // namespace Engine::World
