#pragma once

#include "platform/engine/detail/TaskState.h"

#include <concepts>
#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace Engine::Core
{
class AggregateError;
}

namespace Engine::World
{

template <class T = void> class Task;

namespace detail
{

// Keeps the object a member coroutine runs on (a component: anything with PinForAsync()) in memory until the
// coroutine ends, so resuming after a destroy reads a dead object, never freed memory.
class CoroutinePin
{
  public:
    CoroutinePin() = default;
    template <class Self, class... Rest> explicit CoroutinePin(Self& self, Rest&...)
    {
        if constexpr (requires { self.PinForAsync(); })
            _pin = self.PinForAsync();
    }

  private:
    std::shared_ptr<const void> _pin;
};

// Starts at once (hot), runs to its first suspension inside the call, and frees its frame when it finishes.
template <class T> class TaskPromiseBase
{
  public:
    TaskPromiseBase() : _state(std::make_shared<TaskState<T>>()) {}
    template <class Self, class... Rest>
    explicit TaskPromiseBase(Self& self, Rest&... rest) : _pin(self, rest...), _state(std::make_shared<TaskState<T>>())
    {
    }
    // A frame destroyed before it finished (it waited on something abandoned) can no longer complete its task.
    ~TaskPromiseBase() { _state->Abandon(); }

    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept;

  protected:
    CoroutinePin _pin;
    std::shared_ptr<TaskState<T>> _state;
};

template <class T> class TaskPromise : public TaskPromiseBase<T>
{
  public:
    using TaskPromiseBase<T>::TaskPromiseBase;
    Task<T> get_return_object();
    template <class U> void return_value(U&& value) { this->_state->TrySetResult(std::forward<U>(value)); }
};

template <> class TaskPromise<void> : public TaskPromiseBase<void>
{
  public:
    using TaskPromiseBase<void>::TaskPromiseBase;
    Task<void> get_return_object();
    void return_void() { _state->TrySetResult(); }
};

template <class T> struct StateOf
{
    using Type = TaskState<T>;
};
template <> struct StateOf<void>
{
    using Type = TaskStateBase;
};

// co_await on a task from a task coroutine: a finished task goes on at once, else the frame resumes through the
// main-thread queue.
template <class T> class TaskAwaiter
{
  public:
    explicit TaskAwaiter(std::shared_ptr<typename StateOf<T>::Type> state) : _state(std::move(state)) {}
    bool await_ready() const noexcept { return _state->IsCompleted(); }
    bool await_suspend(std::coroutine_handle<> frame) { return _state->AwaitFrom(frame); }
    T await_resume() const
    {
        _state->ThrowIfNotSucceeded();
        if constexpr (!std::is_void_v<T>)
            return _state->Value();
    }

  private:
    std::shared_ptr<typename StateOf<T>::Type> _state;
};

// What every Task<T> shares: status queries, errors, fire-and-forget.
class TaskBase
{
  public:
    bool IsValid() const { return _state != nullptr; }
    TaskStatus Status() const;
    // Any final state.
    bool IsCompleted() const;
    bool IsCompletedSuccessfully() const;
    bool IsFaulted() const;
    bool IsCanceled() const;
    // The faults as one AggregateError (BaseError() = the first error's innermost); null unless faulted.
    std::shared_ptr<Core::AggregateError> Exception() const;

    // Lets the task run on; a failure is dropped silently.
    void Forget() const {}
    // Lets the task run on; a failure is logged as an error when it happens.
    void ForgetLogged() const;

    const std::shared_ptr<TaskStateBase>& StateBase() const { return _state; }
    friend bool operator==(const TaskBase& a, const TaskBase& b) { return a._state == b._state; }

  protected:
    TaskBase() = default;
    explicit TaskBase(std::shared_ptr<TaskStateBase> state) : _state(std::move(state)) {}
    // Throws InvalidOperationError for an empty (default-constructed) task.
    TaskStateBase& Checked() const;

    std::shared_ptr<TaskStateBase> _state;
};

} // namespace detail

// An asynchronous operation that completes with a T, faults with an error or is cancelled. A coroutine returning a
// Task runs synchronously up to its first suspension. An escaping OperationCanceledError (or derived) ends it
// Cancelled, any other error Faulted.
template <class T> class Task : public detail::TaskBase
{
  public:
    using promise_type = detail::TaskPromise<T>;
    using ValueType = T;

    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : TaskBase(std::move(state)) {}

    // The value; rethrows the first error when faulted, TaskCanceledError when cancelled, InvalidOperationError
    // while still running (one thread: nothing could finish it while we waited).
    const T& Result() const
    {
        Checked().ThrowIfNotSucceeded();
        return State().Value();
    }

    static Task FromResult(T value)
    {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->TrySetResult(std::move(value));
        return Task(std::move(state));
    }
    static Task FromException(std::exception_ptr error)
    {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->TrySetFaulted(std::move(error));
        return Task(std::move(state));
    }
    template <class E>
    requires std::derived_from<std::decay_t<E>, std::exception>
    static Task FromException(E&& error) { return FromException(std::make_exception_ptr(std::forward<E>(error))); }
    static Task FromCanceled()
    {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->TrySetCanceled();
        return Task(std::move(state));
    }

    // The same operation seen without its value (for WhenAny/WhenAll over mixed tasks).
    operator Task<void>() const;

    detail::TaskAwaiter<T> operator co_await() const
    {
        Checked();
        return detail::TaskAwaiter<T>(TypedState());
    }

    detail::TaskState<T>& State() const { return static_cast<detail::TaskState<T>&>(Checked()); }
    std::shared_ptr<detail::TaskState<T>> TypedState() const
    {
        return std::static_pointer_cast<detail::TaskState<T>>(_state);
    }
};

template <> class Task<void> : public detail::TaskBase
{
  public:
    using promise_type = detail::TaskPromise<void>;
    using ValueType = void;

    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskStateBase> state) : TaskBase(std::move(state)) {}

    // Rethrows the first error when faulted, TaskCanceledError when cancelled, InvalidOperationError while running.
    void Result() const { Checked().ThrowIfNotSucceeded(); }

    static Task CompletedTask();
    static Task FromException(std::exception_ptr error);
    template <class E>
    requires std::derived_from<std::decay_t<E>, std::exception>
    static Task FromException(E&& error) { return FromException(std::make_exception_ptr(std::forward<E>(error))); }
    static Task FromCanceled();

    detail::TaskAwaiter<void> operator co_await() const
    {
        Checked();
        return detail::TaskAwaiter<void>(_state);
    }

    detail::TaskStateBase& State() const { return Checked(); }
    const std::shared_ptr<detail::TaskStateBase>& TypedState() const { return _state; }
};

template <class T> Task<T>::operator Task<void>() const
{
    return Task<void>(_state);
}

namespace detail
{

template <class T> void TaskPromiseBase<T>::unhandled_exception() noexcept
{
    auto error = std::current_exception();
    if (IsCancellation(error))
        _state->TrySetCanceled(error);
    else
        _state->TrySetFaulted(error);
}

template <class T> Task<T> TaskPromise<T>::get_return_object()
{
    return Task<T>(this->_state);
}

inline Task<void> TaskPromise<void>::get_return_object()
{
    return Task<void>(_state);
}

} // namespace detail
} // namespace Engine::World
