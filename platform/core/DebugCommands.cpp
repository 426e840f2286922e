/*
 * Keeps named callbacks in one process-wide list and runs them on request. Registering appends an
 * entry under a fresh id, removal goes by that id and lookup goes by name, so several entries may
 * share a name. The functions work on the same unlocked state, so calls must not overlap across
 * threads.
 */
#include "platform/core/DebugCommands.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace Engine::Core
{

namespace
{
struct Entry
{
    DebugCommands::Id id = 0;
    std::string name;
    std::function<void()> action;
};

struct State
{
    std::vector<Entry> entries;
    // Starts at 1 so that 0 stays free for a refused registration. Clearing the entries leaves the
    // counter running, so an old id cannot hit a newer entry.
    DebugCommands::Id next = 1;
};

State& Shared()
{
    static State state;
    return state;
}
} // namespace

DebugCommands::Id DebugCommands::Register(std::string name, std::function<void()> action)
{
    if (name.empty() || !action)
    {
        return 0;
    }
    State& state = Shared();
    const Id id = state.next++;
    state.entries.push_back({id, std::move(name), std::move(action)});
    return id;
}

void DebugCommands::Unregister(Id id)
{
    auto& entries = Shared().entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; }),
                  entries.end());
}

bool DebugCommands::Run(std::string_view name)
{
    // Copied out first: a command may register or unregister commands while it runs.
    std::function<void()> action;
    const auto& entries = Shared().entries;
    // Newest first: with one name registered as ids 1 and 2, id 2 runs, and unregistering it
    // brings id 1 back.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    {
        if (it->name == name)
        {
            action = it->action;
            break;
        }
    }
    // Register refuses empty actions, so an empty one here means that no name matched.
    if (!action)
    {
        return false;
    }
    try
    {
        action();
    }
    catch (const std::exception& error)
    {
        Log::Error("[Debug] '" + std::string(name) + "' failed: " + error.what());
    }
    return true;
}

bool DebugCommands::Has(std::string_view name)
{
    const auto& entries = Shared().entries;
    return std::any_of(entries.begin(), entries.end(), [name](const Entry& e) { return e.name == name; });
}

std::vector<std::string> DebugCommands::Names()
{
    std::vector<std::string> names;
    for (const Entry& entry : Shared().entries)
    {
        if (std::find(names.begin(), names.end(), entry.name) == names.end())
            names.push_back(entry.name);
    }
    return names;
}

void DebugCommands::ResetForTests()
{
    Shared().entries.clear();
}

} // namespace Engine::Core
