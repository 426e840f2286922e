/*
 * Implements the transform hierarchy: parent links, sibling order, child lookup and pose. The
 * local position, rotation and scale are the source of truth; the world matrix and world rotation
 * are caches that Compute rebuilds on demand while _dirty is set. The pose setters end in
 * PoseChanged, which marks the subtree dirty and then calls the subtype's hook; the world setters
 * first convert their value into the parent's space. SetParent relinks the object and, with
 * keepWorld, derives a new local pose from the world pose it had before.
 */
#include "platform/engine/Transform.h"

#include "platform/core/Errors.h"
#include "platform/core/Strings.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/detail/Lifecycle.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace Engine::World
{
namespace
{
using OA = detail::ObjectAccess;

// Constructors for registered Transform subtypes. Make and RegisterFactory both hold the mutex
// while they use byType.
struct Factories
{
    std::mutex mutex;
    std::map<std::type_index, std::unique_ptr<Transform> (*)()> byType;
};

Factories& TheFactories()
{
    static Factories* factories = new Factories();
    return *factories;
}

// The list this object sits in: its parent's children, or its container's roots.
std::vector<std::shared_ptr<SceneObject>>& SiblingsOf(SceneObject& object)
{
    if (SceneObject* parent = OA::ParentOf(object))
        return OA::Children(*parent);
    return OA::ContainerOf(object)->roots;
}
} // namespace

Transform::Transform() = default;

Transform::~Transform() = default;

std::string Transform::Name() const
{
    return _object != nullptr ? _object->Name() : std::string();
}

SceneObject& Transform::Object() const
{
    CheckAlive();
    return *_object;
}

void Transform::SetParent(Transform* parent, bool keepWorld)
{
    CheckAlive();
    if (parent != nullptr && !parent->IsAlive())
        throw Core::MissingReferenceError();
    // Setting the same parent again changes nothing: sibling order stays and no hook runs.
    if (parent == _parent)
        return;
    // Linking under its own subtree would close a loop, and walks up _parent, such as the one in
    // Root, would never end.
    if (parent != nullptr && parent->IsSelfOrDescendantOf(*this))
    {
        detail::LogError("Cannot make '" + parent->Name() + "' the parent of '" + Name() +
                             "': it is that object or one of its children.",
                         _object);
        return;
    }
    SceneObject& self = *_object;
    // The world pose has to be read before the relink; afterwards these getters would work against
    // the new parent.
    const Math::Vector3 worldPosition = Position();
    const Math::Quaternion worldRotation = Rotation();
    const Math::Vector3 worldScale = LossyScale();
    // A null parent keeps the object in its present container; otherwise it joins the container of
    // the new parent.
    detail::SceneData* container = parent != nullptr ? OA::ContainerOf(*parent->_object) : OA::ContainerOf(self);
    // Carries the object across the gap between leaving one list and entering the next.
    auto owned = OA::Unlink(self);
    OA::Link(owned, parent != nullptr ? parent->_object : nullptr, container);
    // Forced, so the whole subtree is marked whatever its flags were. With keepWorld off this is
    // the only pose update: the local values stay, but the world pose they lead to has changed.
    Invalidate(true);
    if (keepWorld)
    {
        const Math::Vector3 parentScale = parent != nullptr ? parent->LossyScale() : Math::Vector3::One();
        // World scale 6 under a parent scale of 2 gives local scale 3. A parent axis scaled to 0
        // gives 0 instead of a division by zero.
        auto divide = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
        _localScale = {divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                       divide(worldScale.z, parentScale.z)};
        // Compute forms world = parent * local, so the local rotation is the parent's inverse
        // times the world rotation.
        _localRotation =
            parent != nullptr ? Math::Quaternion::Inverse(parent->Rotation()) * worldRotation : worldRotation;
        _localPosition = parent != nullptr ? parent->WorldToLocalPoint(worldPosition) : worldPosition;
        // Marks the caches only. OnPoseChanged is not called on this path, so a subtype has to
        // react to a new parent in OnParentChanged.
        Invalidate(true);
    }
    detail::RefreshPending(self);
    // Runs once the links and the pose are final, but before activation is refreshed.
    OnParentChanged();
    detail::RefreshActivation(self);
}

Transform& Transform::GetChild(int index) const
{
    if (index < 0 || index >= ChildCount())
        throw Core::ArgumentOutOfRangeError("index", "Transform child out of bounds.");
    return OA::TransformOf(*_children[static_cast<std::size_t>(index)]);
}

int Transform::SiblingIndex() const
{
    // A transform without an object or a container reports 0, the same as a first sibling.
    if (_object == nullptr || OA::ContainerOf(*_object) == nullptr)
        return 0;
    auto& siblings = SiblingsOf(*_object);
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == _object)
            return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index)
{
    CheckAlive();
    auto& siblings = SiblingsOf(*_object);
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& o) { return o.get() == _object; });
    if (it == siblings.end())
        return;
    // A second owner, so the object survives being erased from the list that holds it.
    auto owned = *it;
    siblings.erase(it);
    // Clamped against the list after removal, so the index is the final position. In [A, B, C],
    // moving A to 1 leaves [B, C] and then gives [B, A, C]; 1 << 30 clamps to 2, the end.
    std::size_t at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), std::move(owned));
}

bool Transform::IsSelfOrDescendantOf(const Transform& t) const
{
    for (const Transform* p = this; p != nullptr; p = p->_parent)
        if (p == &t)
            return true;
    return false;
}

Transform& Transform::Root() const
{
    const Transform* t = this;
    while (t->_parent != nullptr)
        t = t->_parent;
    return const_cast<Transform&>(*t);
}

// Goes down one direct child per segment: "A/B" finds child A, then B below it. An empty path and
// a leading, trailing or doubled slash produce an empty segment and so return null. There is no
// backtracking: if the first A has no B, a second child named A is not tried.
Transform* Transform::FindByPath(std::string_view path) const
{
    const Transform* current = this;
    while (current != nullptr)
    {
        std::size_t slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        if (segment.empty())
            return nullptr;
        current = current->FindChild(segment);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(current);
}

Transform* Transform::FindChild(std::string_view name) const
{
    for (const auto& child : _children)
        if (child->Name() == name)
            return &OA::TransformOf(*child);
    return nullptr;
}

Transform* Transform::FindChildIgnoreCase(std::string_view name) const
{
    for (const auto& child : _children)
        if (Core::Strings::Equals(child->Name(), name, Core::StringComparison::OrdinalIgnoreCase))
            return &OA::TransformOf(*child);
    return nullptr;
}

// Plain Transform needs no registration; an unregistered subtype gives null.
std::unique_ptr<Transform> Transform::Make(std::type_index type)
{
    if (type == std::type_index(typeid(Transform)))
        return std::make_unique<Transform>();
    Factories& f = TheFactories();
    std::lock_guard lock(f.mutex);
    auto it = f.byType.find(type);
    // The factory runs with the mutex still held, so a subtype's constructor must not register a
    // type or make another subtype, which would lock the same mutex again.
    return it != f.byType.end() ? it->second() : nullptr;
}

void Transform::RegisterFactory(std::type_index type, std::unique_ptr<Transform> (*make)())
{
    Factories& f = TheFactories();
    std::lock_guard lock(f.mutex);
    // Registering a type again replaces its factory.
    f.byType[type] = make;
}

// Takes over the local pose only. Parent and children stay as they are, so under a different
// parent the world pose differs from the source's. OnPoseChanged is not called.
void Transform::CopyFrom(const Transform& other)
{
    _localPosition = other._localPosition;
    _localRotation = other._localRotation;
    _localScale = other._localScale;
    Invalidate(true);
}

void Transform::Invalidate(bool force) const
{
    // Repeated pose changes with no read in between stop here instead of walking the subtree each
    // time.
    if (_dirty && !force)
        return;
    _dirty = true;
    // A clean transform has clean ancestors, so below a dirty one everything is already dirty.
    for (const auto& child : _children)
        OA::TransformOf(*child).Invalidate(force);
}

void Transform::Compute() const
{
    if (!_dirty)
        return;
    const Math::Matrix4x4 local = Math::Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
    if (_parent != nullptr)
    {
        // Recurses up to the nearest clean ancestor. Cleaning the parent first also keeps the rule
        // that Invalidate's early return depends on: nothing clean sits below a dirty transform.
        _parent->Compute();
        _localToWorld = _parent->_localToWorld * local;
        // Kept apart from the matrix so that scale and skew do not get into the rotation.
        _worldRotation = _parent->_worldRotation * _localRotation;
    }
    else
    {
        _localToWorld = local;
        _worldRotation = _localRotation;
    }
    _dirty = false;
}

void Transform::PoseChanged()
{
    // Comes before the hook, so an OnPoseChanged override that reads the world pose gets the new
    // one.
    Invalidate();
    OnPoseChanged();
}

void Transform::SetLocalPosition(const Math::Vector3& position)
{
    CheckAlive();
    _localPosition = position;
    PoseChanged();
}

void Transform::SetLocalRotation(const Math::Quaternion& rotation)
{
    CheckAlive();
    _localRotation = rotation.Normalized();
    PoseChanged();
}

void Transform::SetLocalScale(const Math::Vector3& scale)
{
    CheckAlive();
    _localScale = scale;
    PoseChanged();
}

Math::Vector3 Transform::Position() const
{
    Compute();
    // Column 3 of the world matrix holds the translation.
    return {_localToWorld(0, 3), _localToWorld(1, 3), _localToWorld(2, 3)};
}

void Transform::SetPosition(const Math::Vector3& position)
{
    CheckAlive();
    _localPosition = _parent != nullptr ? _parent->WorldToLocalPoint(position) : position;
    PoseChanged();
}

Math::Quaternion Transform::Rotation() const
{
    Compute();
    return _worldRotation;
}

void Transform::SetRotation(const Math::Quaternion& rotation)
{
    CheckAlive();
    const Math::Quaternion world = rotation.Normalized();
    // Solves world = parent * local for local. Normalizing the product keeps rounding errors from
    // building up over repeated calls.
    _localRotation = _parent != nullptr ? (Math::Quaternion::Inverse(_parent->Rotation()) * world).Normalized() : world;
    PoseChanged();
}

void Transform::SetPositionAndRotation(const Math::Vector3& position, const Math::Quaternion& rotation)
{
    // Each setter converts through the parent alone, so neither disturbs the other's result.
    // OnPoseChanged runs twice.
    SetPosition(position);
    SetRotation(rotation);
}

Math::Vector3 Transform::LossyScale() const
{
    Compute();
    // The world matrix's axes turned back by the world rotation: exact without skew.
    const Math::Quaternion back = Math::Quaternion::Inverse(_worldRotation);
    // Each unit axis goes through the matrix and is then turned back, which leaves its scale in
    // its own component, sign included: a root with local scale (2, 1, -1) reads back (2, 1, -1).
    const Math::Vector3 x = back * _localToWorld.MultiplyVector(Math::Vector3::Right());
    const Math::Vector3 y = back * _localToWorld.MultiplyVector(Math::Vector3::Up());
    const Math::Vector3 z = back * _localToWorld.MultiplyVector(Math::Vector3::Forward());
    return {x.x, y.y, z.z};
}

const Math::Matrix4x4& Transform::LocalToWorldMatrix() const
{
    Compute();
    return _localToWorld;
}

Math::Vector3 Transform::LocalToWorldPoint(const Math::Vector3& point) const
{
    return LocalToWorldMatrix().MultiplyPoint3x4(point);
}

Math::Vector3 Transform::WorldToLocalPoint(const Math::Vector3& point) const
{
    // The matrix is inverted on each call, so a caller with many points does better to take
    // WorldToLocalMatrix once.
    return WorldToLocalMatrix().MultiplyPoint3x4(point);
}

Math::Vector3 Transform::LocalToWorldDirection(const Math::Vector3& direction) const
{
    return Rotation() * direction;
}

Math::Vector3 Transform::WorldToLocalDirection(const Math::Vector3& direction) const
{
    return Math::Quaternion::Inverse(Rotation()) * direction;
}

Math::Vector3 Transform::LocalToWorldVector(const Math::Vector3& vector) const
{
    return LocalToWorldMatrix().MultiplyVector(vector);
}

void Transform::LookAt(const Math::Vector3& worldPoint, const Math::Vector3& worldUp)
{
    const Math::Vector3 forward = worldPoint - Position();
    // A target at this very position gives no direction to face, so the rotation stays as it is.
    if (forward.SqrMagnitude() == 0.0f)
        return;
    SetRotation(Math::Quaternion::LookRotation(forward, worldUp));
}

void Transform::LookAt(const Transform& target, const Math::Vector3& worldUp)
{
    LookAt(target.Position(), worldUp);
}

void Transform::Rotate(const Math::Vector3& eulerDegrees, Space relativeTo)
{
    const Math::Quaternion turn = Math::Quaternion::Euler(eulerDegrees);
    // The side of the multiplication picks the axes: a turn on the right acts about the local
    // axes, a turn on the left of the world rotation about the world axes.
    if (relativeTo == Space::Self)
        SetLocalRotation(_localRotation * turn);
    else
        SetRotation(turn * Rotation());
}

void Transform::Rotate(const Math::Vector3& axis, float degrees, Space relativeTo)
{
    // Only the way the turn is built differs from the Euler overload; the multiplication order is
    // the same.
    const Math::Quaternion turn = Math::Quaternion::AngleAxis(degrees, axis);
    if (relativeTo == Space::Self)
        SetLocalRotation(_localRotation * turn);
    else
        SetRotation(turn * Rotation());
}

} // namespace Engine::World
