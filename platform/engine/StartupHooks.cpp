/*
 * Keeps start-up hooks in one process-wide list and runs those of a given phase in registration
 * order. Each entry's ran flag stops a second run until ResetForTests clears it.
 */
#include "platform/engine/StartupHooks.h"

#include "platform/engine/detail/EngineLog.h"

#include <array>
#include <vector>

namespace Engine::World
{
namespace
{
struct Entry
{
    StartupPhase phase;
    std::string name;
    std::function<void()> hook;
    bool ran = false;
};

struct Table
{
    std::vector<Entry> entries;
    // Indexed by the StartupPhase value, so a further phase needs a larger array.
    std::array<bool, 3> phaseRan{};
};

Table& TheTable()
{
    static Table* table = new Table();
    return *table;
}
} // namespace

void StartupHooks::Register(StartupPhase phase, std::string name, std::function<void()> hook)
{
    // Names are unique across all phases, so the same name under another phase is ignored too.
    if (!hook || IsRegistered(name))
        return;
    TheTable().entries.push_back({phase, std::move(name), std::move(hook)});
}

bool StartupHooks::IsRegistered(std::string_view name)
{
    for (const Entry& e : TheTable().entries)
        if (e.name == name)
            return true;
    return false;
}

void StartupHooks::Run(StartupPhase phase)
{
    Table& t = TheTable();
    t.phaseRan[static_cast<std::size_t>(phase)] = true;
    // By index: a hook may register more hooks.
    for (std::size_t i = 0; i < t.entries.size(); ++i)
    {
        if (t.entries[i].phase != phase || t.entries[i].ran)
            continue;
        // Marked before the call, so a hook that runs its own phase again is not re-entered, and
        // one that throws counts as run.
        t.entries[i].ran = true;
        // Copied because a registration inside the hook may reallocate the entries.
        auto hook = t.entries[i].hook;
        try
        {
            hook();
        }
        catch (...)
        {
            detail::LogCaught(std::current_exception(), nullptr);
        }
    }
}

bool StartupHooks::HasRun(StartupPhase phase)
{
    return TheTable().phaseRan[static_cast<std::size_t>(phase)];
}

void StartupHooks::ResetForTests()
{
    Table& t = TheTable();
    for (Entry& e : t.entries)
        e.ran = false;
    t.phaseRan = {};
}

} // namespace Engine::World
