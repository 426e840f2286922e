/*
 * Carries one matched definition from TutorialService::RaiseTrigger to the handlers as a read-only
 * value. The constructor moves its strings into the event, so the event owns its text and stays
 * valid even if a handler replaces the definitions while it runs.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace DIVovoziDozo::Services::Tutorial
{

// A definition that a raised trigger may show, handed to the TutorialMatched handlers.
class TutorialMatchedEvent
{
  public:
    TutorialMatchedEvent(std::string tutorialId, std::string triggerId, bool showOnce, std::int32_t priority)
        : _tutorialId(std::move(tutorialId)), _triggerId(std::move(triggerId)), _showOnce(showOnce), _priority(priority)
    {
    }

    const std::string& TutorialId() const { return _tutorialId; }
    const std::string& TriggerId() const { return _triggerId; }
    bool ShowOnce() const { return _showOnce; }
    std::int32_t Priority() const { return _priority; }

  private:
    std::string _tutorialId;
    std::string _triggerId;
    bool _showOnce;
    std::int32_t _priority;
};

} // namespace DIVovoziDozo::Services::Tutorial
