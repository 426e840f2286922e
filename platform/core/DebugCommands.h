#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Core
{

// Developer actions by name ("Debug/Locked Books/Simulate Chain Tap"): components register theirs while they are
// live, and the developer tools and the automation driver run them by name. Main thread only.
class DebugCommands
{
  public:
    using Id = std::uint64_t;

    // A later registration of the same name is the one that runs until it goes; 0 for an empty name or action.
    static Id Register(std::string name, std::function<void()> action);
    // Unknown ids (and 0) are ignored.
    static void Unregister(Id id);
    // False, with nothing run, when no command has that name. An error inside the command is logged and reported as
    // run, like any other developer action that ran.
    static bool Run(std::string_view name);
    static bool Has(std::string_view name);
    // Distinct names, in the order they were first registered.
    static std::vector<std::string> Names();
    static void ResetForTests();
};

} // namespace Engine::Core
