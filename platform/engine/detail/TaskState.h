#pragma once

#include "platform/engine/detail/MoveOnlyFunction.h"

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace Engine::Core
{
class AggregateError;
}

namespace Engine::World
{

enum class TaskStatus
{
    Running,
    RanToCompletion,
    Faulted,
    Canceled,
};

namespace detail
{

// True for OperationCanceledError and its derived errors: those end a task Cancelled rather than Faulted.
bool IsCancellation(const std::exception_ptr& error);

// Owns a suspended coroutine frame until it is resumed; dropping it unresumed destroys the frame, so a frame that
// can never go on does not leak.
class OwnedFrame
{
  public:
    OwnedFrame() = default;
    explicit OwnedFrame(std::coroutine_handle<> frame) : _frame(frame) {}
    OwnedFrame(OwnedFrame&& other) noexcept : _frame(std::exchange(other._frame, {})) {}
    OwnedFrame& operator=(OwnedFrame&& other) noexcept;
    ~OwnedFrame();

    void Resume();
    explicit operator bool() const { return static_cast<bool>(_frame); }

  private:
    std::coroutine_handle<> _frame;
};

// The shared completion state behind Task<T>. Completion may come from any thread; whoever waits is always resumed
// through the main-thread queue, never inside the completing call.
class TaskStateBase
{
  public:
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    virtual ~TaskStateBase();

    TaskStatus Status() const { return _status.load(std::memory_order_acquire); }
    bool IsCompleted() const { return Status() != TaskStatus::Running; }

    // Each returns false when the state was already final.
    bool TrySetSucceeded();
    bool TrySetFaulted(std::exception_ptr error);
    bool TrySetFaulted(std::vector<std::exception_ptr> errors);
    bool TrySetCanceled();
    // Cancelled by this error (an OperationCanceledError or derived): awaiters see it, message included.
    bool TrySetCanceled(std::exception_ptr cause);

    // Registers a suspended frame to resume once complete; false when already complete (the awaiter goes on at once).
    bool AwaitFrom(std::coroutine_handle<> frame);
    // Runs fn on the main thread once complete (posted; at once posted when already complete).
    void OnCompleted(MoveOnlyFunction fn);

    // Nothing can complete this state any more (its producer is gone): the frames waiting on it are destroyed rather
    // than kept in a reference cycle with it.
    void Abandon();

    // Valid once faulted; in the order the errors were given.
    const std::vector<std::exception_ptr>& Errors() const { return _errors; }
    // The faults as one AggregateError, or null unless faulted.
    std::shared_ptr<Core::AggregateError> Aggregate() const;
    // What an awaiter sees: nothing on success, the first error when faulted, the cancelling error (TaskCanceledError
    // when none was given) when cancelled.
    void ThrowIfNotSucceeded() const;

  protected:
    template <class Store> bool Finish(TaskStatus status, Store&& store)
    {
        std::vector<Waiter> waiters;
        {
            std::lock_guard lock(_mutex);
            if (Status() != TaskStatus::Running)
                return false;
            store();
            _status.store(status, std::memory_order_release);
            waiters.swap(_waiters);
        }
        PostAll(std::move(waiters));
        return true;
    }

  private:
    struct Waiter
    {
        OwnedFrame frame;
        MoveOnlyFunction callback;
    };
    static void PostAll(std::vector<Waiter> waiters);

    mutable std::mutex _mutex;
    std::atomic<TaskStatus> _status{TaskStatus::Running};
    std::vector<std::exception_ptr> _errors;
    std::exception_ptr _cancellation;
    std::vector<Waiter> _waiters;
    mutable std::shared_ptr<Core::AggregateError> _aggregate;
    bool _abandoned = false;
};

template <class T> class TaskState : public TaskStateBase
{
  public:
    template <class U> bool TrySetResult(U&& value)
    {
        return Finish(TaskStatus::RanToCompletion, [&] { _value.emplace(std::forward<U>(value)); });
    }
    // Only after a successful completion.
    const T& Value() const { return *_value; }

  private:
    std::optional<T> _value;
};

template <> class TaskState<void> : public TaskStateBase
{
  public:
    bool TrySetResult() { return TrySetSucceeded(); }
};

} // namespace detail
} // namespace Engine::World
