#pragma once

#include "platform/engine/Scene.h"
#include "platform/engine/Task.h"

#include <memory>

namespace Engine::World
{

namespace detail
{
struct SceneOperationState;
}

// A queued scene load or unload. Loads report progress 0, then 0.9 at the first scene step after the request, and
// activate at the first scene step where ActivationAllowed is set; a load held at 0.9 blocks later loads. Once
// activated: IsDone, progress 1. An empty operation means the request was refused.
class SceneOperation
{
  public:
    SceneOperation() = default;
    explicit SceneOperation(std::shared_ptr<detail::SceneOperationState> state) : _state(std::move(state)) {}

    bool IsValid() const { return _state != nullptr; }
    explicit operator bool() const { return IsValid(); }

    float Progress() const;
    bool IsDone() const;
    // Default true.
    bool ActivationAllowed() const;
    void SetActivationAllowed(bool allowed);
    // Drops a load not yet activated: no activation, no events; Completion() ends cancelled.
    void Abandon();
    // The scene loaded (or unloaded) once done; invalid before.
    World::Scene Scene() const;
    // Completes when done.
    Task<> Completion() const;

    const std::shared_ptr<detail::SceneOperationState>& State() const { return _state; }

  private:
    std::shared_ptr<detail::SceneOperationState> _state;
};

} // namespace Engine::World
