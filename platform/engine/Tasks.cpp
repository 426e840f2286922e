#include "platform/engine/Tasks.h"

#include "platform/core/Errors.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/detail/RealClock.h"
#include "platform/engine/detail/RealTimeTimers.h"

namespace Engine::World
{
namespace detail
{

void ThrowNoTasks()
{
    throw Core::ArgumentError("tasks", "The tasks argument contains no tasks.");
}

namespace
{
struct DelayOperation
{
    TaskCompletionSource<> done;
    CancellationTokenRegistration registration;
    std::uint64_t timer = 0;
};
} // namespace

} // namespace detail

Task<> WhenAll(const std::vector<Task<>>& tasks)
{
    struct Gather
    {
        TaskCompletionSource<> result;
        std::vector<Task<>> tasks;
        std::size_t remaining = 0;

        void Finish()
        {
            std::vector<std::exception_ptr> errors;
            bool cancelled = false;
            for (const Task<>& t : tasks)
            {
                if (t.IsFaulted())
                    errors.insert(errors.end(), t.State().Errors().begin(), t.State().Errors().end());
                else if (t.IsCanceled())
                    cancelled = true;
            }
            if (!errors.empty())
                result.Task().State().TrySetFaulted(std::move(errors));
            else if (cancelled)
                result.TrySetCanceled();
            else
                result.TrySetResult();
        }
    };
    auto gather = std::make_shared<Gather>();
    gather->tasks = tasks;
    for (const Task<>& t : tasks)
        if (!t.IsCompleted())
            ++gather->remaining;
    Task<> result = gather->result.Task();
    if (gather->remaining == 0)
    {
        gather->Finish();
        return result;
    }
    for (const Task<>& t : tasks)
    {
        if (t.IsCompleted())
            continue;
        t.State().OnCompleted(
            [gather]
            {
                if (--gather->remaining == 0)
                    gather->Finish();
            });
    }
    return result;
}

Task<> DelaySeconds(double seconds, CancellationToken token)
{
    if (!(seconds >= 0))
        throw Core::ArgumentOutOfRangeError("delay");
    if (token.IsCancellationRequested())
        return Task<>::FromCanceled();
    if (seconds == 0)
        return Task<>::CompletedTask();
    auto op = std::make_shared<detail::DelayOperation>();
    Task<> result = op->done.Task();
    op->timer = detail::RealTimeTimers::Schedule(detail::RealNowSeconds() + seconds,
                                                 [op]
                                                 {
                                                     op->registration.Dispose();
                                                     op->done.TrySetResult();
                                                 });
    if (token.CanBeCanceled())
    {
        std::weak_ptr<detail::DelayOperation> weak = op;
        op->registration = token.Register(
            [weak]
            {
                if (auto o = weak.lock())
                {
                    detail::RealTimeTimers::Cancel(o->timer);
                    o->done.TrySetCanceled();
                }
            });
    }
    return result;
}

Task<> Delay(int milliseconds, CancellationToken token)
{
    if (milliseconds < 0)
        throw Core::ArgumentOutOfRangeError("millisecondsDelay");
    return DelaySeconds(milliseconds / 1000.0, std::move(token));
}

Task<> Delay(std::chrono::nanoseconds delay, CancellationToken token)
{
    if (delay.count() < 0)
        throw Core::ArgumentOutOfRangeError("delay");
    return DelaySeconds(std::chrono::duration<double>(delay).count(), std::move(token));
}

Task<> NextFrame()
{
    TaskCompletionSource<> next;
    MainThread::PostNextFrame([next] { next.TrySetResult(); });
    return next.Task();
}

} // namespace Engine::World
