#pragma once

#include "framework/records/AppState.h"
#include "framework/sceneflow/SceneFlowConfig.h"

#include "platform/assets/AssetRef.h"

#include <string>

namespace Engine::Core
{
class FieldList;
}

namespace QLX::Playground
{

// Names a scene by its scene-flow state, so the developer tools follow the flow's table when there is one and
// still work from a plain name when there is none.
struct SceneFlowSceneReference
{
    // The table to look in; the active framework settings' override when unset.
    Engine::Assets::AssetRef<DIVovoziDozo::SceneFlow::SceneFlowConfig> config;
    DIVovoziDozo::SceneFlow::AppState state = DIVovoziDozo::SceneFlow::AppState::Gameplay;
    std::string fallbackSceneName;

    // The state's scene name from the table, else the fallback (a warning when that is empty too).
    std::string ResolveSceneName() const;

    static const Engine::Core::FieldList& Fields();
};

} // namespace QLX::Playground
