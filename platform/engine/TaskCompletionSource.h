#pragma once

#include "platform/engine/Task.h"

#include <exception>
#include <memory>
#include <utility>

namespace Engine::World
{

namespace detail
{
// Errors for a second Set… on a finished source; kept out of the template.
[[noreturn]] void ThrowAlreadyCompleted();
} // namespace detail

// The producer side of a Task<T>, for callbacks that are not coroutines (SDK answers, stand-ins). Completion is
// callable from any thread; whoever awaits the task resumes through the main-thread queue, never inside Set….
// Copies share one source. When the last copy goes away unfinished, the task can never finish: the frames
// awaiting it are destroyed.
template <class T = void> class TaskCompletionSource
{
  public:
    TaskCompletionSource() : _producer(std::make_shared<Producer>()) {}

    World::Task<T> Task() const { return World::Task<T>(_producer->state); }

    template <class... U> bool TrySetResult(U&&... value) const
    {
        return _producer->state->TrySetResult(std::forward<U>(value)...);
    }
    template <class... U> void SetResult(U&&... value) const
    {
        if (!TrySetResult(std::forward<U>(value)...))
            detail::ThrowAlreadyCompleted();
    }

    bool TrySetException(std::exception_ptr error) const
    {
        if (detail::IsCancellation(error))
            return _producer->state->TrySetCanceled(std::move(error));
        return _producer->state->TrySetFaulted(std::move(error));
    }
    template <class E>
    requires std::derived_from<std::decay_t<E>, std::exception>
    bool TrySetException(E&& error) const { return TrySetException(std::make_exception_ptr(std::forward<E>(error))); }
    template <class E> void SetException(E&& error) const
    {
        if (!TrySetException(std::forward<E>(error)))
            detail::ThrowAlreadyCompleted();
    }

    bool TrySetCanceled() const { return _producer->state->TrySetCanceled(); }
    void SetCanceled() const
    {
        if (!TrySetCanceled())
            detail::ThrowAlreadyCompleted();
    }

  private:
    struct Producer
    {
        std::shared_ptr<detail::TaskState<T>> state = std::make_shared<detail::TaskState<T>>();
        ~Producer() { state->Abandon(); }
    };
    std::shared_ptr<Producer> _producer;
};

} // namespace Engine::World
