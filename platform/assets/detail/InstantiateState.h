/*
 * Holds what one instantiate request shares: its inputs, its progress, and the result or error
 * with the callbacks and completion source.
 */
#pragma once

#include "platform/assets/InstantiateHandle.h"
#include "platform/engine/TaskCompletionSource.h"
#include "platform/engine/Transform.h"

#include <vector>

namespace Engine::Assets
{

struct InstantiateHandle::State
{
    std::string address;
    World::Ref<World::Transform> parent;
    // Tells a request made without a parent from one whose parent reference is empty.
    bool hasParent = false;
    bool inWorldSpace = false;
    bool valid = true;
    bool done = false;
    AsyncOperationStatus status = AsyncOperationStatus::None;
    World::Ref<World::SceneObject> result;
    std::exception_ptr error;
    std::vector<std::function<void(const InstantiateHandle&)>> callbacks;
    World::TaskCompletionSource<World::Ref<World::SceneObject>> completion;
};

} // namespace Engine::Assets
