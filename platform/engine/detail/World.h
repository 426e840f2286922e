#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine::World::detail
{

// One container of root objects: a loaded scene, the persistent scene, the holder of objects made before the first
// scene, or a template's tree.
struct SceneData : std::enable_shared_from_this<SceneData>
{
    enum class Kind
    {
        Regular,
        Persistent,
        Staging,
        Template,
    };

    Kind kind = Kind::Regular;
    int handle = 0;
    std::string name;
    bool loaded = false;
    // Objects in a live container can be active in the hierarchy (a scene being built is not live yet).
    bool live = false;
    std::vector<std::shared_ptr<SceneObject>> roots;
};

// The engine's view of an object's private state.
struct ObjectAccess
{
    static std::shared_ptr<SceneObject> Make(std::string name);
    static SceneData* ContainerOf(const SceneObject& o) { return o._container; }
    static const std::vector<std::shared_ptr<SceneObject>>& ChildrenOf(const SceneObject& o)
    {
        return o._transform->_children;
    }
    static std::vector<std::shared_ptr<SceneObject>>& Children(SceneObject& o) { return o._transform->_children; }
    static SceneObject* ParentOf(const SceneObject& o)
    {
        return o._transform->_parent != nullptr ? o._transform->_parent->_object : nullptr;
    }
    static std::vector<std::shared_ptr<Component>>& Components(SceneObject& o) { return o._components; }
    static bool& ActiveInHierarchy(SceneObject& o) { return o._activeInHierarchy; }
    static bool& ActiveSelf(SceneObject& o) { return o._activeSelf; }
    static bool& DestroyRequested(SceneObject& o) { return o._destroyRequested; }
    static bool& PendingDestroy(SceneObject& o) { return o._pendingDestroy; }
    static bool& Destroyed(SceneObject& o) { return o._destroyed; }
    static void Kill(SceneObject& o) { o.MarkDead(); }
    static void KillTransform(Transform& t) { t.MarkDead(); }
    static Transform& TransformOf(const SceneObject& o) { return *o._transform; }
    static void SetName(SceneObject& o, std::string name) { o._name = std::move(name); }
    static void CopyBasics(SceneObject& to, const SceneObject& from)
    {
        to._tag = from._tag;
        to._layer = from._layer;
        to._hidden = from._hidden;
        to._activeSelf = from._activeSelf;
    }
    // Sets the container of the whole subtree.
    static void SetContainer(SceneObject& o, SceneData* container);
    // Links child under parent (or at the container root when parent is null) at the given sibling index.
    static void Link(const std::shared_ptr<SceneObject>& child, SceneObject* parent, SceneData* container,
                     std::size_t index = static_cast<std::size_t>(-1));
    // Removes the object from its parent's children or its container's roots; returns the owning pointer.
    static std::shared_ptr<SceneObject> Unlink(SceneObject& o);
    // Replaces the object's transform by one of the given type, keeping hierarchy and pose.
    static void ReplaceTransform(SceneObject& o, std::unique_ptr<Transform> replacement);
    static void ParentChanged(Transform& t) { t.OnParentChanged(); }
};

struct UpdateEntry
{
    Component* component;
    int order;
    std::uint64_t key;
};

// Everything the engine keeps between calls. One per process; tests reset it through the test host.
struct WorldState
{
    std::shared_ptr<SceneData> persistent;
    // Holds objects made before the first scene; they move into it when it is built.
    std::shared_ptr<SceneData> staging;
    // Loaded regular scenes in load order.
    std::vector<std::shared_ptr<SceneData>> scenes;
    std::shared_ptr<SceneData> active;
    // The scene a builder is filling: parentless objects go there.
    SceneData* building = nullptr;
    // > 0 while a scene or template builder runs (AddComponent then calls OnReset).
    int buildDepth = 0;
    bool firstSceneLoaded = false;

    // OnUpdate/OnLateUpdate/OnImmediateGui order: (execution order, first enable).
    std::vector<UpdateEntry> updates;
    std::vector<UpdateEntry> pendingUpdates;
    int iterating = 0;
    std::size_t deadUpdates = 0;
    std::uint64_t nextUpdateKey = 1;
    std::uint64_t nextEnableSerial = 1;

    std::vector<std::shared_ptr<Component>> pendingStarts;

    // Deferred destroys in request order (one of the two is set).
    struct DestroyRequest
    {
        std::shared_ptr<SceneObject> object;
        std::shared_ptr<Component> component;
    };
    std::vector<DestroyRequest> destroyQueue;
    struct DelayedDestroy
    {
        double due;
        std::weak_ptr<SceneObject> object;
        std::weak_ptr<Component> component;
    };
    std::vector<DelayedDestroy> delayedDestroys;

    static WorldState& Get();
    // Drops every scene, template and queue without running callbacks, and starts again empty.
    static void Reset();
};

int NextSceneHandle();

// Where a parentless new object goes: the scene being built, else the active scene, else the first-scene holder.
SceneData& ContainerForNewRoot();

} // namespace Engine::World::detail
