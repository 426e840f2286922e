/*
 * Hands out a limited number of permits to async callers and queues those that find none.
 * WaitAsync takes a permit or adds a waiter; Release gives the permit straight to the oldest
 * waiter, or raises the count when nobody waits. Cancellation, release and destruction compete for
 * the same waiter, and whichever removes it from the queue under the mutex is the one that
 * completes its task.
 */
#include "platform/engine/AsyncSemaphore.h"

#include "platform/core/Errors.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace Engine::World
{

struct AsyncSemaphore::State
{
    struct Waiter
    {
        std::uint64_t id;
        std::shared_ptr<detail::TaskState<void>> task;
        CancellationTokenRegistration registration;
    };

    mutable std::mutex mutex;
    int count = 0;
    int max = 1;
    std::uint64_t nextId = 1;
    std::deque<Waiter> waiters;
};

AsyncSemaphore::AsyncSemaphore(int initialCount, int maxCount) : _state(std::make_shared<State>())
{
    if (maxCount < 1)
        throw Core::ArgumentOutOfRangeError("maxCount");
    if (initialCount < 0 || initialCount > maxCount)
        throw Core::ArgumentOutOfRangeError("initialCount");
    _state->count = initialCount;
    _state->max = maxCount;
}

AsyncSemaphore::~AsyncSemaphore()
{
    std::deque<State::Waiter> waiters;
    {
        std::lock_guard lock(_state->mutex);
        waiters.swap(_state->waiters);
    }
    // Nobody can release them any more.
    for (State::Waiter& w : waiters)
    {
        w.registration.Dispose();
        w.task->Abandon();
    }
}

Task<> AsyncSemaphore::WaitAsync(CancellationToken token)
{
    if (token.IsCancellationRequested())
        return Task<>::FromCanceled();
    auto task = std::make_shared<detail::TaskState<void>>();
    std::uint64_t id = 0;
    {
        std::lock_guard lock(_state->mutex);
        if (_state->count > 0)
        {
            --_state->count;
            return Task<>::CompletedTask();
        }
        id = _state->nextId++;
        _state->waiters.push_back(State::Waiter{id, task, {}});
    }
    if (!token.CanBeCanceled())
        return Task<>(task);
    std::weak_ptr<State> weak = _state;
    // Register runs the callback at once if the token was cancelled meanwhile, and the callback
    // takes the mutex, so the lock must not be held here. The weak pointer keeps a registration
    // from prolonging the state's life.
    CancellationTokenRegistration registration = token.Register(
        [weak, id]
        {
            auto state = weak.lock();
            if (!state)
                return;
            std::shared_ptr<detail::TaskState<void>> cancelled;
            {
                std::lock_guard lock(state->mutex);
                auto it = std::find_if(state->waiters.begin(), state->waiters.end(),
                                       [id](const State::Waiter& w) { return w.id == id; });
                // Already released or abandoned: the task belongs to the other side.
                if (it == state->waiters.end())
                    return;
                cancelled = it->task;
                state->waiters.erase(it);
            }
            cancelled->TrySetCanceled();
        });
    std::lock_guard lock(_state->mutex);
    auto it = std::find_if(_state->waiters.begin(), _state->waiters.end(),
                           [id](const State::Waiter& w) { return w.id == id; });
    // The waiter may have left the queue before its registration was stored; the handle is then
    // dropped and a later callback finds no matching id.
    if (it != _state->waiters.end())
        it->registration = registration;
    return Task<>(task);
}

void AsyncSemaphore::Release()
{
    State::Waiter next;
    {
        std::lock_guard lock(_state->mutex);
        // With a maximum of 1, one holder and one waiter, the first Release leaves the count at 0,
        // the second makes it 1 and a third throws.
        if (_state->waiters.empty())
        {
            if (_state->count >= _state->max)
                throw Core::InvalidOperationError(
                    "Adding the specified count to the semaphore would cause it to exceed its maximum count.");
            ++_state->count;
            return;
        }
        next = std::move(_state->waiters.front());
        _state->waiters.pop_front();
    }
    next.registration.Dispose();
    next.task->TrySetResult();
}

int AsyncSemaphore::CurrentCount() const
{
    std::lock_guard lock(_state->mutex);
    return _state->count;
}

} // namespace Engine::World
