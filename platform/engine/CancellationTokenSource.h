#pragma once

#include "platform/engine/CancellationToken.h"

#include <chrono>
#include <memory>
#include <vector>

namespace Engine::World
{

// Requests cancellation of the operations holding its tokens. Copies share one source. Cancel is callable from
// any thread; CancelAfter counts real (monotonic) time and fires on the main thread.
class CancellationTokenSource
{
  public:
    CancellationTokenSource();

    // Idempotent; runs the registrations synchronously in reverse order on this thread (their errors are logged).
    void Cancel();
    // (Re-)arms a real-time cancellation; a later call replaces the earlier one.
    void CancelAfter(int milliseconds);
    void CancelAfter(std::chrono::nanoseconds delay);
    void CancelAfterSeconds(double seconds);

    CancellationToken Token() const;
    bool IsCancellationRequested() const;
    // Releases the timer and the links to parent tokens; afterwards Cancel and CancelAfter do nothing.
    void Dispose();

    // Cancelled when any of the tokens is (at once when one already is).
    static CancellationTokenSource CreateLinked(const std::vector<CancellationToken>& tokens);
    template <class... Tokens>
    static CancellationTokenSource CreateLinked(const CancellationToken& first, const Tokens&... rest)
    {
        return CreateLinked(std::vector<CancellationToken>{first, rest...});
    }

    friend bool operator==(const CancellationTokenSource& a, const CancellationTokenSource& b)
    {
        return a._state == b._state;
    }

  private:
    std::shared_ptr<detail::CancelState> _state;
};

} // namespace Engine::World
