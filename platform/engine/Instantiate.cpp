/*
 * Clones an object tree in stages. CloneTree first builds all objects and components and records
 * each original with its counterpart in a CloneMap; only then does CopyFields copy the authored
 * values and re-point references through that map, because a field may refer to something that is
 * cloned later in the walk. Place finally links the finished tree into the world, sets its pose
 * and activates it. The public overloads differ only in the pose and parent they hand to Place.
 */
#include "platform/engine/Instantiate.h"

#include "platform/core/Errors.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/detail/ComponentAccess.h"
#include "platform/engine/detail/Lifecycle.h"

#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace Engine::World
{
namespace
{
using CA = detail::ComponentAccess;
using OA = detail::ObjectAccess;
using CloneMap = std::unordered_map<const WorldObject*, WorldObject*>;

// Remappers for field types, shared by all clones; the mutex guards both registration and lookup.
struct Remappers
{
    std::mutex mutex;
    std::map<std::type_index, CloneRemapper> byType;
};

Remappers& TheRemappers()
{
    static auto* remappers = new Remappers();
    return *remappers;
}

// Returns the function pointer by value, so the lock is released before the remapper runs.
CloneRemapper FindRemapper(std::type_index type)
{
    Remappers& r = TheRemappers();
    std::lock_guard lock(r.mutex);
    auto it = r.byType.find(type);
    return it != r.byType.end() ? it->second : nullptr;
}

// One cloned component with its source, kept so that the fields can be copied once the whole tree
// exists.
struct Pair
{
    const Component* original;
    Component* clone;
};

// Prefers the factory of the component's bound type and falls back to the registry entry for its
// dynamic class. Null means neither is available, and the caller leaves the component out.
std::shared_ptr<Component> MakeSameType(const Component& original)
{
    if (const detail::ComponentType* type = CA::TypeOf(original); type != nullptr && type->make != nullptr)
        return type->make();
    if (const Core::TypeInfo* info = Core::TypeRegistry::Find(typeid(original)))
        return Core::TypeRegistry::Create<Component>(*info);
    return nullptr;
}

// Builds the clone of one object and recurses into its children. Components are bound and listed
// here, but their fields are still at their defaults when this returns.
std::shared_ptr<SceneObject> CloneTree(const SceneObject& original, CloneMap& map, std::vector<Pair>& pairs)
{
    auto clone = OA::Make(original.Name());
    OA::CopyBasics(*clone, original);
    const Transform& sourceTransform = OA::TransformOf(original);
    // typeid on the reference gives the dynamic class, so a derived transform is noticed here. The
    // replacement must happen before CopyFrom and before the map entry, which would otherwise
    // refer to the discarded transform.
    if (std::type_index(typeid(sourceTransform)) != std::type_index(typeid(Transform)))
        if (auto replacement = Transform::Make(typeid(sourceTransform)))
            OA::ReplaceTransform(*clone, std::move(replacement));
    OA::TransformOf(*clone).CopyFrom(sourceTransform);
    map[&original] = clone.get();
    map[&sourceTransform] = &OA::TransformOf(*clone);

    // The cast is only there because Components takes a non-const object; the original is just
    // read.
    for (const auto& c : OA::Components(const_cast<SceneObject&>(original)))
    {
        if (!CA::Listed(*c))
            continue;
        auto copy = MakeSameType(*c);
        if (!copy)
        {
            detail::LogError("Component '" + Core::TypeRegistry::TypeNameOf(*c) +
                                 "' could not be cloned: its type has no factory.",
                             &original);
            // With no map entry, plain references to this component elsewhere in the clone keep
            // pointing at the original one.
            continue;
        }
        CA::Bind(*copy, clone.get(), clone, CA::TypeOf(*c), c->ExecutionOrder());
        // Set while the clone is still outside the world; activation is worked out in Place.
        CA::EnabledFlag(*copy) = c->Enabled();
        // Appending in the original's order preserves the attach order. The pairs follow the same
        // order, so fields are copied in it too.
        OA::Components(*clone).push_back(copy);
        map[c.get()] = copy.get();
        pairs.push_back({c.get(), copy.get()});
    }
    for (const auto& child : OA::ChildrenOf(original))
    {
        if (!child->IsAlive())
            continue;
        // The container is set for the whole clone when its root is placed.
        OA::Link(CloneTree(*child, map, pairs), clone.get(), nullptr);
    }
    return clone;
}

// Declared ahead because Remap and RemapRecord call each other for nested records.
void Remap(const Core::FieldType& type, void* value, const CloneMap& map);

void RemapRecord(const Core::FieldList& list, void* owner, const CloneMap& map)
{
    for (const Core::Field& field : list.All())
        Remap(field.Type(), field.Address(owner), map);
}

// Re-points the references inside one copied value. Lists and records are taken apart recursively,
// so a list of records that hold references is covered; kinds without references return untouched.
void Remap(const Core::FieldType& type, void* value, const CloneMap& map)
{
    switch (type.kind)
    {
    case Core::FieldKind::ObjectRef:
    case Core::FieldKind::ComponentRef:
    {
        auto* ref = static_cast<RefBase*>(value);
        // A null reference, or one to an object outside the cloned tree, is left as it was copied.
        if (WorldObject* target = ref->TargetObject())
            if (auto it = map.find(target); it != map.end())
                ref->Retarget(it->second);
        return;
    }
    case Core::FieldKind::List:
    {
        const Core::FieldType& element = type.list->elementType();
        const std::size_t count = type.list->size(value);
        for (std::size_t i = 0; i < count; ++i)
            Remap(element, type.list->element(value, i), map);
        return;
    }
    case Core::FieldKind::Record:
        RemapRecord(type.record(), value, map);
        return;
    case Core::FieldKind::ListenerEvent:
        // The one kind that leaves the switch by break and so reaches the remapper lookup below.
        break;
    default:
        return;
    }
    // Without a registered remapper the value stays as the field copy left it.
    if (CloneRemapper remapper = FindRemapper(type.type))
        remapper(value,
                 [&map](WorldObject* original) -> WorldObject*
                 {
                     auto it = map.find(original);
                     return it != map.end() ? it->second : nullptr;
                 });
}

const Core::FieldList* FieldsOf(const Component& c)
{
    if (const detail::ComponentType* type = CA::TypeOf(c); type != nullptr && type->fields != nullptr)
        return &type->fields();
    return Core::TypeRegistry::FieldsOf(c);
}

// Copies the authored fields of one component and then re-points their references. A type without
// a field list, or a failed cast on either side, leaves the clone's component at its defaults.
void CopyFields(const Pair& pair, const CloneMap& map)
{
    const Core::FieldList* list = FieldsOf(*pair.original);
    if (list == nullptr)
        return;
    const void* from = list->Cast(const_cast<Component*>(pair.original));
    void* to = list->Cast(pair.clone);
    if (from == nullptr || to == nullptr)
        return;
    for (const Core::Field& field : list->All())
    {
        // Fields that are not authored keep what the factory gave them, which is how run-time
        // state starts fresh.
        if (!field.IsAuthored())
            continue;
        void* destination = field.Address(to);
        field.Type().copy(destination, field.Address(from));
        // Works on the clone's value after the copy, so the original's references are not changed.
        Remap(field.Type(), destination, map);
    }
}

// Produces a complete but unplaced clone. The caller owns the map, since InstantiateComponent
// needs it afterwards to find a counterpart.
std::shared_ptr<SceneObject> Clone(const SceneObject& original, CloneMap& map)
{
    if (!original.IsAlive())
        throw Core::MissingReferenceError();
    std::vector<Pair> pairs;
    auto clone = CloneTree(original, map, pairs);
    // Only the root gets the suffix; children keep their names.
    OA::SetName(*clone, original.Name() + "(Clone)");
    for (const Pair& pair : pairs)
        CopyFields(pair, map);
    return clone;
}

struct Pose
{
    Math::Vector3 position;
    Math::Quaternion rotation;
};

// Links the clone under the parent, or as a new root, and then settles its pose. With a parent, no
// explicit pose and keepWorld false, neither branch below applies and the local values from
// CloneTree stand.
SceneObject& Place(const std::shared_ptr<SceneObject>& clone, const SceneObject& original, Transform* parent,
                   bool keepWorld, const std::optional<Pose>& pose = std::nullopt)
{
    // Tested before anything is linked, so a dead parent leaves the world unchanged.
    if (parent != nullptr && !parent->IsAlive())
        throw Core::MissingReferenceError();
    const Transform& source = OA::TransformOf(original);
    Transform& placed = OA::TransformOf(*clone);
    if (parent != nullptr)
        OA::Link(clone, &parent->Object(), OA::ContainerOf(parent->Object()));
    else
        OA::Link(clone, nullptr, &detail::ContainerForNewRoot());
    if (pose)
    {
        // Sets position and rotation only; the scale is not adjusted for the new parent.
        placed.SetPositionAndRotation(pose->position, pose->rotation);
    }
    else if (parent == nullptr || keepWorld)
    {
        // The original's world pose (at the root, world = local).
        const Math::Vector3 scale = source.LossyScale();
        if (parent == nullptr)
        {
            placed.SetLocalScale(scale);
        }
        else
        {
            const Math::Vector3 p = parent->LossyScale();
            // Local scale is world scale over the parent's: 6 under a parent of 2 becomes 3. A
            // parent scale of 0 gives 0 and avoids a division by zero.
            auto divide = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
            placed.SetLocalScale({divide(scale.x, p.x), divide(scale.y, p.y), divide(scale.z, p.z)});
        }
        placed.SetPositionAndRotation(source.Position(), source.Rotation());
    }
    detail::RefreshPending(*clone);
    // Kept last because OnCreate and OnEnable of an active clone run before Instantiate returns,
    // and they should find fields, parent and pose in place.
    detail::RefreshActivation(*clone);
    return *clone;
}
} // namespace

SceneObject& Instantiate(const SceneObject& original, Transform* parent, bool keepWorld)
{
    CloneMap map;
    return Place(Clone(original, map), original, parent, keepWorld);
}

SceneObject& Instantiate(const SceneObject& original, const Math::Vector3& position, const Math::Quaternion& rotation,
                         Transform* parent)
{
    CloneMap map;
    return Place(Clone(original, map), original, parent, false, Pose{position, rotation});
}

SceneObject& Instantiate(const Template& original, const Math::Vector3& position, const Math::Quaternion& rotation,
                         Transform* parent)
{
    return Instantiate(original.Root(), position, rotation, parent);
}

SceneObject& Instantiate(const Template& original, Transform* parent, bool keepWorld)
{
    return Instantiate(original.Root(), parent, keepWorld);
}

void RegisterCloneRemapper(std::type_index fieldType, CloneRemapper remapper)
{
    Remappers& r = TheRemappers();
    std::lock_guard lock(r.mutex);
    // Registering the same type again replaces the earlier remapper.
    r.byType[fieldType] = remapper;
}

namespace detail
{
// Clones the whole object that owns the component, then uses the map to find the matching
// component in the clone.
Component& InstantiateComponent(const Component& original, Transform* parent, bool keepWorld)
{
    CloneMap map;
    auto clone = Clone(original.Object(), map);
    auto it = map.find(&original);
    Place(clone, original.Object(), parent, keepWorld);
    // There is no entry if CloneTree skipped the component, either because it was not Listed or
    // because its type had no factory.
    if (it == map.end())
        throw Core::InvalidOperationError("The component could not be cloned.");
    // The entry was stored under a component's address with that component's copy as its value, so
    // the downcast holds.
    return static_cast<Component&>(*it->second);
}
} // namespace detail

} // namespace Engine::World
