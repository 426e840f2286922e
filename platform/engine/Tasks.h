#pragma once

#include "platform/engine/CancellationToken.h"
#include "platform/engine/Task.h"
#include "platform/engine/TaskCompletionSource.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace Engine::World
{

namespace detail
{
[[noreturn]] void ThrowNoTasks();
} // namespace detail

// The first task to finish (in list order when several already have). Never faults itself: the caller inspects
// the winner. An empty list throws ArgumentError.
template <class T> Task<Task<T>> WhenAny(const std::vector<Task<T>>& tasks)
{
    if (tasks.empty())
        detail::ThrowNoTasks();
    for (const Task<T>& t : tasks)
        if (t.IsCompleted())
            return Task<Task<T>>::FromResult(t);
    TaskCompletionSource<Task<T>> winner;
    for (const Task<T>& t : tasks)
        t.State().OnCompleted([winner, t] { winner.TrySetResult(t); });
    return winner.Task();
}

// Mixed tasks (a result task against a Delay): the winner comes back without its value type.
template <class... Ts> Task<Task<>> WhenAny(const Task<Ts>&... tasks)
{
    return WhenAny(std::vector<Task<>>{Task<>(tasks)...});
}

// Completes when every task has: Faulted with every fault (in list order) if any faulted, else Cancelled if any
// was, else with the results in list order.
template <class T> Task<std::vector<T>> WhenAll(const std::vector<Task<T>>& tasks);
Task<> WhenAll(const std::vector<Task<>>& tasks);
template <class... Ts> Task<> WhenAll(const Task<Ts>&... tasks)
{
    return WhenAll(std::vector<Task<>>{Task<>(tasks)...});
}

// Completes after the given real (monotonic) time, checked once a frame; cancelled with the token. Zero is
// already complete; a negative delay throws ArgumentOutOfRangeError.
Task<> Delay(int milliseconds, CancellationToken token = {});
Task<> Delay(std::chrono::nanoseconds delay, CancellationToken token = {});
Task<> DelaySeconds(double seconds, CancellationToken token = {});

// Completes in the next frame (at its main-thread drain).
Task<> NextFrame();

namespace detail
{

// Shared by both WhenAll forms: a list of void tasks completes with nothing, any other with the values.
template <class T> struct WhenAllGather
{
    using Result = std::conditional_t<std::is_void_v<T>, void, std::vector<T>>;

    TaskCompletionSource<Result> result;
    std::vector<Task<T>> tasks;
    std::size_t remaining = 0;

    void Finish()
    {
        std::vector<std::exception_ptr> errors;
        bool cancelled = false;
        for (const Task<T>& t : tasks)
        {
            if (t.IsFaulted())
                errors.insert(errors.end(), t.State().Errors().begin(), t.State().Errors().end());
            else if (t.IsCanceled())
                cancelled = true;
        }
        if (!errors.empty())
        {
            result.Task().State().TrySetFaulted(std::move(errors));
            return;
        }
        if (cancelled)
        {
            result.TrySetCanceled();
            return;
        }
        if constexpr (std::is_void_v<T>)
        {
            result.TrySetResult();
        }
        else
        {
            std::vector<T> values;
            values.reserve(tasks.size());
            for (const Task<T>& t : tasks)
                values.push_back(t.State().Value());
            result.TrySetResult(std::move(values));
        }
    }
};

template <class T> Task<typename WhenAllGather<T>::Result> GatherAll(const std::vector<Task<T>>& tasks)
{
    auto gather = std::make_shared<WhenAllGather<T>>();
    gather->tasks = tasks;
    for (const Task<T>& t : tasks)
        if (!t.IsCompleted())
            ++gather->remaining;
    auto result = gather->result.Task();
    if (gather->remaining == 0)
    {
        gather->Finish();
        return result;
    }
    for (const Task<T>& t : tasks)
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

} // namespace detail

template <class T> Task<std::vector<T>> WhenAll(const std::vector<Task<T>>& tasks)
{
    return detail::GatherAll(tasks);
}

} // namespace Engine::World
