/*
 * Implements the definition record: its construction, the check that both ids hold visible text,
 * and the field list that exposes its private members by name. TutorialService skips a definition
 * that fails the check, so a default-built one, whose ids are empty, is left out.
 */
#include "framework/services/tutorial/TutorialTriggerDefinition.h"

#include "platform/core/Fields.h"
#include "platform/core/Strings.h"

#include <utility>

namespace DIVovoziDozo::Services::Tutorial
{

TutorialTriggerDefinition::TutorialTriggerDefinition(std::string tutorialId, std::string triggerId, bool showOnce,
                                                     std::int32_t priority)
    : _tutorialId(std::move(tutorialId)), _triggerId(std::move(triggerId)), _showOnce(showOnce), _priority(priority)
{
}

bool TutorialTriggerDefinition::IsValid() const
{
    return !Engine::Core::Strings::IsNullOrWhiteSpace(_tutorialId) &&
           !Engine::Core::Strings::IsNullOrWhiteSpace(_triggerId);
}

const Engine::Core::FieldList& TutorialTriggerDefinition::Fields()
{
    // A function-local static is built on the first call and then shared, so the returned
    // reference stays valid for later callers.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<TutorialTriggerDefinition>()
                                                    .Add("tutorialId", &TutorialTriggerDefinition::_tutorialId)
                                                    .Add("triggerId", &TutorialTriggerDefinition::_triggerId)
                                                    .Add("showOnce", &TutorialTriggerDefinition::_showOnce)
                                                    .Add("priority", &TutorialTriggerDefinition::_priority);
    return list;
}

} // namespace DIVovoziDozo::Services::Tutorial
