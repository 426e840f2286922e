#pragma once

#include "framework/records/IEvent.h"
#include "platform/core/Event.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace DIVovoziDozo
{

template <class T>
concept EventRecord = std::derived_from<T, IEvent> && std::copy_constructible<T>;

// Process-wide bus of small immutable records, delivered by exact record type (never to handlers of a base type),
// in subscription order, over the handler list as it was when the publish began. A handler that throws stops that
// publish and its error reaches the publisher. A record published on another thread is handed to the main thread
// and delivered there, so handlers may always touch engine objects.
// Handler identity: Subscribe(obj, &C::Method) is found again by Unsubscribe(obj, &C::Method); a plain callable is
// removed through the token its Subscribe returned.
class EventBus
{
  public:
    template <EventRecord T> static Engine::Core::Subscription Subscribe(std::function<void(const T&)> handler)
    {
        if (!handler)
            ThrowNullHandler();
        auto entry = std::make_shared<Entry>();
        entry->call = [handler = std::move(handler)](const void* evt) { handler(*static_cast<const T*>(evt)); };
        return Append(typeid(T), std::move(entry));
    }

    template <EventRecord T, class C, class M>
    requires std::is_member_function_pointer_v<M>
    static Engine::Core::Subscription Subscribe(C* target, M method)
    {
        if (target == nullptr || method == nullptr)
            ThrowNullHandler();
        auto entry = std::make_shared<Entry>();
        entry->call = [target, method](const void* evt) { std::invoke(method, target, *static_cast<const T*>(evt)); };
        entry->identity = Engine::Core::detail::MakeIdentity<C>(target, method);
        return Append(typeid(T), std::move(entry));
    }

    // Removes the last occurrence; an unknown handler changes nothing.
    template <EventRecord T> static void Unsubscribe(Engine::Core::Subscription token)
    {
        if (!token.IsValid())
            ThrowNullHandler();
        RemoveLast(typeid(T), token.Id(), nullptr);
    }

    template <EventRecord T, class C, class M>
    requires std::is_member_function_pointer_v<M>
    static void Unsubscribe(const C* target, M method)
    {
        if (target == nullptr || method == nullptr)
            ThrowNullHandler();
        const auto identity = Engine::Core::detail::MakeIdentity<C>(target, method);
        RemoveLast(typeid(T), 0, &identity);
    }

    template <EventRecord T> static void Publish(const T& evt)
    {
        auto handlers = Snapshot(typeid(T));
        if (!handlers)
            return;
        if (!IsMainThread())
        {
            PostDelivery(std::move(handlers), std::make_shared<const T>(evt));
            return;
        }
        Deliver(*handlers, &evt);
    }

    // Handlers subscribed for exactly T; 0 when T has no entry.
    template <EventRecord T> static std::size_t HandlerCount() { return CountOf(typeid(T)); }

    // Forgets every subscription (per-test reset).
    static void ResetForTests();

  private:
    struct Entry
    {
        std::uint64_t id = 0;
        std::function<void(const void*)> call;
        Engine::Core::detail::HandlerIdentity identity;
    };
    using HandlerList = std::vector<std::shared_ptr<const Entry>>;
    struct State;

    static State& Shared();
    [[noreturn]] static void ThrowNullHandler();
    static Engine::Core::Subscription Append(std::type_index type, std::shared_ptr<Entry> entry);
    static void RemoveLast(std::type_index type, std::uint64_t id,
                           const Engine::Core::detail::HandlerIdentity* identity);
    static std::shared_ptr<const HandlerList> Snapshot(std::type_index type);
    static std::size_t CountOf(std::type_index type);
    static void Deliver(const HandlerList& handlers, const void* evt);
    static bool IsMainThread();
    static void PostDelivery(std::shared_ptr<const HandlerList> handlers, std::shared_ptr<const void> evt);
};

} // namespace DIVovoziDozo
