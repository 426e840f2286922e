#pragma once

#include "platform/engine/CancellationToken.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Engine::World::detail
{

// Shared by a CancellationTokenSource and its tokens.
class CancelState
{
  public:
    bool IsCancellationRequested() const { return _cancelled.load(std::memory_order_acquire); }
    // Returns 0 after running the callback at once when cancellation was already requested.
    std::uint64_t Register(std::function<void()> callback);
    void Unregister(std::uint64_t id);
    // Idempotent; runs the registrations in reverse order on the calling thread, logging their errors.
    void Cancel();

    // The source's own bookkeeping (timer of CancelAfter, registrations on linked parents).
    std::mutex sourceMutex;
    bool disposed = false;
    std::uint64_t timerId = 0;
    std::vector<CancellationTokenRegistration> parentLinks;

  private:
    std::mutex _mutex;
    std::atomic<bool> _cancelled{false};
    std::uint64_t _nextId = 1;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> _callbacks;
};

} // namespace Engine::World::detail
