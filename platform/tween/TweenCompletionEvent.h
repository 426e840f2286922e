#pragma once

#include "platform/core/Event.h"
#include "platform/engine/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine::Core
{
class FieldList;
}

namespace Engine::Tween
{

// A listener authored with the object: a method reachable by name (through the type registry) on a target.
struct TweenAuthoredListener
{
    World::Ref<World::WorldObject> target;
    std::string method;

    static const Core::FieldList& Fields();
};

// The tween component's completion event. The UI's listener event cannot be used here (the UI module builds on
// tweens), so this keeps the same two kinds: authored listeners, cloned with the object (targets inside the
// clone re-pointed), called first; then run-time listeners in the order added, which clones do not get. A dead
// target or an unknown method is skipped with a warning.
class TweenCompletionEvent
{
  public:
    void AddAuthoredListener(World::WorldObject* target, std::string method);
    Core::Subscription AddListener(std::function<void()> handler) { return _runTime.Add(std::move(handler)); }
    void RemoveListener(Core::Subscription token) { _runTime.Remove(token); }
    int AuthoredCount() const { return static_cast<int>(_authored.size()); }

    void Invoke();

    static const Core::FieldList& Fields();

  private:
    std::vector<TweenAuthoredListener> _authored;
    Core::Event<> _runTime;
};

} // namespace Engine::Tween
