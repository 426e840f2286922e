#pragma once

#include "platform/core/Fields.h"
#include "platform/engine/Ref.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::UI
{

// How an authored listener is called.
enum class ListenerArgument
{
    // No argument.
    None,
    // The constant stored with the listener.
    Constant,
    // The event's own (first) argument, when it is a bool, int, float or text.
    Event,
};

// A listener authored with the object: a target, a method reachable by name through the type registry, and how it
// gets its argument. Cloning re-points targets inside the cloned tree.
struct AuthoredListener
{
    World::Ref<World::WorldObject> target;
    std::string method;
    ListenerArgument argument = ListenerArgument::None;
    Core::MethodArgument constant;
    // The one warning a dead target or an unknown method gives (shared by the snapshots an invoke takes).
    std::shared_ptr<bool> warned = std::make_shared<bool>(false);
};

// The non-template half of UiEvent: authored listeners and their calls.
class UiEventBase
{
  public:
    void AddAuthoredListener(World::WorldObject* target, std::string method,
                             ListenerArgument argument = ListenerArgument::None, Core::MethodArgument constant = {});
    const std::vector<AuthoredListener>& AuthoredListeners() const { return _authored; }
    int AuthoredCount() const { return static_cast<int>(_authored.size()); }

  protected:
    // Calls each authored listener of the snapshot; `eventArgument` is the event's first argument, when usable.
    static void InvokeAuthored(const std::vector<AuthoredListener>& listeners,
                               const Core::MethodArgument& eventArgument);
    // A clone keeps its authored listeners (targets re-pointed) and drops the run-time ones (`clearRunTime`).
    void RemapForClone(const std::function<World::WorldObject*(World::WorldObject*)>& counterpart);

    std::vector<AuthoredListener> _authored;
};

} // namespace Engine::UI
