#pragma once

#include <cstdint>
#include <string>

namespace Engine::Core
{
class FieldList;
}

namespace DIVovoziDozo::Services::Tutorial
{

// Ties a tutorial to the trigger that shows it; built by the game from its tutorial catalog.
class TutorialTriggerDefinition
{
  public:
    TutorialTriggerDefinition() = default;
    TutorialTriggerDefinition(std::string tutorialId, std::string triggerId, bool showOnce = true,
                              std::int32_t priority = 0);

    const std::string& TutorialId() const { return _tutorialId; }
    void SetTutorialId(std::string value) { _tutorialId = std::move(value); }
    const std::string& TriggerId() const { return _triggerId; }
    void SetTriggerId(std::string value) { _triggerId = std::move(value); }
    // Shown at most once per player.
    bool ShowOnce() const { return _showOnce; }
    void SetShowOnce(bool value) { _showOnce = value; }
    // Higher is shown first.
    std::int32_t Priority() const { return _priority; }
    void SetPriority(std::int32_t value) { _priority = value; }
    // Neither id is empty or blank.
    bool IsValid() const;

    static const Engine::Core::FieldList& Fields();

  private:
    std::string _tutorialId;
    std::string _triggerId;
    bool _showOnce = true;
    std::int32_t _priority = 0;
};

} // namespace DIVovoziDozo::Services::Tutorial
