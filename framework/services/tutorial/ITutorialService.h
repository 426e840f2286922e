#pragma once

#include "framework/core/IService.h"
#include "framework/services/tutorial/TutorialMatchedEvent.h"
#include "framework/services/tutorial/TutorialTriggerDefinition.h"
#include "platform/core/Event.h"

#include <string_view>
#include <vector>

namespace DIVovoziDozo::Services::Tutorial
{

// Decides which tutorials a game trigger may show, remembering per player which show-once tutorials were seen.
// Main thread only; handlers run inside RaiseTrigger.
class ITutorialService : public IService
{
  public:
    using MatchedEvent = Engine::Core::Event<const TutorialMatchedEvent&>;

    // Add and remove handlers here; a handler added twice is called twice.
    virtual MatchedEvent& TutorialMatched() = 0;
    // Replaces every definition (an empty list forgets them all).
    virtual void SetDefinitions(const std::vector<TutorialTriggerDefinition>& definitions) = 0;
    // True when at least one definition was reported to the handlers.
    virtual bool RaiseTrigger(std::string_view triggerId) = 0;
    // True when the id was newly added to the current player's seen set.
    virtual bool TryMarkSeen(std::string_view tutorialId) = 0;
    // Forgets that the tutorial is waiting to be shown, without marking it seen.
    virtual void DismissPending(std::string_view tutorialId) = 0;
    virtual void ClearSeenForCurrentPlayer() = 0;
};

} // namespace DIVovoziDozo::Services::Tutorial
