/*
 * Issues subscription ids from one atomic counter starting at 1, since 0 marks an invalid token.
 */
#include "platform/core/Event.h"

#include <atomic>

namespace Engine::Core::detail
{

uint64_t NextSubscriptionId()
{
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace Engine::Core::detail
