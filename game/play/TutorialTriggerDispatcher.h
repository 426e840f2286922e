#pragma once

#include <functional>
#include <string>

namespace QLX::Playground
{

// Where gameplay announces the moments a tutorial may want (a level started, a rule shown for the first time). The
// tutorial popups listen here; without a listener a raised trigger goes nowhere.
class TutorialTriggerDispatcher
{
  public:
    using Listener = std::function<void(const std::string& triggerId)>;

    // Hands the trigger to the listener; a blank id is dropped.
    static void Raise(const std::string& triggerId);
    // Replaces the listener (none clears it).
    static void SetListener(Listener listener);
    static void ResetState();
};

} // namespace QLX::Playground
