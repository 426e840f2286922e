#pragma once

#include "framework/sceneflow/SceneFlowConfig.h"

#include "platform/assets/AssetRef.h"
#include "platform/core/Fields.h"
#include "platform/engine/Component.h"

#include <string>

namespace QLX::Playground
{

// A back button's target: loads the main menu's scene straight through the scene loader, without the scene flow.
class BackToMainHandler : public Engine::World::Component
{
  public:
    // Names the MainMenu state's scene when set.
    Engine::Assets::AssetRef<DIVovoziDozo::SceneFlow::SceneFlowConfig> sceneFlowConfig;
    std::string fallbackSceneName = "Main";

    // The scene name chosen (a warning when there is none), then loaded.
    void OnBackPressed();

    static const Engine::Core::FieldList& Fields();
};

} // namespace QLX::Playground
