/*
 * Answers questions about one instantiate operation from a state that copies of the handle share.
 * A default handle has no state, so the accessors check for null and give a neutral answer
 * instead.
 */
#include "platform/assets/InstantiateHandle.h"

#include "platform/assets/detail/InstantiateState.h"
#include "platform/core/Log.h"

namespace Engine::Assets
{

namespace
{
// Address returns a reference, so the fallback must outlive the call.
const std::string kNoAddress;
}

bool InstantiateHandle::IsValid() const
{
    return _state != nullptr && _state->valid;
}

bool InstantiateHandle::IsDone() const
{
    return _state != nullptr && _state->done;
}

AsyncOperationStatus InstantiateHandle::Status() const
{
    return _state != nullptr ? _state->status : AsyncOperationStatus::None;
}

World::Ref<World::SceneObject> InstantiateHandle::Result() const
{
    // Checks validity and not just the state, because a state can remain after it stops being
    // valid.
    return IsValid() ? _state->result : World::Ref<World::SceneObject>();
}

std::exception_ptr InstantiateHandle::Error() const
{
    return _state != nullptr ? _state->error : nullptr;
}

const std::string& InstantiateHandle::Address() const
{
    return _state != nullptr ? _state->address : kNoAddress;
}

void InstantiateHandle::OnCompleted(std::function<void(const InstantiateHandle&)> callback) const
{
    if (_state == nullptr || !callback)
    {
        return;
    }
    if (!_state->done)
    {
        // Stored in the shared state, so a callback added through one copy belongs to the
        // operation and not to that copy.
        _state->callbacks.push_back(std::move(callback));
        return;
    }
    try
    {
        callback(*this);
    }
    catch (const std::exception& error)
    {
        Core::Log::Error("[Addresses] A completion handler for '" + _state->address + "' failed: " + error.what());
    }
}

World::Task<World::Ref<World::SceneObject>> InstantiateHandle::Task() const
{
    if (_state == nullptr)
    {
        // Already complete, so code awaiting a handle without a state goes on with an empty
        // reference.
        return World::Task<World::Ref<World::SceneObject>>::FromResult(World::Ref<World::SceneObject>());
    }
    return _state->completion.Task();
}

} // namespace Engine::Assets
