/*
 * Provides the one process-wide analytics buffer and the reset that stops collection and drops
 * pending events.
 */
#include "platform/cloud/detail/AnalyticsBuffer.h"

namespace Engine::Cloud::detail
{

AnalyticsBuffer& AnalyticsBuffer::Instance()
{
    static AnalyticsBuffer buffer;
    return buffer;
}

// Takes the mutex itself, so the calling thread must not already hold it.
void AnalyticsBuffer::Reset()
{
    std::lock_guard lock(mutex);
    collecting = false;
    pending.clear();
}

} // namespace Engine::Cloud::detail
