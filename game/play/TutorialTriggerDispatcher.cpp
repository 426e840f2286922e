/*
 * Passes a trimmed trigger id first to an optional process-wide listener and then to the tutorial
 * service, whose answer becomes the result. The listener hears the id even when no service is
 * registered.
 */
#include "game/play/TutorialTriggerDispatcher.h"

#include "framework/core/ServicesLocator.h"
#include "framework/services/tutorial/ITutorialService.h"
#include "platform/core/Strings.h"

#include <memory>
#include <utility>

namespace QLX::Playground
{

namespace
{
// A function-local static is built on first use, so it is ready even for calls made during static
// initialisation.
TutorialTriggerDispatcher::Listener& CurrentListener()
{
    static TutorialTriggerDispatcher::Listener listener;
    return listener;
}
} // namespace

bool TutorialTriggerDispatcher::Raise(const std::string& triggerId)
{
    const std::string id = Engine::Core::Strings::Trim(triggerId);
    if (id.empty())
        return false;
    // A copy, so a listener that replaces itself while handling the trigger stays alive until it returns.
    const Listener listener = CurrentListener();
    // Calling an empty std::function would throw, hence the test.
    if (listener)
        listener(id);
    std::shared_ptr<DIVovoziDozo::Services::Tutorial::ITutorialService> service;
    if (!DIVovoziDozo::ServicesLocator::TryGet(service) || service == nullptr)
        return false;
    return service->RaiseTrigger(id);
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
