/*
 * Leaves the current scene for the main menu. The target name comes from the scene flow table when
 * that gives one, otherwise from the fallback field. With neither, the call logs a warning and the
 * current scene stays.
 */
#include "game/levels/BackToMainHandler.h"

#include "framework/sceneflow/SceneFlowStateDefinition.h"
#include "platform/core/Log.h"
#include "platform/engine/Scenes.h"

namespace QLX::Playground
{

const Engine::Core::FieldList& BackToMainHandler::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<BackToMainHandler>()
                                                    .Add("sceneFlowConfig", &BackToMainHandler::sceneFlowConfig)
                                                    .Add("fallbackSceneName", &BackToMainHandler::fallbackSceneName);
    return list;
}

void BackToMainHandler::OnBackPressed()
{
    std::string name;
    if (const auto* table = sceneFlowConfig.Get())
        if (const auto* definition = table->FindState(DIVovoziDozo::SceneFlow::AppState::MainMenu))
            name = definition->sceneName;
    // An unset table, a table without a MainMenu state and a state with an empty scene name all
    // arrive here alike.
    if (name.empty())
        name = fallbackSceneName;
    if (name.empty())
    {
        Engine::Core::Log::Warning("[BackToMainHandler] No target scene resolved.");
        return;
    }
    Engine::World::Scenes::LoadAsync(name, Engine::World::LoadSceneMode::Single);
}

} // namespace QLX::Playground
