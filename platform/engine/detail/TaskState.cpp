/*
 * Implements the completion state that a task's producer and its awaiters share. The TrySet
 * methods go through Finish, which lets the first outcome win under the mutex and takes the waiter
 * list; PostAll then queues each waiter for the main thread outside the lock. AwaitFrom and
 * OnCompleted add waiters while the state is running, and Abandon drops them when no outcome can
 * come.
 */
#include "platform/engine/detail/TaskState.h"

#include "platform/core/Errors.h"
#include "platform/engine/MainThread.h"

namespace Engine::World::detail
{

bool IsCancellation(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try
    {
        std::rethrow_exception(error);
    }
    catch (const Core::OperationCanceledError&)
    {
        return true;
    }
    catch (...)
    {
        return false;
    }
}

OwnedFrame& OwnedFrame::operator=(OwnedFrame&& other) noexcept
{
    if (this != &other)
    {
        if (_frame)
            _frame.destroy();
        _frame = std::exchange(other._frame, {});
    }
    return *this;
}

OwnedFrame::~OwnedFrame()
{
    if (_frame)
        _frame.destroy();
}

void OwnedFrame::Resume()
{
    // Ownership is given up before resuming: the coroutine may destroy itself while it runs, and
    // the destructor must not destroy it again.
    auto frame = std::exchange(_frame, {});
    if (frame)
        frame.resume();
}

TaskStateBase::~TaskStateBase() = default;

bool TaskStateBase::TrySetSucceeded()
{
    return Finish(TaskStatus::RanToCompletion, [] {});
}

bool TaskStateBase::TrySetFaulted(std::exception_ptr error)
{
    std::vector<std::exception_ptr> errors;
    errors.push_back(std::move(error));
    return TrySetFaulted(std::move(errors));
}

bool TaskStateBase::TrySetFaulted(std::vector<std::exception_ptr> errors)
{
    std::erase(errors, nullptr);
    // A faulted state needs at least one error, because ThrowIfNotSucceeded reads the front. So
    // {null, e} becomes {e}, and {null} becomes a single plain Core::Error.
    if (errors.empty())
        errors.push_back(std::make_exception_ptr(Core::Error()));
    return Finish(TaskStatus::Faulted, [&] { _errors = std::move(errors); });
}

bool TaskStateBase::TrySetCanceled()
{
    return Finish(TaskStatus::Canceled, [] {});
}

bool TaskStateBase::TrySetCanceled(std::exception_ptr cause)
{
    return Finish(TaskStatus::Canceled, [&] { _cancellation = std::move(cause); });
}

bool TaskStateBase::AwaitFrom(std::coroutine_handle<> frame)
{
    std::lock_guard lock(_mutex);
    // Checked under the mutex that Finish holds when it takes the waiters; otherwise a frame added
    // just after that would never be resumed.
    if (Status() != TaskStatus::Running)
        return false;
    if (_abandoned)
    {
        // Nothing will ever resume it; drop the frame at the next drain (not here: we are inside its await).
        MainThread::Post([owned = OwnedFrame(frame)] {});
        return true;
    }
    _waiters.push_back(Waiter{OwnedFrame(frame), {}});
    return true;
}

void TaskStateBase::OnCompleted(MoveOnlyFunction fn)
{
    {
        std::lock_guard lock(_mutex);
        // An abandoned state drops the callback without calling it.
        if (_abandoned)
            return;
        if (Status() == TaskStatus::Running)
        {
            _waiters.push_back(Waiter{OwnedFrame(), std::move(fn)});
            return;
        }
    }
    MainThread::PostWork(std::move(fn));
}

void TaskStateBase::Abandon()
{
    std::vector<Waiter> dropped;
    {
        std::lock_guard lock(_mutex);
        if (Status() != TaskStatus::Running || _abandoned)
            return;
        _abandoned = true;
        dropped.swap(_waiters);
    }
    // Destroying the frames outside the lock: their destructors may abandon further states.
}

std::shared_ptr<Core::AggregateError> TaskStateBase::Aggregate() const
{
    if (Status() != TaskStatus::Faulted)
        return nullptr;
    std::lock_guard lock(_mutex);
    // Built on first request and kept, so later callers share one object. The errors no longer
    // change once the status is Faulted.
    if (!_aggregate)
        _aggregate = std::make_shared<Core::AggregateError>(_errors);
    return _aggregate;
}

void TaskStateBase::ThrowIfNotSucceeded() const
{
    switch (Status())
    {
    case TaskStatus::RanToCompletion:
        return;
    case TaskStatus::Faulted:
        // With errors {e1, e2} the awaiter gets e1. Reading without the lock works because the
        // acquire load of the status pairs with the release store in Finish.
        std::rethrow_exception(_errors.front());
    case TaskStatus::Canceled:
        if (_cancellation)
            std::rethrow_exception(_cancellation);
        throw Core::TaskCanceledError();
    case TaskStatus::Running:
        break;
    }
    throw Core::InvalidOperationError("The task has not completed yet.");
}

void TaskStateBase::PostAll(std::vector<Waiter> waiters)
{
    for (Waiter& w : waiters)
    {
        // The closure owns the frame, so a queue that drops it unrun destroys the frame instead of
        // leaking it.
        if (w.frame)
            MainThread::Post([frame = std::move(w.frame)]() mutable { frame.Resume(); });
        else
            MainThread::PostWork(std::move(w.callback));
    }
}

} // namespace Engine::World::detail
