#pragma once

#include "platform/engine/WorldObject.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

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

// Which frame a rotation is expressed in.
enum class Space
{
    Self,
    World,
};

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

    // Local pose (relative to the parent; world at the root).
    Math::Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const Math::Vector3& position);
    Math::Quaternion LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const Math::Quaternion& rotation);
    // Degrees, read back in [0, 360).
    Math::Vector3 LocalEulerAngles() const { return _localRotation.EulerAngles(); }
    void SetLocalEulerAngles(const Math::Vector3& degrees) { SetLocalRotation(Math::Quaternion::Euler(degrees)); }
    Math::Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(const Math::Vector3& scale);

    // World pose.
    Math::Vector3 Position() const;
    void SetPosition(const Math::Vector3& position);
    Math::Quaternion Rotation() const;
    void SetRotation(const Math::Quaternion& rotation);
    Math::Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(const Math::Vector3& degrees) { SetRotation(Math::Quaternion::Euler(degrees)); }
    // World scale; approximate when a parent is rotated and scaled unevenly (skew).
    Math::Vector3 LossyScale() const;
    void SetPositionAndRotation(const Math::Vector3& position, const Math::Quaternion& rotation);

    Math::Vector3 Right() const { return Rotation() * Math::Vector3::Right(); }
    Math::Vector3 Up() const { return Rotation() * Math::Vector3::Up(); }
    Math::Vector3 Forward() const { return Rotation() * Math::Vector3::Forward(); }

    const Math::Matrix4x4& LocalToWorldMatrix() const;
    Math::Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }
    // Points move with position, rotation and scale; directions only rotate; vectors rotate and scale.
    Math::Vector3 LocalToWorldPoint(const Math::Vector3& point) const;
    Math::Vector3 WorldToLocalPoint(const Math::Vector3& point) const;
    Math::Vector3 LocalToWorldDirection(const Math::Vector3& direction) const;
    Math::Vector3 WorldToLocalDirection(const Math::Vector3& direction) const;
    Math::Vector3 LocalToWorldVector(const Math::Vector3& vector) const;

    // Turns the forward axis toward the point, with up as close to worldUp as that allows.
    void LookAt(const Math::Vector3& worldPoint, const Math::Vector3& worldUp = Math::Vector3::Up());
    void LookAt(const Transform& target, const Math::Vector3& worldUp = Math::Vector3::Up());
    // Euler rotation (Z, then X, then Y) about the local axes or the world axes.
    void Rotate(const Math::Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Math::Vector3& axis, float degrees, Space relativeTo = Space::Self);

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
    // After the local pose changed.
    virtual void OnPoseChanged() {}

  private:
    friend struct detail::ObjectAccess;
    static void RegisterFactory(std::type_index type, std::unique_ptr<Transform> (*make)());

    // Marks this transform's cached world pose (and its subtree's) out of date.
    void Invalidate(bool force = false) const;
    void Compute() const;
    void PoseChanged();

    SceneObject* _object = nullptr;
    Transform* _parent = nullptr;
    std::vector<std::shared_ptr<SceneObject>> _children;
    Math::Vector3 _localPosition = Math::Vector3::Zero();
    Math::Quaternion _localRotation = Math::Quaternion::Identity();
    Math::Vector3 _localScale = Math::Vector3::One();
    mutable Math::Matrix4x4 _localToWorld = Math::Matrix4x4::Identity();
    mutable Math::Quaternion _worldRotation = Math::Quaternion::Identity();
    mutable bool _dirty = true;
};

} // namespace Engine::World
