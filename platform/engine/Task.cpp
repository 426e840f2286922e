/*
 * Implements the parts of tasks that need no value type. Queries go through Checked, which rejects
 * an empty task, and the Task<void> factories return a state that is already final.
 */
#include "platform/engine/Task.h"

#include "platform/core/Errors.h"
#include "platform/engine/detail/EngineLog.h"

namespace Engine::World
{
namespace detail
{

TaskStateBase& TaskBase::Checked() const
{
    if (!_state)
        throw Core::InvalidOperationError("The task is empty.");
    return *_state;
}

TaskStatus TaskBase::Status() const
{
    return Checked().Status();
}

bool TaskBase::IsCompleted() const
{
    return Checked().IsCompleted();
}

bool TaskBase::IsCompletedSuccessfully() const
{
    return Checked().Status() == TaskStatus::RanToCompletion;
}

bool TaskBase::IsFaulted() const
{
    return Checked().Status() == TaskStatus::Faulted;
}

bool TaskBase::IsCanceled() const
{
    return Checked().Status() == TaskStatus::Canceled;
}

std::shared_ptr<Core::AggregateError> TaskBase::Exception() const
{
    return Checked().Aggregate();
}

void TaskBase::ForgetLogged() const
{
    // The callback holds the state itself, so it does not depend on this Task handle still
    // existing. An empty task throws in Checked before anything is registered.
    auto state = _state;
    Checked().OnCompleted(
        [state]
        {
            // Cancellation is not logged, and of several errors only the first is.
            if (state->Status() == TaskStatus::Faulted)
                LogCaught(state->Errors().front(), nullptr);
        });
}

} // namespace detail

Task<void> Task<void>::CompletedTask()
{
    auto state = std::make_shared<detail::TaskState<void>>();
    state->TrySetResult();
    return Task<void>(std::move(state));
}

Task<void> Task<void>::FromException(std::exception_ptr error)
{
    // The state is made final before the task is handed out, so awaiting it does not suspend and
    // rethrows the error at once.
    auto state = std::make_shared<detail::TaskState<void>>();
    state->TrySetFaulted(std::move(error));
    return Task<void>(std::move(state));
}

Task<void> Task<void>::FromCanceled()
{
    auto state = std::make_shared<detail::TaskState<void>>();
    state->TrySetCanceled();
    return Task<void>(std::move(state));
}

} // namespace Engine::World
