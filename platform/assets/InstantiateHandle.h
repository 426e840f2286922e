#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Task.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace Engine::Assets
{

enum class AsyncOperationStatus
{
    None,
    Succeeded,
    Failed,
};

// The answer to Addresses::InstantiateAsync. Copies share one operation. Valid until released.
class InstantiateHandle
{
  public:
    InstantiateHandle() = default;

    bool IsValid() const;
    bool IsDone() const;
    // None while in progress (and for an invalid handle).
    AsyncOperationStatus Status() const;
    // The instance once succeeded; none before, on failure, after Release or once the instance is destroyed.
    World::Ref<World::SceneObject> Result() const;
    // The failure (KeyNotFoundError for an unknown address), or null.
    std::exception_ptr Error() const;
    const std::string& Address() const;
    // Runs on the main thread when the operation ends; at once when it already has. Errors are logged.
    void OnCompleted(std::function<void(const InstantiateHandle&)> callback) const;
    // Completes with the instance (none on failure); awaiting it never throws.
    World::Task<World::Ref<World::SceneObject>> Task() const;

    friend bool operator==(const InstantiateHandle& a, const InstantiateHandle& b) { return a._state == b._state; }

    struct State;

  private:
    friend class Addresses;
    explicit InstantiateHandle(std::shared_ptr<State> state) : _state(std::move(state)) {}

    std::shared_ptr<State> _state;
};

} // namespace Engine::Assets
