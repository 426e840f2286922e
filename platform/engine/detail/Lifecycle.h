#pragma once

#include "platform/engine/detail/EngineLog.h"
#include "platform/engine/detail/World.h"

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace Engine::World::detail
{

// Runs one engine-invoked callback; what it throws is logged with the component as context (decision 11).
template <class F> void Guarded(Component& c, F&& callback)
{
    try
    {
        callback();
    }
    catch (...)
    {
        LogCaught(std::current_exception(), &c);
    }
}

// After an object's active flag, parent or container changed: brings its subtree's active-in-hierarchy state and
// the components' OnCreate/OnEnable/OnDisable up to date.
void RefreshActivation(SceneObject& object);
// Roots that became active in the hierarchy together (a scene going live): one OnCreate/OnEnable batch.
void ActivateTogether(const std::vector<SceneObject*>& roots);
// A component added to an object already active in the hierarchy.
void ActivateAdded(Component& component);
void EnableComponent(Component& component);
void DisableComponent(Component& component);

// Pending-destroy flag of a subtree from its own request and its parent's state.
void RefreshPending(SceneObject& object);
bool IsPending(const Component& component);

void RequestDestroy(SceneObject& object);
void RequestDestroy(Component& component);
void RequestDestroyAfter(SceneObject& object, double dueGameTime);
void RequestDestroyAfter(Component& component, double dueGameTime);
void DestroyObjectNow(SceneObject& object);
void DestroyComponentNow(Component& component);
// Frame step 16: deferred destroys and delayed ones that are due, repeated until none is pending.
void FlushDestroys(double gameTime);

// Frame steps 6, 7, 12 and the OnImmediateGui pass of step 14.
void RunStartStep();
void RunUpdatePass();
void RunLateUpdatePass();
void RunGuiPass();

// Every object of the live containers in find order (persistent scene, objects waiting for the first scene, then
// the loaded scenes in load order; roots in root order, pre-order), snapshotted before fn runs on any of them.
std::vector<std::shared_ptr<SceneObject>> SnapshotWorld();
// The same walk, without a snapshot; fn returns true to stop. Skips pending-destroy objects and their subtrees, and
// (with Exclude) objects inactive in the hierarchy and their subtrees.
bool VisitWorld(Inactive inactive, const std::function<bool(SceneObject&)>& fn);
// The root objects of the live containers in find order; fn returns true to stop.
bool VisitRoots(const std::function<bool(SceneObject&)>& fn);
bool VisitTree(SceneObject& root, Inactive inactive, bool includeRoot, const std::function<bool(SceneObject&)>& fn);

// Releases a tree without callbacks (per-test reset).
void DisposeTree(SceneObject& root);

} // namespace Engine::World::detail
