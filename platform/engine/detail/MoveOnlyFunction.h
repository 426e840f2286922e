#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace Engine::World::detail
{

// A type-erased `void()` callable that may hold move-only state (an owned coroutine frame, a completion source).
// std::function needs copyable targets, and queued work is never copied.
class MoveOnlyFunction
{
  public:
    MoveOnlyFunction() = default;

    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, MoveOnlyFunction>>>
    MoveOnlyFunction(F&& fn) : _impl(std::make_unique<Impl<std::decay_t<F>>>(std::forward<F>(fn)))
    {
    }

    MoveOnlyFunction(MoveOnlyFunction&&) noexcept = default;
    MoveOnlyFunction& operator=(MoveOnlyFunction&&) noexcept = default;

    void operator()() { _impl->Call(); }
    explicit operator bool() const { return _impl != nullptr; }

  private:
    struct Base
    {
        virtual ~Base() = default;
        virtual void Call() = 0;
    };

    template <class F> struct Impl final : Base
    {
        template <class G> explicit Impl(G&& g) : fn(std::forward<G>(g)) {}
        void Call() override { fn(); }
        F fn;
    };

    std::unique_ptr<Base> _impl;
};

} // namespace Engine::World::detail
