/*
 * Builds ready-made tasks on TaskCompletionSource: a timer, a cancelled token or the next frame
 * completes the source, and the caller holds only its task. Both Delay overloads convert to
 * seconds and end in DelaySeconds.
 */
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
    return detail::GatherAll(tasks);
}

Task<> DelaySeconds(double seconds, CancellationToken token)
{
    // Written as a negation so that NaN is rejected along with negative values.
    if (!(seconds >= 0))
        throw Core::ArgumentOutOfRangeError("delay");
    if (token.IsCancellationRequested())
        return Task<>::FromCanceled();
    if (seconds == 0)
        return Task<>::CompletedTask();
    auto op = std::make_shared<detail::DelayOperation>();
    Task<> result = op->done.Task();
    // The timer's callback owns the operation and so keeps the source alive; without an owner the
    // returned task would be abandoned.
    op->timer = detail::RealTimeTimers::Schedule(detail::RealNowSeconds() + seconds,
                                                 [op]
                                                 {
                                                     op->registration.Dispose();
                                                     op->done.TrySetResult();
                                                 });
    if (token.CanBeCanceled())
    {
        // Weak, so a long-lived token does not keep the operation in memory. The lock below holds
        // it while the timer is cancelled and the task completed.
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
    // Dividing by a double keeps fractions: 1500 ms becomes 1.5 seconds, not 1.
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
    // The captured copy keeps the source alive after this function returns.
    MainThread::PostNextFrame([next] { next.TrySetResult(); });
    return next.Task();
}

} // namespace Engine::World
