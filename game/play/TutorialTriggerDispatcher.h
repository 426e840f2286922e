#pragma once

#include <functional>
#include <string>

namespace QLX::Playground
{

// Where gameplay announces the moments a tutorial may want (a level started, a rule met for the first time). Game
// code only reports them; the tutorial service decides what, if anything, to show.
class TutorialTriggerDispatcher
{
  public:
    using Listener = std::function<void(const std::string& triggerId)>;

    // Hands the trimmed id to the registered tutorial service. False for a blank id, without a service, or when
    // the service matched nothing (a show-once tutorial already seen or waiting counts as nothing). The service
    // tells its listeners inside this call, so a popup may already be up when it returns.
    static bool Raise(const std::string& triggerId);
    // An observer that sees every non-blank id before the service does (tools and tests); none clears it.
    static void SetListener(Listener listener);
    static void ResetState();
};

} // namespace QLX::Playground
