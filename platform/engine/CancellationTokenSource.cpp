/*
 * Requests cancellation through a state shared by copies of the source and their tokens. Cancel, a
 * timer or a linked parent token all end in the state's own Cancel. The source mutex guards the
 * disposed flag, the timer id and the parent links, and is released before Cancel runs callbacks
 * or Dispose removes links. Timer and parent callbacks hold the state weakly, so neither keeps an
 * abandoned source alive.
 */
#include "platform/engine/CancellationTokenSource.h"

#include "platform/core/Errors.h"
#include "platform/engine/detail/CancelState.h"
#include "platform/engine/detail/RealClock.h"
#include "platform/engine/detail/RealTimeTimers.h"

namespace Engine::World
{

CancellationTokenSource::CancellationTokenSource() : _state(std::make_shared<detail::CancelState>()) {}

void CancellationTokenSource::Cancel()
{
    {
        std::lock_guard lock(_state->sourceMutex);
        if (_state->disposed)
            return;
    }
    // Runs without the source mutex, so a registered callback can call Dispose or CancelAfter on
    // this source, which take that mutex.
    _state->Cancel();
}

void CancellationTokenSource::CancelAfter(int milliseconds)
{
    if (milliseconds < 0)
        throw Core::ArgumentOutOfRangeError("millisecondsDelay");
    // The double divisor keeps fractions: 1500 ms becomes 1.5 s.
    CancelAfterSeconds(milliseconds / 1000.0);
}

void CancellationTokenSource::CancelAfter(std::chrono::nanoseconds delay)
{
    if (delay.count() < 0)
        throw Core::ArgumentOutOfRangeError("delay");
    CancelAfterSeconds(std::chrono::duration<double>(delay).count());
}

void CancellationTokenSource::CancelAfterSeconds(double seconds)
{
    // Negated so that NaN is rejected along with negative values.
    if (!(seconds >= 0))
        throw Core::ArgumentOutOfRangeError("delay");
    std::lock_guard lock(_state->sourceMutex);
    if (_state->disposed || _state->IsCancellationRequested())
        return;
    // Drop the earlier timer first; otherwise it could still fire at its own time.
    if (_state->timerId != 0)
        detail::RealTimeTimers::Cancel(_state->timerId);
    std::weak_ptr<detail::CancelState> weak = _state;
    _state->timerId = detail::RealTimeTimers::Schedule(detail::RealNowSeconds() + seconds,
                                                       [weak]
                                                       {
                                                           if (auto state = weak.lock())
                                                               state->Cancel();
                                                       });
}

CancellationToken CancellationTokenSource::Token() const
{
    return CancellationToken(_state);
}

bool CancellationTokenSource::IsCancellationRequested() const
{
    return _state->IsCancellationRequested();
}

void CancellationTokenSource::Dispose()
{
    std::vector<CancellationTokenRegistration> links;
    {
        std::lock_guard lock(_state->sourceMutex);
        if (_state->disposed)
            return;
        // Set under the mutex, so a second Dispose returns early and a later CancelAfter arms no
        // new timer.
        _state->disposed = true;
        if (_state->timerId != 0)
            detail::RealTimeTimers::Cancel(_state->timerId);
        _state->timerId = 0;
        links.swap(_state->parentLinks);
    }
    for (CancellationTokenRegistration& link : links)
        link.Dispose();
}

CancellationTokenSource CancellationTokenSource::CreateLinked(const std::vector<CancellationToken>& tokens)
{
    CancellationTokenSource linked;
    std::weak_ptr<detail::CancelState> weak = linked._state;
    for (const CancellationToken& token : tokens)
    {
        if (!token.CanBeCanceled())
            continue;
        CancellationTokenRegistration registration = token.Register(
            [weak]
            {
                if (auto state = weak.lock())
                    state->Cancel();
            });
        // A token that was already cancelled has run the callback inside Register, so the
        // remaining tokens need no links.
        if (linked.IsCancellationRequested())
            break;
        std::lock_guard lock(linked._state->sourceMutex);
        linked._state->parentLinks.push_back(registration);
    }
    return linked;
}

} // namespace Engine::World
