#pragma once

#include "platform/core/Event.h"
#include "platform/core/FieldKind.h"
#include "platform/engine/Instantiate.h"
#include "platform/ui/UiEventBase.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine::UI
{

namespace detail
{
template <class A> Core::MethodArgument ToMethodArgument(const A& value)
{
    using Plain = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<Plain, bool>)
        return value;
    else if constexpr (std::is_integral_v<Plain>)
        return static_cast<std::int32_t>(value);
    else if constexpr (std::is_floating_point_v<Plain>)
        return static_cast<float>(value);
    else if constexpr (std::is_convertible_v<const Plain&, std::string>)
        return std::string(value);
    else
        return Core::MethodArgument{};
}
} // namespace detail

// A listener event (button clicks, value changes, authored events of components). Invoking it calls the authored
// listeners first, then the run-time ones in the order they were added, over the lists as they were when the
// invoke began; an error stops the invoke and reaches the invoker (the UI's dispatcher logs it). RemoveListener
// removes every matching run-time entry, so "remove then add" leaves exactly one; RemoveAllListeners clears the
// run-time entries only. Assigning another event replaces both kinds, as replacing the event object does.
// Identity of a member handler = (object, member function); a lambda is removed by the token Add returned.
template <class... Args> class UiEvent : public UiEventBase
{
  public:
    using Handler = std::function<void(Args...)>;

    UiEvent() { RegisterRemapper(); }
    UiEvent(const UiEvent& other) : UiEventBase(other), _runTime(other._runTime) { RegisterRemapper(); }
    UiEvent& operator=(const UiEvent& other)
    {
        _authored = other._authored;
        _runTime = other._runTime;
        return *this;
    }

    Core::Subscription AddListener(Handler handler) { return Append(std::move(handler), {}); }
    template <class T, class M>
    requires std::is_member_function_pointer_v<M> Core::Subscription AddListener(T* target, M method)
    {
        return Append([target, method](Args... args) { std::invoke(method, target, args...); },
                      Core::detail::MakeIdentity<T>(target, method));
    }
    // Every run-time entry with this identity.
    template <class T, class M>
    requires std::is_member_function_pointer_v<M>
    int RemoveListener(const T* target, M method)
    {
        return RemoveMatching(Core::detail::MakeIdentity<T>(target, method));
    }
    int RemoveListener(Core::Subscription token)
    {
        return RemoveWhere([&](const Entry& e) { return e.id == token.Id(); });
    }
    void RemoveAllListeners() { _runTime.reset(); }
    int RunTimeCount() const { return _runTime ? static_cast<int>(_runTime->size()) : 0; }
    // Authored and run-time.
    int ListenerCount() const { return AuthoredCount() + RunTimeCount(); }

    void Invoke(Args... args) const
    {
        const std::vector<AuthoredListener> authored = _authored;
        const auto runTime = _runTime;
        if constexpr (sizeof...(Args) > 0)
            InvokeAuthored(authored, detail::ToMethodArgument(std::get<0>(std::forward_as_tuple(args...))));
        else
            InvokeAuthored(authored, Core::MethodArgument{});
        if (!runTime)
            return;
        for (const Entry& entry : *runTime)
            entry.handler(args...);
    }

  private:
    struct Entry
    {
        std::uint64_t id = 0;
        Handler handler;
        Core::detail::HandlerIdentity identity;
    };
    using List = std::vector<Entry>;

    Core::Subscription Append(Handler handler, Core::detail::HandlerIdentity identity)
    {
        auto next = _runTime ? std::make_shared<List>(*_runTime) : std::make_shared<List>();
        Entry entry{Core::detail::NextSubscriptionId(), std::move(handler), identity};
        const Core::Subscription token(entry.id);
        next->push_back(std::move(entry));
        _runTime = std::move(next);
        return token;
    }
    int RemoveMatching(const Core::detail::HandlerIdentity& identity)
    {
        return RemoveWhere([&](const Entry& e) { return e.identity.Matches(identity); });
    }
    template <class P> int RemoveWhere(P&& predicate)
    {
        if (!_runTime)
            return 0;
        auto next = std::make_shared<List>(*_runTime);
        const auto removed = std::erase_if(*next, predicate);
        _runTime = next->empty() ? nullptr : std::shared_ptr<const List>(std::move(next));
        return static_cast<int>(removed);
    }

    static void Remap(void* value, const std::function<World::WorldObject*(World::WorldObject*)>& counterpart)
    {
        auto& event = *static_cast<UiEvent*>(value);
        event._runTime.reset();
        event.RemapForClone(counterpart);
    }
    static void RegisterRemapper()
    {
        static const bool registered = []
        {
            World::RegisterCloneRemapper(typeid(UiEvent), &UiEvent::Remap);
            return true;
        }();
        (void)registered;
    }

    // Copy on write: invokes in progress keep their snapshot.
    std::shared_ptr<const List> _runTime;
};

} // namespace Engine::UI

namespace Engine::Core
{
template <class... Args> struct FieldKindOf<UI::UiEvent<Args...>>
{
    static constexpr FieldKind value = FieldKind::ListenerEvent;
};
} // namespace Engine::Core
