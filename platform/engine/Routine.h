#pragma once

#include "platform/engine/Task.h"
#include "platform/engine/Wait.h"

#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Engine::World
{

class Routine;

namespace detail
{
struct RoutineRecord;
class RoutinePromise;

// The routine runner's side of a wait (RoutineRunner.cpp).
void ArmWait(RoutineRecord& record, const Wait::NextFrameWait& wait);
void ArmWait(RoutineRecord& record, const Wait::FramesWait& wait);
void ArmWait(RoutineRecord& record, const Wait::SecondsWait& wait);
void ArmWait(RoutineRecord& record, const Wait::RealSecondsWait& wait);
void ArmWait(RoutineRecord& record, const Wait::EndOfFrameWait& wait);
void ArmWait(RoutineRecord& record, Wait::UntilWait wait);
void ArmWait(RoutineRecord& record, Wait::WhileWait wait);
void ArmTaskWait(RoutineRecord& record, std::shared_ptr<TaskStateBase> task);
// False when the routine was stopped meanwhile: the child is not started.
bool PushNested(RoutineRecord& record, std::coroutine_handle<> child);
// Called at a frame's final suspension; returns the frame to continue (the parent) or a no-op.
std::coroutine_handle<> FinishFrame(RoutineRecord& record, bool nested, std::exception_ptr error);

template <class W> class WaitAwaiter
{
  public:
    WaitAwaiter(RoutineRecord* record, W wait) : _record(record), _wait(std::move(wait)) {}
    bool await_ready() const noexcept
    {
        if constexpr (std::is_same_v<W, Wait::FramesWait>)
            return _wait.count <= 0;
        else
            return false;
    }
    void await_suspend(std::coroutine_handle<>) { ArmWait(*_record, std::move(_wait)); }
    void await_resume() const noexcept {}

  private:
    RoutineRecord* _record;
    W _wait;
};

// A task or async operation: finished → go on at once, else resume in the first routine step after it finishes.
template <class T> class TaskWaitAwaiter
{
  public:
    TaskWaitAwaiter(RoutineRecord* record, Task<T> task) : _record(record), _task(std::move(task)) {}
    bool await_ready() const { return _task.IsCompleted(); }
    void await_suspend(std::coroutine_handle<>) { ArmTaskWait(*_record, _task.StateBase()); }
    T await_resume() const
    {
        if constexpr (std::is_void_v<T>)
            _task.Result();
        else
            return _task.Result();
    }

  private:
    RoutineRecord* _record;
    Task<T> _task;
};

class OperationAwaiter
{
  public:
    OperationAwaiter(RoutineRecord* record, std::function<bool()> isDone) : _record(record), _isDone(std::move(isDone))
    {
    }
    bool await_ready() const { return _isDone(); }
    void await_suspend(std::coroutine_handle<>) { ArmWait(*_record, Wait::UntilWait{_isDone}); }
    void await_resume() const noexcept {}

  private:
    RoutineRecord* _record;
    std::function<bool()> _isDone;
};

class NestedAwaiter;

class RoutinePromise
{
  public:
    RoutinePromise() = default;
    template <class Self, class... Rest> explicit RoutinePromise(Self& self, Rest&... rest) : _pin(self, rest...) {}

    Routine get_return_object();
    // Lazy: the first segment runs inside StartRoutine (or the parent's co_await).
    std::suspend_always initial_suspend() noexcept { return {}; }
    auto final_suspend() noexcept
    {
        struct Final
        {
            bool await_ready() const noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<RoutinePromise> frame) noexcept
            {
                RoutinePromise& p = frame.promise();
                return FinishFrame(*p.record, static_cast<bool>(p.parent), p.error);
            }
            void await_resume() const noexcept {}
        };
        return Final{};
    }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    template <class W>
    requires(std::is_same_v<W, Wait::NextFrameWait> || std::is_same_v<W, Wait::FramesWait> ||
             std::is_same_v<W, Wait::SecondsWait> || std::is_same_v<W, Wait::RealSecondsWait> ||
             std::is_same_v<W, Wait::EndOfFrameWait> || std::is_same_v<W, Wait::UntilWait> ||
             std::is_same_v<W, Wait::WhileWait>) WaitAwaiter<W> await_transform(W wait)
    {
        return WaitAwaiter<W>(record, std::move(wait));
    }
    template <class T> TaskWaitAwaiter<T> await_transform(Task<T> task)
    {
        return TaskWaitAwaiter<T>(record, std::move(task));
    }
    // Anything with IsDone(): scene operations, requests, asset handles.
    template <class Op>
    requires requires(const Op& op)
    {
        {
            op.IsDone()
            } -> std::convertible_to<bool>;
    }
    OperationAwaiter await_transform(Op operation)
    {
        return OperationAwaiter(record, [operation] { return static_cast<bool>(operation.IsDone()); });
    }
    NestedAwaiter await_transform(Routine child);

    RoutineRecord* record = nullptr;
    std::coroutine_handle<> parent;
    std::exception_ptr error;

  private:
    CoroutinePin _pin;
};

} // namespace detail

// A coroutine driven by the frame loop and owned by a component: started with StartRoutine, it waits frames,
// seconds, conditions, tasks or nested routines, and ends when its owner is destroyed or its object goes inactive.
class Routine
{
  public:
    using promise_type = detail::RoutinePromise;

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> frame) : _frame(frame) {}
    Routine(Routine&& other) noexcept : _frame(std::exchange(other._frame, {})) {}
    Routine& operator=(Routine&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            _frame = std::exchange(other._frame, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool IsValid() const { return static_cast<bool>(_frame); }
    std::coroutine_handle<promise_type> Frame() const { return _frame; }

  private:
    void Reset()
    {
        if (_frame)
            _frame.destroy();
        _frame = {};
    }

    std::coroutine_handle<promise_type> _frame;
};

namespace detail
{

// A nested routine runs to completion inside its parent; stopping the parent stops it.
class NestedAwaiter
{
  public:
    NestedAwaiter(RoutineRecord* record, Routine child) : _record(record), _child(std::move(child)) {}
    bool await_ready() const noexcept { return !_child.IsValid(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent)
    {
        auto frame = _child.Frame();
        frame.promise().record = _record;
        frame.promise().parent = parent;
        if (!PushNested(*_record, frame))
            return std::noop_coroutine();
        return frame;
    }
    void await_resume() const noexcept {}

  private:
    RoutineRecord* _record;
    Routine _child;
};

inline Routine RoutinePromise::get_return_object()
{
    return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this));
}

inline NestedAwaiter RoutinePromise::await_transform(Routine child)
{
    return NestedAwaiter(record, std::move(child));
}

} // namespace detail
} // namespace Engine::World
