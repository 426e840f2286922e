/*
 * Forwards to the core clock, so timers here share its time.
 */
#include "platform/engine/detail/RealClock.h"

#include "platform/core/Clock.h"

namespace Engine::World::detail
{

double RealNowSeconds()
{
    return Core::Clock::MonotonicSeconds();
}

} // namespace Engine::World::detail
