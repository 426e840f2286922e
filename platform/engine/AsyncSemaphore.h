#pragma once

#include "platform/engine/CancellationToken.h"
#include "platform/engine/Task.h"

#include <memory>

namespace Engine::World
{

// A counting semaphore for async code (one permit by default). Waiters are served first come, first served.
// Not re-entrant: a holder waiting again waits for itself.
class AsyncSemaphore
{
  public:
    explicit AsyncSemaphore(int initialCount = 1, int maxCount = 1);
    ~AsyncSemaphore();
    AsyncSemaphore(const AsyncSemaphore&) = delete;
    AsyncSemaphore& operator=(const AsyncSemaphore&) = delete;

    // Token already cancelled → a cancelled task, permit untouched; a free permit → a completed task; else queued.
    // A queued wait whose token is cancelled ends cancelled and leaves the permit alone.
    Task<> WaitAsync(CancellationToken token = {});
    // Hands the permit to the first waiter (its continuation is posted) or returns it; releasing beyond the maximum
    // throws InvalidOperationError.
    void Release();
    int CurrentCount() const;

  private:
    struct State;
    std::shared_ptr<State> _state;
};

} // namespace Engine::World
