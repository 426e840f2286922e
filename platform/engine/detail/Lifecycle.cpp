/*
 * Drives components through create, enable, start, update, disable and destroy. Activation changes
 * first mark a whole subtree, gather its components, and only then run callbacks, since a callback
 * may change the hierarchy again. Enabling puts a component in the shared update list and the
 * start queue; the frame passes walk that list by index, so additions and removals during a pass
 * are deferred. Destruction is normally requested, which flags the subtree at once, and carried
 * out by FlushDestroys. State flags are written before the callback they belong to, which keeps
 * nested calls from repeating it.
 */
#include "platform/engine/detail/Lifecycle.h"

#include "platform/engine/detail/ComponentAccess.h"
#include "platform/engine/detail/RoutineRunner.h"

#include <algorithm>

namespace Engine::World::detail
{
namespace
{
using CA = ComponentAccess;
using OA = ObjectAccess;

// A child follows its parent's flag; a root follows its container and counts as inactive when it
// has none.
bool ParentActive(const SceneObject& object)
{
    if (SceneObject* parent = OA::ParentOf(object))
        return parent->ActiveInHierarchy();
    SceneData* container = OA::ContainerOf(object);
    return container != nullptr && container->live;
}

// Marks the subtree active and gathers its components in find order.
void CollectActivating(SceneObject& object, std::vector<std::shared_ptr<Component>>& batch)
{
    if (!object.ActiveSelf() || object.ActiveInHierarchy() || !object.IsAlive() || object.IsPendingDestroy())
        return;
    // The flags of the whole subtree are set before RunBatch calls anything, so an OnCreate
    // already sees the objects below it as active.
    OA::ActiveInHierarchy(object) = true;
    for (const auto& c : OA::Components(object))
        if (CA::Listed(*c))
            batch.push_back(c);
    // Children are copied: a callback later in the batch may reparent them, the walk must not see that.
    auto children = OA::Children(object);
    for (const auto& child : children)
        CollectActivating(*child, batch);
}

// OnCreate then at once OnEnable per component, ordered by execution order, then find order.
void RunBatch(std::vector<std::shared_ptr<Component>>& batch)
{
    // Stable, so equal orders keep find order: components A, B, C with orders 0, -5, 0 run as B,
    // A, C.
    std::stable_sort(batch.begin(), batch.end(),
                     [](const auto& a, const auto& b) { return a->ExecutionOrder() < b->ExecutionOrder(); });
    for (const auto& c : batch)
    {
        SceneObject* object = CA::ObjectOf(*c);
        // An earlier callback in this batch may have destroyed the component or deactivated its
        // object. Created then stays false, so a later activation can still create it.
        if (CA::Destroyed(*c) || object == nullptr || !object->ActiveInHierarchy())
            continue;
        if (!CA::Created(*c))
        {
            CA::Created(*c) = true;
            Guarded(*c, [&] { CA::CallCreate(*c); });
        }
        // Checked again because OnCreate may have destroyed its own component or deactivated its
        // object.
        if (CA::Destroyed(*c) || !object->ActiveInHierarchy())
            continue;
        // If OnCreate switched its object off and on, the nested batch has already enabled the
        // component; the Live test prevents a second OnEnable.
        if (c->Enabled() && !CA::Live(*c))
            EnableComponent(*c);
    }
}

// Marks the subtree inactive, ends its routines and gathers the components that were live, in pre-order.
void CollectDeactivating(SceneObject& object, std::vector<std::shared_ptr<Component>>& live)
{
    if (!object.ActiveInHierarchy())
        return;
    OA::ActiveInHierarchy(object) = false;
    for (const auto& c : OA::Components(object))
    {
        // Routines end with the object's activity even on a component that isn't live;
        // DisableComponent alone leaves them running.
        if (CA::RoutineCount(*c) > 0)
            StopRoutinesOwnedBy(*c);
        if (CA::Live(*c))
            live.push_back(c);
    }
    auto children = OA::Children(object);
    for (const auto& child : children)
        CollectDeactivating(*child, live);
}

// Each OnDisable runs only after the whole subtree is marked inactive. The list holds shared
// pointers, so the components outlast whatever the callbacks remove.
void Deactivate(SceneObject& object)
{
    std::vector<std::shared_ptr<Component>> live;
    CollectDeactivating(object, live);
    for (const auto& c : live)
        DisableComponent(*c);
}

void InsertUpdate(Component& c)
{
    WorldState& w = WorldState::Get();
    std::uint64_t key = w.nextUpdateKey++;
    CA::UpdateKey(c) = key;
    CA::InUpdateList(c) = true;
    UpdateEntry entry{&c, c.ExecutionOrder(), key};
    // An insert now would shift entries under the index of the running pass, so the entry waits
    // for MergePendingUpdates.
    if (w.iterating > 0)
    {
        w.pendingUpdates.push_back(entry);
        return;
    }
    // The new key is the largest, so it goes after every entry of the same order.
    auto at = std::upper_bound(w.updates.begin(), w.updates.end(), entry.order,
                               [](int order, const UpdateEntry& e) { return order < e.order; });
    // With orders 0, 0, 10 listed, a new entry of order 0 goes to index 2.
    w.updates.insert(at, entry);
}

void RemoveUpdate(Component& c)
{
    if (!CA::InUpdateList(c))
        return;
    CA::InUpdateList(c) = false;
    WorldState& w = WorldState::Get();
    const int order = c.ExecutionOrder();
    const std::uint64_t key = CA::UpdateKey(c);
    // The list is sorted by order, then key, so a binary search finds the exact entry.
    auto at = std::lower_bound(w.updates.begin(), w.updates.end(), std::make_pair(order, key),
                               [](const UpdateEntry& e, const std::pair<int, std::uint64_t>& k)
                               { return e.order != k.first ? e.order < k.first : e.key < k.second; });
    if (at != w.updates.end() && at->component == &c)
    {
        // Cleared rather than erased, so that a running pass keeps its indices. Order and key stay
        // in the entry, which keeps the list sorted for later searches until the sweep.
        at->component = nullptr;
        ++w.deadUpdates;
        return;
    }
    // Not in the main list, so it was added during the current pass and is still waiting.
    std::erase_if(w.pendingUpdates, [&c](const UpdateEntry& e) { return e.component == &c; });
}

void MergePendingUpdates()
{
    WorldState& w = WorldState::Get();
    // Passes can nest; only the end of the outermost one may move entries.
    if (w.iterating > 0)
        return;
    if (!w.pendingUpdates.empty())
    {
        auto pending = std::move(w.pendingUpdates);
        w.pendingUpdates.clear();
        for (const UpdateEntry& e : pending)
        {
            // Compares order and key together, so merged entries land where RemoveUpdate will look
            // for them.
            auto at = std::upper_bound(w.updates.begin(), w.updates.end(), e,
                                       [](const UpdateEntry& a, const UpdateEntry& b)
                                       { return a.order != b.order ? a.order < b.order : a.key < b.key; });
            w.updates.insert(at, e);
        }
    }
    if (w.deadUpdates > 0)
    {
        std::erase_if(w.updates, [](const UpdateEntry& e) { return e.component == nullptr; });
        w.deadUpdates = 0;
    }
}

template <class Eligible, class Call> void RunPass(Eligible&& eligible, Call&& call)
{
    WorldState& w = WorldState::Get();
    // If the serial is 8 here, a component enabled during the pass gets 8 or more and is skipped,
    // while one enabled earlier has at most 7 and runs.
    const std::uint64_t passSerial = w.nextEnableSerial;
    ++w.iterating;
    // The count holds for the whole loop, as the list neither grows nor shrinks while iterating is
    // above zero.
    const std::size_t count = w.updates.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        Component* c = w.updates[i].component;
        // Enabled during this pass: first called next frame.
        if (c == nullptr || !CA::Live(*c) || !CA::Started(*c) || CA::EnableSerial(*c) >= passSerial || !eligible(*c) ||
            IsPending(*c))
            continue;
        try
        {
            call(*c);
        }
        catch (...)
        {
            LogCaught(std::current_exception(), c);
        }
    }
    --w.iterating;
    MergePendingUpdates();
}

void MarkPendingSubtree(SceneObject& object, bool pending)
{
    // An object is pending through its own request or through an ancestor. Because the flag is
    // recomputed from the top, a child moved from a pending parent to one that isn't loses it,
    // unless its own destroy was requested.
    OA::PendingDestroy(object) = pending || OA::DestroyRequested(object);
    for (const auto& child : OA::Children(object))
        MarkPendingSubtree(*child, OA::PendingDestroy(object));
}

void PreOrder(const std::shared_ptr<SceneObject>& object, std::vector<std::shared_ptr<SceneObject>>& out)
{
    out.push_back(object);
    for (const auto& child : OA::Children(*object))
        PreOrder(child, out);
}

void KillComponent(Component& c)
{
    if (CA::Destroyed(c))
        return;
    // Set first, so a nested call for the same component returns at once.
    CA::Destroyed(c) = true;
    CA::Live(c) = false;
    if (CA::RoutineCount(c) > 0)
        StopRoutinesOwnedBy(c);
    // Update entries hold raw pointers, so the entry has to go before the component's memory can
    // be freed.
    RemoveUpdate(c);
    CA::Kill(c);
}

void KillTree(SceneObject& object)
{
    OA::Destroyed(object) = true;
    OA::ActiveInHierarchy(object) = false;
    // The local list keeps the components in memory until each is killed, while the object already
    // shows none. No lifecycle callbacks run from here.
    auto components = std::move(OA::Components(object));
    OA::Components(object).clear();
    for (const auto& c : components)
        KillComponent(*c);
    auto children = std::move(OA::Children(object));
    OA::Children(object).clear();
    for (const auto& child : children)
        KillTree(*child);
    OA::KillTransform(OA::TransformOf(object));
    OA::Kill(object);
}

} // namespace

void RefreshActivation(SceneObject& object)
{
    // An object waiting for its destroy can still go inactive, but never live again.
    const bool should = object.ActiveSelf() && ParentActive(object) && object.IsAlive() && !object.IsPendingDestroy();
    // Acts only on a change: an object that is active itself but sits under an inactive parent
    // stays inactive, and nothing is called.
    if (should == object.ActiveInHierarchy())
        return;
    if (should)
        ActivateTogether({&object});
    else
        Deactivate(object);
}

void ActivateTogether(const std::vector<SceneObject*>& roots)
{
    std::vector<std::shared_ptr<Component>> batch;
    for (SceneObject* root : roots)
        if (ParentActive(*root))
            CollectActivating(*root, batch);
    // One batch for all roots makes execution order hold between them: order -10 in the second
    // root is created before order 0 in the first.
    RunBatch(batch);
}

void ActivateAdded(Component& component)
{
    // Skips the tree walk, which would stop at once on an object that is already active. The
    // shared pointer keeps the component through its own callbacks.
    std::vector<std::shared_ptr<Component>> batch{component.shared_from_this()};
    RunBatch(batch);
}

void EnableComponent(Component& c)
{
    WorldState& w = WorldState::Get();
    CA::Live(c) = true;
    CA::EnableSerial(c) = w.nextEnableSerial++;
    // A disabled component keeps its entry, so enabling it again doesn't change its place among
    // equal orders.
    if (!CA::InUpdateList(c))
        InsertUpdate(c);
    // Enable, disable and enable again before the start step queues it twice; the Started test in
    // RunStartStep drops the second entry.
    if (!CA::Started(c))
        w.pendingStarts.push_back(c.shared_from_this());
    // Comes last, when the state is complete, so OnEnable may disable its own component again.
    Guarded(c, [&] { CA::CallEnable(c); });
}

void DisableComponent(Component& c)
{
    if (!CA::Live(c))
        return;
    // Cleared before OnDisable, so a nested disable does nothing. The update entry stays and the
    // passes skip it.
    CA::Live(c) = false;
    Guarded(c, [&] { CA::CallDisable(c); });
}

void RefreshPending(SceneObject& object)
{
    SceneObject* parent = OA::ParentOf(object);
    MarkPendingSubtree(object, parent != nullptr && parent->IsPendingDestroy());
}

bool IsPending(const Component& c)
{
    if (CA::DestroyRequested(const_cast<Component&>(c)))
        return true;
    SceneObject* object = CA::ObjectOf(c);
    // A component without an object counts as pending, which keeps it out of the start step and
    // the passes.
    return object == nullptr || object->IsPendingDestroy();
}

void RequestDestroy(SceneObject& object)
{
    if (!object.IsAlive() || OA::DestroyRequested(object))
        return;
    // Flagged at once so that VisitTree skips the object from now on, though its callbacks wait
    // for the flush. A second request finds the flag and isn't queued.
    OA::DestroyRequested(object) = true;
    RefreshPending(object);
    WorldState::Get().destroyQueue.push_back({object.shared_from_this(), nullptr});
}

void RequestDestroy(Component& component)
{
    if (!component.IsAlive() || CA::DestroyRequested(component))
        return;
    CA::DestroyRequested(component) = true;
    WorldState::Get().destroyQueue.push_back({nullptr, component.shared_from_this()});
}

void RequestDestroyAfter(SceneObject& object, double dueGameTime)
{
    if (!object.IsAlive())
        return;
    // Weak, so the wait doesn't keep the object in memory. It isn't flagged as pending until the
    // time has come.
    WorldState::Get().delayedDestroys.push_back({dueGameTime, object.weak_from_this(), {}});
}

void RequestDestroyAfter(Component& component, double dueGameTime)
{
    if (!component.IsAlive())
        return;
    WorldState::Get().delayedDestroys.push_back({dueGameTime, {}, component.weak_from_this()});
}

void DestroyObjectNow(SceneObject& object)
{
    if (!object.IsAlive() || OA::Destroyed(object))
        return;
    // Keeps the object in memory while it is unlinked and killed below.
    auto self = object.shared_from_this();
    // With the flag set, RefreshActivation can't make the object active again from a callback, and
    // a further RequestDestroy is ignored.
    OA::DestroyRequested(object) = true;
    RefreshPending(object);

    // OnDisable over the subtree (pre-order), then OnDestroy over it.
    std::vector<std::shared_ptr<Component>> live;
    CollectDeactivating(object, live);
    for (const auto& c : live)
        DisableComponent(*c);

    std::vector<std::shared_ptr<SceneObject>> objects;
    PreOrder(self, objects);
    for (const auto& o : objects)
    {
        // Iterates over a copy, as OnDestroy may add or remove components on this object.
        for (const auto& c : std::vector<std::shared_ptr<Component>>(OA::Components(*o)))
        {
            // Deactivation already stopped the routines; this catches ones started since then, for
            // instance in an OnDisable.
            if (CA::RoutineCount(*c) > 0)
                StopRoutinesOwnedBy(*c);
            // A component that never had OnCreate gets no OnDestroy either.
            if (!CA::Created(*c) || CA::DestroyCalled(*c) || CA::Destroyed(*c))
                continue;
            CA::DestroyCalled(*c) = true;
            Guarded(*c, [&] { CA::CallDestroy(*c); });
        }
    }

    // Objects or components added to the subtree by those callbacks still get their closing callbacks.
    objects.clear();
    PreOrder(self, objects);
    for (const auto& o : objects)
    {
        for (const auto& c : std::vector<std::shared_ptr<Component>>(OA::Components(*o)))
        {
            DisableComponent(*c);
            if (CA::Created(*c) && !CA::DestroyCalled(*c) && !CA::Destroyed(*c))
            {
                CA::DestroyCalled(*c) = true;
                Guarded(*c, [&] { CA::CallDestroy(*c); });
            }
        }
    }

    if (OA::ContainerOf(object) != nullptr)
        OA::Unlink(object);
    // Marks everything dead only after the closing callbacks, which therefore still see live
    // objects.
    KillTree(object);
}

void DestroyComponentNow(Component& component)
{
    if (CA::Destroyed(component))
        return;
    // The erase below drops the object's reference, which may be the last one besides this.
    auto self = component.shared_from_this();
    CA::DestroyRequested(component) = true;
    if (CA::RoutineCount(component) > 0)
        StopRoutinesOwnedBy(component);
    DisableComponent(component);
    if (CA::Created(component) && !CA::DestroyCalled(component))
    {
        CA::DestroyCalled(component) = true;
        Guarded(component, [&] { CA::CallDestroy(component); });
    }
    if (SceneObject* object = CA::ObjectOf(component))
        std::erase(OA::Components(*object), self);
    KillComponent(component);
}

void FlushDestroys(double gameTime)
{
    WorldState& w = WorldState::Get();
    for (;;)
    {
        if (!w.delayedDestroys.empty())
        {
            // Entries still waiting move to the front and due ones to the back, each group in its
            // old order. With times 5, 3, 2 at game time 3, the 5 stays and 3 then 2 are
            // requested, in order of scheduling and not of time.
            auto due = std::stable_partition(w.delayedDestroys.begin(), w.delayedDestroys.end(),
                                             [gameTime](const auto& d) { return d.due > gameTime; });
            std::vector<WorldState::DelayedDestroy> ready(std::make_move_iterator(due),
                                                          std::make_move_iterator(w.delayedDestroys.end()));
            w.delayedDestroys.erase(due, w.delayedDestroys.end());
            for (auto& d : ready)
            {
                // A target that is already gone locks to null and is dropped.
                if (auto o = d.object.lock())
                    RequestDestroy(*o);
                else if (auto c = d.component.lock())
                    RequestDestroy(*c);
            }
        }
        if (w.destroyQueue.empty())
            break;
        // Taken out first, so requests made by the callbacks go to a fresh queue and are handled
        // in the next round of the same flush.
        auto queue = std::move(w.destroyQueue);
        w.destroyQueue.clear();
        for (auto& request : queue)
        {
            if (request.object)
                DestroyObjectNow(*request.object);
            else if (request.component)
                DestroyComponentNow(*request.component);
        }
    }
    MergePendingUpdates();
}

void RunStartStep()
{
    WorldState& w = WorldState::Get();
    while (!w.pendingStarts.empty())
    {
        // Components enabled by an OnStart join a new queue and start in a later round of this
        // same step.
        auto batch = std::move(w.pendingStarts);
        w.pendingStarts.clear();
        for (const auto& c : batch)
        {
            // A component disabled before its start is dropped here; Started stays false, so the
            // next enable queues it again.
            if (CA::Started(*c) || !CA::Live(*c) || CA::Destroyed(*c) || IsPending(*c))
                continue;
            CA::Started(*c) = true;
            Guarded(*c, [&] { CA::CallStart(*c); });
        }
    }
}

void RunUpdatePass()
{
    // The three passes walk the same list in the same order and differ only in the opt-out flag
    // and the callback.
    RunPass([](Component& c) { return !CA::NoUpdate(c); }, [](Component& c) { CA::CallUpdate(c); });
}

void RunLateUpdatePass()
{
    RunPass([](Component& c) { return !CA::NoLateUpdate(c); }, [](Component& c) { CA::CallLateUpdate(c); });
}

void RunGuiPass()
{
    RunPass([](Component& c) { return !CA::NoGui(c); }, [](Component& c) { CA::CallGui(c); });
}

namespace
{
std::vector<SceneData*> FindOrderContainers()
{
    WorldState& w = WorldState::Get();
    std::vector<SceneData*> containers;
    containers.push_back(w.persistent.get());
    // Staging takes part only while it holds roots, and scenes only while they are live.
    if (!w.staging->roots.empty())
        containers.push_back(w.staging.get());
    for (const auto& s : w.scenes)
        if (s->live)
            containers.push_back(s.get());
    return containers;
}

void SnapshotTree(const std::shared_ptr<SceneObject>& object, std::vector<std::shared_ptr<SceneObject>>& out)
{
    out.push_back(object);
    for (const auto& child : OA::Children(*object))
        SnapshotTree(child, out);
}
} // namespace

std::vector<std::shared_ptr<SceneObject>> SnapshotWorld()
{
    // Holds shared pointers to inactive and pending objects as well, so callers that don't want
    // those must test for them.
    std::vector<std::shared_ptr<SceneObject>> all;
    for (SceneData* container : FindOrderContainers())
        for (const auto& root : container->roots)
            SnapshotTree(root, all);
    return all;
}

bool VisitTree(SceneObject& root, Inactive inactive, bool includeRoot, const std::function<bool(SceneObject&)>& fn)
{
    // False means carry on: this branch is cut off and the walk continues with the next sibling.
    if (root.IsPendingDestroy() || !root.IsAlive())
        return false;
    // Applies even when includeRoot is false, so an inactive root hides its whole subtree under
    // Exclude.
    if (inactive == Inactive::Exclude && !root.ActiveInHierarchy())
        return false;
    if (includeRoot && fn(root))
        return true;
    // Walks the real child list, so fn must not add, remove or reorder children; SnapshotWorld
    // suits callers that do.
    for (const auto& child : OA::Children(root))
        if (VisitTree(*child, inactive, true, fn))
            return true;
    return false;
}

bool VisitRoots(const std::function<bool(SceneObject&)>& fn)
{
    for (SceneData* container : FindOrderContainers())
        for (const auto& root : container->roots)
            if (fn(*root))
                return true;
    return false;
}

bool VisitWorld(Inactive inactive, const std::function<bool(SceneObject&)>& fn)
{
    for (SceneData* container : FindOrderContainers())
        for (const auto& root : container->roots)
            if (VisitTree(*root, inactive, true, fn))
                return true;
    return false;
}

void DisposeTree(SceneObject& root)
{
    // Unlinks nothing, so the root stays in its container's list until the caller removes it.
    KillTree(root);
}

} // namespace Engine::World::detail
