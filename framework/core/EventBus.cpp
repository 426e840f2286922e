/*
 * Stores the handler lists by record type and carries out the untyped half of subscribing and
 * publishing; the header's templates wrap typed handlers into entries first. Changes copy the list
 * under the lock and swap the copy in, while a publish takes a snapshot and runs it unlocked. A
 * handler may therefore subscribe, unsubscribe or publish from inside a delivery without deadlock.
 */
#include "framework/core/EventBus.h"

#include "platform/core/Errors.h"
#include "platform/engine/MainThread.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace DIVovoziDozo
{

struct EventBus::State
{
    // Guards the map only; handlers always run outside it.
    std::mutex syncRoot;
    // Each stored list is immutable: a change stores a new list, so a publish keeps iterating its own snapshot.
    // A type without handlers has no entry.
    std::unordered_map<std::type_index, std::shared_ptr<const HandlerList>> handlers;
};

EventBus::State& EventBus::Shared()
{
    // Built on first use, so subscribing during another file's static initialisation also works.
    static State state;
    return state;
}

void EventBus::ThrowNullHandler()
{
    throw Engine::Core::ArgumentNullError("handler");
}

Engine::Core::Subscription EventBus::Append(std::type_index type, std::shared_ptr<Entry> entry)
{
    // The id is set before the entry goes into a list, where it is held as const.
    entry->id = Engine::Core::detail::NextSubscriptionId();
    const Engine::Core::Subscription token(entry->id);
    State& state = Shared();
    std::lock_guard lock(state.syncRoot);
    auto next = std::make_shared<HandlerList>();
    if (auto found = state.handlers.find(type); found != state.handlers.end())
        *next = *found->second;
    next->push_back(std::move(entry));
    state.handlers[type] = std::move(next);
    return token;
}

void EventBus::RemoveLast(std::type_index type, std::uint64_t id, const Engine::Core::detail::HandlerIdentity* identity)
{
    State& state = Shared();
    std::lock_guard lock(state.syncRoot);
    auto found = state.handlers.find(type);
    if (found == state.handlers.end())
        return;
    const HandlerList& current = *found->second;
    // Walks from the end so that the latest of several equal subscriptions goes first: removing A
    // from A, B, A leaves A, B.
    for (std::size_t i = current.size(); i-- > 0;)
    {
        const Entry& entry = *current[i];
        // With an identity the id is ignored, which is why the member-function overload passes 0.
        const bool match = identity != nullptr ? entry.identity.Matches(*identity) : entry.id == id;
        if (!match)
            continue;
        if (current.size() == 1)
        {
            // Dropping the entry lets the next Publish return early on a null snapshot.
            state.handlers.erase(found);
            return;
        }
        auto next = std::make_shared<HandlerList>(current);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        // This may free the old list, so current and entry must not be used after it.
        found->second = std::move(next);
        return;
    }
}

std::shared_ptr<const EventBus::HandlerList> EventBus::Snapshot(std::type_index type)
{
    State& state = Shared();
    std::lock_guard lock(state.syncRoot);
    auto found = state.handlers.find(type);
    // Copying the shared pointer under the lock keeps the list alive after the lock is released.
    return found == state.handlers.end() ? nullptr : found->second;
}

std::size_t EventBus::CountOf(std::type_index type)
{
    auto handlers = Snapshot(type);
    return handlers ? handlers->size() : 0;
}

void EventBus::Deliver(const HandlerList& handlers, const void* evt)
{
    // A handler removed during this loop is still called if its turn is yet to come, so its target
    // has to outlive the delivery.
    for (const auto& entry : handlers)
        entry->call(evt);
}

bool EventBus::IsMainThread()
{
    return Engine::World::MainThread::IsMainThread();
}

void EventBus::PostDelivery(std::shared_ptr<const HandlerList> handlers, std::shared_ptr<const void> evt)
{
    // Handlers touch engine objects, which live on the main thread; the list is the one read at publish time.
    Engine::World::MainThread::Post([handlers = std::move(handlers), evt = std::move(evt)]
                                    { Deliver(*handlers, evt.get()); });
}

// Snapshots already taken, including those posted to the main thread, are still delivered.
void EventBus::ResetForTests()
{
    State& state = Shared();
    std::lock_guard lock(state.syncRoot);
    state.handlers.clear();
}

} // namespace DIVovoziDozo
