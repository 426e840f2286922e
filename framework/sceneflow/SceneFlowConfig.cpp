/*
 * Reads the authored flow table: the service wait is raised to its floor on each read, a state is
 * found by a linear scan in authored order, and Fields names the members that authored data fills.
 */
#include "framework/sceneflow/SceneFlowConfig.h"

#include "platform/core/Fields.h"

namespace DIVovoziDozo::SceneFlow
{

float SceneFlowConfig::ServiceInitTimeoutSeconds() const
{
    // The stored value stays as set: 0.25 is returned as 1, while 10 is returned unchanged.
    return _serviceInitTimeoutSeconds < 1.0f ? 1.0f : _serviceInitTimeoutSeconds;
}

const SceneFlowStateDefinition* SceneFlowConfig::FindState(AppState state) const
{
    for (const SceneFlowStateDefinition& definition : _states)
        if (definition.state == state)
            return &definition;
    return nullptr;
}

const Engine::Core::FieldList& SceneFlowConfig::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<SceneFlowConfig>()
            .Add("_initialState", &SceneFlowConfig::_initialState)
            .Add("_states", &SceneFlowConfig::_states)
            .Add("_serviceInitTimeoutSeconds", &SceneFlowConfig::_serviceInitTimeoutSeconds);
    return list;
}

} // namespace DIVovoziDozo::SceneFlow
