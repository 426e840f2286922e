#pragma once

#include "platform/engine/detail/MoveOnlyFunction.h"

#include <cstdint>

namespace Engine::World::detail
{

// Callbacks due at a monotonic time, run on the main thread when the frame loop polls (just before it drains the
// main-thread queue). Scheduling and cancelling are thread-safe.
class RealTimeTimers
{
  public:
    // Returns an id for Cancel (never 0).
    static std::uint64_t Schedule(double dueSeconds, MoveOnlyFunction fn);
    static void Cancel(std::uint64_t id);
    // Runs every callback whose time has come, earliest first (schedule order on ties).
    static void Poll();
    static void ResetForTests();
};

} // namespace Engine::World::detail
