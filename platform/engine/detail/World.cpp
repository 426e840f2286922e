/*
 * Holds the process-wide world state and the low-level edits of the object tree. Get creates the
 * state on first use with a persistent and a staging container, and Reset empties it and builds
 * both anew. Link and Unlink keep three things in agreement: the owning list, the parent pointer
 * and the container stored on each object of a subtree.
 */
#include "platform/engine/detail/World.h"

#include "platform/engine/detail/Lifecycle.h"

#include <algorithm>

namespace Engine::World::detail
{
namespace
{
// Handles are never reused, not even across per-test resets.
int g_nextSceneHandle = 1;

void Initialise(WorldState& w)
{
    w.persistent = std::make_shared<SceneData>();
    w.persistent->kind = SceneData::Kind::Persistent;
    w.persistent->handle = g_nextSceneHandle++;
    w.persistent->name = "Persistent";
    w.persistent->loaded = true;
    w.persistent->live = true;
    w.staging = std::make_shared<SceneData>();
    w.staging->kind = SceneData::Kind::Staging;
    w.staging->live = true;
}

WorldState* MakeWorld()
{
    auto* w = new WorldState();
    Initialise(*w);
    return w;
}
} // namespace

WorldState& WorldState::Get()
{
    // Never destroyed: objects alive at exit may run code that still reaches the world.
    static WorldState* world = MakeWorld();
    return *world;
}

int NextSceneHandle()
{
    // The persistent scene draws from the same counter at each Reset. If 5 was the last handle
    // given out, Reset gives it 6 and the next scene gets 7.
    return g_nextSceneHandle++;
}

void WorldState::Reset()
{
    WorldState& w = Get();
    std::vector<std::shared_ptr<SceneData>> containers{w.persistent, w.staging};
    containers.insert(containers.end(), w.scenes.begin(), w.scenes.end());
    for (const auto& container : containers)
    {
        // The roots are moved out so that disposing a tree can't change the list being walked.
        auto roots = std::move(container->roots);
        container->roots.clear();
        container->loaded = false;
        container->live = false;
        for (const auto& root : roots)
            DisposeTree(*root);
    }
    // These locals hold the last queued references until the function returns, so destructors they
    // trigger find a world that is already set up again.
    std::vector<DestroyRequest> queue = std::move(w.destroyQueue);
    std::vector<std::shared_ptr<Component>> starts = std::move(w.pendingStarts);
    w = WorldState();
    Initialise(w);
}

SceneData& ContainerForNewRoot()
{
    WorldState& w = WorldState::Get();
    if (w.building != nullptr)
        return *w.building;
    if (w.active != nullptr && w.active->loaded)
        return *w.active;
    return *w.staging;
}

std::shared_ptr<SceneObject> ObjectAccess::Make(std::string name)
{
    auto object = std::make_shared<SceneObject>(SceneObject::Key{}, std::move(name));
    object->_transform = std::make_unique<Transform>();
    object->_transform->_object = object.get();
    return object;
}

void ObjectAccess::SetContainer(SceneObject& o, SceneData* container)
{
    o._container = container;
    for (const auto& child : o._transform->_children)
        SetContainer(*child, container);
}

// The child must be unlinked first, or two lists would own it. With a parent given, container must
// be the parent's own, as it is stamped on the whole subtree.
void ObjectAccess::Link(const std::shared_ptr<SceneObject>& child, SceneObject* parent, SceneData* container,
                        std::size_t index)
{
    auto& list = parent != nullptr ? parent->_transform->_children : container->roots;
    // In a list of 3, index 7 becomes 3, and the default index, the largest size_t, likewise
    // appends.
    index = std::min(index, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), child);
    child->_transform->_parent = parent != nullptr ? parent->_transform.get() : nullptr;
    child->_transform->Invalidate(true);
    SetContainer(*child, container);
}

std::shared_ptr<SceneObject> ObjectAccess::Unlink(SceneObject& o)
{
    Transform* parent = o._transform->_parent;
    auto& list = parent != nullptr ? parent->_children : o._container->roots;
    auto it = std::find_if(list.begin(), list.end(), [&o](const auto& p) { return p.get() == &o; });
    std::shared_ptr<SceneObject> owned;
    if (it != list.end())
    {
        // Copied before the erase, since the list may hold the last reference. The container
        // pointer stays as it was until the next Link.
        owned = *it;
        list.erase(it);
    }
    o._transform->_parent = nullptr;
    return owned;
}

void ObjectAccess::ReplaceTransform(SceneObject& o, std::unique_ptr<Transform> replacement)
{
    Transform& old = *o._transform;
    replacement->_object = &o;
    replacement->_parent = old._parent;
    replacement->_children = std::move(old._children);
    old._children.clear();
    for (const auto& child : replacement->_children)
        child->_transform->_parent = replacement.get();
    replacement->CopyFrom(old);
    old.MarkDead();
    // The old transform is marked dead but kept with the object, so pointers to it still refer to
    // existing memory.
    o._retiredTransforms.push_back(std::move(o._transform));
    o._transform = std::move(replacement);
}

} // namespace Engine::World::detail
