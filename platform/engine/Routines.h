#pragma once

#include "platform/engine/Routine.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine::World
{

class Component;

namespace detail
{
struct RoutineRecord;
}

// Refers to one started routine; empty when the start was refused.
class RoutineHandle
{
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineRecord> record) : _record(std::move(record)), _valid(true) {}

    // The start was accepted (the routine may have ended since).
    bool IsValid() const { return _valid; }
    // Not yet ended, failed or stopped.
    bool IsRunning() const;

    std::weak_ptr<detail::RoutineRecord> Record() const { return _record; }
    friend bool operator==(const RoutineHandle& a, const RoutineHandle& b)
    {
        return !a._record.owner_before(b._record) && !b._record.owner_before(a._record);
    }

  private:
    std::weak_ptr<detail::RoutineRecord> _record;
    bool _valid = false;
};

// Runs the routine's first segment now, then from the routine step. The routine belongs to owner: it ends when
// owner is destroyed or owner's object goes inactive in the hierarchy (not when owner is only disabled). On an
// inactive object the start is refused: empty handle and a warning. An error escaping the routine (or a nested
// one) ends it and its parents and is logged once.
RoutineHandle StartRoutine(Component& owner, Routine routine);
// No-op when ended or empty.
void StopRoutine(const RoutineHandle& handle);
void StopAllRoutines(Component& owner);
// Calls fn after delaySeconds of scaled time (0: next frame), as a routine of owner.
RoutineHandle InvokeLater(Component& owner, std::function<void()> fn, float delaySeconds);
// The same for a method registered by name in owner's type (type registry); an unknown name logs a warning.
RoutineHandle InvokeLater(Component& owner, std::string methodName, float delaySeconds);

namespace detail
{
// Frame steps 8 and 15.
void RunRoutineStep();
void RunEndOfFrameRoutines();
// Ends every routine without running it further (per-test reset).
void ResetRoutinesForTests();
std::size_t RunningRoutineCount();
} // namespace detail

} // namespace Engine::World
