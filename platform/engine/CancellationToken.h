#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Engine::World
{

namespace detail
{
class CancelState;
}

// A handle on one registered cancellation callback. Dropping it keeps the registration; Dispose() removes it.
class CancellationTokenRegistration
{
  public:
    CancellationTokenRegistration() = default;
    // No-op when empty, already disposed or after the callback ran.
    void Dispose();

  private:
    friend class CancellationToken;
    CancellationTokenRegistration(std::weak_ptr<detail::CancelState> state, std::uint64_t id);

    std::weak_ptr<detail::CancelState> _state;
    std::uint64_t _id = 0;
};

// Observes a CancellationTokenSource. The default token is None: it can never be cancelled.
class CancellationToken
{
  public:
    CancellationToken() = default;
    static CancellationToken None() { return {}; }

    bool CanBeCanceled() const { return _state != nullptr; }
    bool IsCancellationRequested() const;
    // Runs callback when cancellation is requested, on the cancelling thread; at once when it already was.
    CancellationTokenRegistration Register(std::function<void()> callback) const;
    // Throws OperationCanceledError once cancellation is requested.
    void ThrowIfCancellationRequested() const;

    friend bool operator==(const CancellationToken& a, const CancellationToken& b) { return a._state == b._state; }

  private:
    friend class CancellationTokenSource;
    explicit CancellationToken(std::shared_ptr<detail::CancelState> state) : _state(std::move(state)) {}

    std::shared_ptr<detail::CancelState> _state;
};

} // namespace Engine::World
