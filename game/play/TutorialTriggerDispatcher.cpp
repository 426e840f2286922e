#include "game/play/TutorialTriggerDispatcher.h"

#include <utility>

namespace QLX::Playground
{

namespace
{
TutorialTriggerDispatcher::Listener& CurrentListener()
{
    static TutorialTriggerDispatcher::Listener listener;
    return listener;
}
} // namespace

void TutorialTriggerDispatcher::Raise(const std::string& triggerId)
{
    if (triggerId.find_first_not_of(" \t\r\n") == std::string::npos)
        return;
    // A copy, so a listener that replaces itself while handling the trigger stays alive until it returns.
    const Listener listener = CurrentListener();
    if (listener)
        listener(triggerId);
}

void TutorialTriggerDispatcher::SetListener(Listener listener)
{
    CurrentListener() = std::move(listener);
}

void TutorialTriggerDispatcher::ResetState()
{
    CurrentListener() = nullptr;
}

} // namespace QLX::Playground
