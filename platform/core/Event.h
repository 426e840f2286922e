#pragma once

#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Engine::Core
{

// Token returned by Event::Add; removes exactly the handler it was returned for.
class Subscription
{
  public:
    Subscription() = default;
    explicit Subscription(uint64_t id) : _id(id) {}

    uint64_t Id() const { return _id; }
    bool IsValid() const { return _id != 0; }
    friend bool operator==(const Subscription&, const Subscription&) = default;

  private:
    uint64_t _id = 0;
};

namespace detail
{
uint64_t NextSubscriptionId();

// (target identity, member-function pointer) of a handler added as Add(obj, &T::method).
struct HandlerIdentity
{
    const void* target = nullptr;
    const std::type_info* methodType = nullptr;
    size_t methodSize = 0;
    unsigned char method[32] = {};

    bool Matches(const HandlerIdentity& other) const
    {
        return target == other.target && methodType != nullptr && other.methodType != nullptr &&
               *methodType == *other.methodType && methodSize == other.methodSize &&
               std::memcmp(method, other.method, methodSize) == 0;
    }
};

template <class T> const void* IdentityOf(const T* target)
{
    if constexpr (std::is_polymorphic_v<T>)
        return target == nullptr ? nullptr : dynamic_cast<const void*>(target);
    else
        return static_cast<const void*>(target);
}

template <class T, class M> HandlerIdentity MakeIdentity(const T* target, M method)
{
    static_assert(sizeof(M) <= sizeof(HandlerIdentity::method), "member-function pointer too large");
    HandlerIdentity identity;
    identity.target = IdentityOf(target);
    identity.methodType = &typeid(M);
    identity.methodSize = sizeof(M);
    std::memcpy(identity.method, &method, sizeof(M));
    return identity;
}
} // namespace detail

// Synchronous multicast event. Handlers run in subscription order over the list as it was when the raise began
// (handlers added or removed by a handler take effect from the next raise); duplicates are allowed; Remove drops
// the last matching occurrence; removing an unknown handler does nothing; a throwing handler aborts the raise and
// the error reaches the raiser. Main thread only.
// Subscriptions belong to one event object: a copy of the owner starts with none, and assignment keeps the
// target's own.
template <class... Args> class Event
{
  public:
    using Handler = std::function<void(Args...)>;

    constexpr Event() = default;
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    Subscription Add(Handler handler) { return Append(std::move(handler), {}); }

    // Identity = (object, member function): Remove(obj, &T::method) finds it again.
    template <class T, class M>
    requires std::is_member_function_pointer_v<M> Subscription Add(T* target, M method)
    {
        return Append([target, method](Args... args) { std::invoke(method, target, std::forward<Args>(args)...); },
                      detail::MakeIdentity<T>(target, method));
    }

    // Weak-owner form: once the owner is gone the handler is skipped, so a forgotten Remove cannot call a dead object.
    template <class T, class M>
    requires std::is_member_function_pointer_v<M> Subscription Add(const std::shared_ptr<T>& owner, M method)
    {
        std::weak_ptr<T> weak = owner;
        return Append(
            [weak, method](Args... args)
            {
                if (auto locked = weak.lock())
                    std::invoke(method, locked.get(), std::forward<Args>(args)...);
            },
            detail::MakeIdentity<T>(owner.get(), method));
    }

    template <class T, class M>
    requires std::is_member_function_pointer_v<M>
    bool Remove(const T* target, M method) { return RemoveLast(detail::MakeIdentity<T>(target, method)); }

    template <class T, class M>
    requires std::is_member_function_pointer_v<M>
    bool Remove(const std::shared_ptr<T>& owner, M method)
    {
        return RemoveLast(detail::MakeIdentity<T>(owner.get(), method));
    }

    bool Remove(Subscription token)
    {
        if (!_entries || !token.IsValid())
            return false;
        for (size_t i = _entries->size(); i-- > 0;)
        {
            if ((*_entries)[i]->id == token.Id())
                return EraseAt(i);
        }
        return false;
    }

    void Clear() { _entries.reset(); }
    size_t Count() const { return _entries ? _entries->size() : 0; }
    bool IsEmpty() const { return Count() == 0; }

    void Raise(Args... args) const
    {
        auto snapshot = _entries;
        if (!snapshot)
            return;
        for (const auto& entry : *snapshot)
            entry->handler(args...);
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

    // Raise for engine-invoked callbacks: a handler's error goes to onError(std::exception_ptr) and the raise goes
    // on. With skipRunning, a handler already running further up the stack is not entered again.
    template <class OnError> void RaiseCatching(OnError&& onError, bool skipRunning, Args... args) const
    {
        auto snapshot = _entries;
        if (!snapshot)
            return;
        for (const auto& entry : *snapshot)
        {
            if (skipRunning && entry->running > 0)
                continue;
            ++entry->running;
            try
            {
                entry->handler(args...);
            }
            catch (...)
            {
                --entry->running;
                onError(std::current_exception());
                continue;
            }
            --entry->running;
        }
    }

  private:
    struct Entry
    {
        uint64_t id = 0;
        Handler handler;
        detail::HandlerIdentity identity;
        mutable int running = 0;
    };
    using List = std::vector<std::shared_ptr<Entry>>;

    Subscription Append(Handler handler, detail::HandlerIdentity identity)
    {
        auto entry = std::make_shared<Entry>();
        entry->id = detail::NextSubscriptionId();
        entry->handler = std::move(handler);
        entry->identity = identity;
        auto next = _entries ? std::make_shared<List>(*_entries) : std::make_shared<List>();
        next->push_back(std::move(entry));
        Subscription token(next->back()->id);
        _entries = std::move(next);
        return token;
    }

    bool RemoveLast(const detail::HandlerIdentity& identity)
    {
        if (!_entries)
            return false;
        for (size_t i = _entries->size(); i-- > 0;)
        {
            if ((*_entries)[i]->identity.Matches(identity))
                return EraseAt(i);
        }
        return false;
    }

    bool EraseAt(size_t index)
    {
        // Copy on write: raises in progress keep iterating their own snapshot.
        auto next = std::make_shared<List>(*_entries);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(index));
        _entries = next->empty() ? nullptr : std::shared_ptr<const List>(std::move(next));
        return true;
    }

    std::shared_ptr<const List> _entries;
};

} // namespace Engine::Core
