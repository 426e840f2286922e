/*
 * Resolves a scene-flow state to a scene name in up to three steps: pick a table, look the state
 * up in it, else use the stored fallback name.
 */
#include "game/levels/SceneFlowSceneReference.h"

#include "framework/core/DIVovoziDozoSettings.h"
#include "framework/sceneflow/SceneFlowStateDefinition.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"

namespace QLX::Playground
{

const Engine::Core::FieldList& SceneFlowSceneReference::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<SceneFlowSceneReference>()
            .Add("config", &SceneFlowSceneReference::config)
            .Add("state", &SceneFlowSceneReference::state)
            .Add("fallbackSceneName", &SceneFlowSceneReference::fallbackSceneName);
    return list;
}

std::string SceneFlowSceneReference::ResolveSceneName() const
{
    const DIVovoziDozo::SceneFlow::SceneFlowConfig* table = config.Get();
    // The settings are asked only when config is unset; a config that lacks the state does not
    // lead back to them.
    if (table == nullptr)
        if (const DIVovoziDozo::DIVovoziDozoSettings* settings = DIVovoziDozo::DIVovoziDozoSettings::Active())
            table = settings->SceneFlowConfigOverride();
    if (table != nullptr)
        if (const auto* definition = table->FindState(state); definition != nullptr && !definition->sceneName.empty())
            return definition->sceneName;
    // The warning does not stop the call: the empty string is still returned, so callers have to
    // check for it.
    if (fallbackSceneName.empty())
        Engine::Core::Log::Warning("[SceneFlowSceneReference] Scene not found, fallback is empty.");
    return fallbackSceneName;
}

} // namespace QLX::Playground
