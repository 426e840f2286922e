/*
 * Keeps callbacks to run when cancellation is requested. The flag is tested and set under the
 * mutex, so a callback is either stored for Cancel or run at once by Register.
 */
#include "platform/engine/detail/CancelState.h"

#include "platform/engine/detail/EngineLog.h"

#include <algorithm>

namespace Engine::World::detail
{

std::uint64_t CancelState::Register(std::function<void()> callback)
{
    if (!callback)
        return 0;
    {
        std::lock_guard lock(_mutex);
        if (!IsCancellationRequested())
        {
            std::uint64_t id = _nextId++;
            _callbacks.emplace_back(id, std::move(callback));
            return id;
        }
    }
    callback();
    return 0;
}

void CancelState::Unregister(std::uint64_t id)
{
    // Declared before the lock so that the callback's captures are destroyed after the mutex is
    // released.
    std::function<void()> dropped;
    std::lock_guard lock(_mutex);
    auto it = std::find_if(_callbacks.begin(), _callbacks.end(), [id](const auto& entry) { return entry.first == id; });
    if (it == _callbacks.end())
        return;
    dropped = std::move(it->second);
    _callbacks.erase(it);
}

void CancelState::Cancel()
{
    std::vector<std::pair<std::uint64_t, std::function<void()>>> callbacks;
    {
        std::lock_guard lock(_mutex);
        if (IsCancellationRequested())
            return;
        _cancelled.store(true, std::memory_order_release);
        // Swapped out so the callbacks run unlocked and may call Register or Unregister. From here
        // on Unregister finds nothing and no longer stops them.
        callbacks.swap(_callbacks);
    }
    for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it)
    {
        try
        {
            it->second();
        }
        catch (...)
        {
            LogCaught(std::current_exception(), nullptr);
        }
    }
}

} // namespace Engine::World::detail
