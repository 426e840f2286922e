/*
 * Keeps one process-wide set of timers in two maps that change together under one mutex: one
 * sorted by time for Poll, one by id for Cancel. Callbacks are run and dropped outside the lock.
 */
#include "platform/engine/detail/RealTimeTimers.h"

#include "platform/engine/detail/EngineLog.h"
#include "platform/engine/detail/RealClock.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace Engine::World::detail
{
namespace
{
struct Timers
{
    std::mutex mutex;
    // The id breaks ties and keeps keys unique: timers 4 and 7, both due at 2.0, run as 4, then 7.
    std::map<std::pair<double, std::uint64_t>, MoveOnlyFunction> due;
    std::map<std::uint64_t, double> byId;
    std::uint64_t nextId = 1;
};

Timers& TheTimers()
{
    // Never deleted, so destructors of other static objects can still cancel timers at exit.
    static Timers* timers = new Timers();
    return *timers;
}
} // namespace

std::uint64_t RealTimeTimers::Schedule(double dueSeconds, MoveOnlyFunction fn)
{
    Timers& t = TheTimers();
    std::lock_guard lock(t.mutex);
    std::uint64_t id = t.nextId++;
    t.due.emplace(std::make_pair(dueSeconds, id), std::move(fn));
    t.byId.emplace(id, dueSeconds);
    return id;
}

void RealTimeTimers::Cancel(std::uint64_t id)
{
    // Declared before the lock, so the callback's captured state is destroyed after unlocking.
    MoveOnlyFunction dropped;
    Timers& t = TheTimers();
    std::lock_guard lock(t.mutex);
    auto it = t.byId.find(id);
    if (it == t.byId.end())
        return;
    auto entry = t.due.find({it->second, id});
    if (entry != t.due.end())
    {
        dropped = std::move(entry->second);
        t.due.erase(entry);
    }
    t.byId.erase(it);
}

void RealTimeTimers::Poll()
{
    const double now = RealNowSeconds();
    std::vector<MoveOnlyFunction> ready;
    {
        Timers& t = TheTimers();
        std::lock_guard lock(t.mutex);
        while (!t.due.empty() && t.due.begin()->first.first <= now)
        {
            // Once taken out, a timer can no longer be cancelled, even by an earlier callback of
            // the same poll.
            auto node = t.due.extract(t.due.begin());
            t.byId.erase(node.key().second);
            ready.push_back(std::move(node.mapped()));
        }
    }
    // A timer scheduled by one of these callbacks waits for the next poll, even if already due.
    for (MoveOnlyFunction& fn : ready)
    {
        try
        {
            fn();
        }
        catch (...)
        {
            LogCaught(std::current_exception(), nullptr);
        }
    }
}

void RealTimeTimers::ResetForTests()
{
    std::map<std::pair<double, std::uint64_t>, MoveOnlyFunction> dropped;
    Timers& t = TheTimers();
    {
        std::lock_guard lock(t.mutex);
        dropped.swap(t.due);
        // The id counter runs on, so an old id can't cancel a new timer.
        t.byId.clear();
    }
}

} // namespace Engine::World::detail
