/*
 * Keeps a UI event's authored listeners and calls them by method name through the type registry.
 * AddAuthoredListener appends entries, and UiEvent hands InvokeAuthored a copy of the list
 * together with the event's first argument. A listener that cannot be called is skipped and the
 * loop goes on to the next. Its warned flag sits behind a shared pointer, so setting it on the
 * copy also silences later invokes.
 */
#include "platform/ui/UiEventBase.h"

#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

namespace Engine::UI
{

void UiEventBase::AddAuthoredListener(World::WorldObject* target, std::string method, ListenerArgument argument,
                                      Core::MethodArgument constant)
{
    AuthoredListener listener;
    listener.target = target;
    listener.method = std::move(method);
    listener.argument = argument;
    listener.constant = std::move(constant);
    _authored.push_back(std::move(listener));
}

void UiEventBase::InvokeAuthored(const std::vector<AuthoredListener>& listeners,
                                 const Core::MethodArgument& eventArgument)
{
    for (const AuthoredListener& listener : listeners)
    {
        World::WorldObject* target = listener.target.Get();
        if (target == nullptr)
        {
            // One flag serves both failures, so a listener that has warned about a lost target
            // stays silent if its method later proves uncallable.
            if (!*listener.warned)
                Core::Log::Warning("[UI] A listener for '" + listener.method + "' has lost its target; skipped.");
            *listener.warned = true;
            continue;
        }
        // One branch builds a temporary, so the whole expression yields a value; binding it to a
        // const reference keeps it alive for this iteration.
        const Core::MethodArgument& argument = listener.argument == ListenerArgument::Constant ? listener.constant
                                               : listener.argument == ListenerArgument::Event  ? eventArgument
                                                                                               : Core::MethodArgument{};
        if (!Core::TypeRegistry::Invoke(*target, listener.method, argument))
        {
            if (!*listener.warned)
                Core::Log::Warning("[UI] Listener method '" + listener.method + "' is not callable on " +
                                       Core::TypeRegistry::TypeNameOf(*target) + "; skipped.",
                                   target);
            *listener.warned = true;
        }
    }
}

void UiEventBase::RemapForClone(const std::function<World::WorldObject*(World::WorldObject*)>& counterpart)
{
    for (AuthoredListener& listener : _authored)
    {
        // A fresh flag separates the clone from its original, so each gives its own warning. A
        // target without a counterpart, such as one outside the cloned tree, is kept.
        listener.warned = std::make_shared<bool>(false);
        if (World::WorldObject* original = listener.target.Get())
            if (World::WorldObject* mapped = counterpart(original))
                listener.target = mapped;
    }
}

} // namespace Engine::UI
