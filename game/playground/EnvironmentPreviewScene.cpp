#include "game/playground/EnvironmentPreviewScene.h"

#include "game/board/BoardInteractionController.h"
#include "game/board/LibraryEnvironmentCatalog.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/board/content/BoardStage.h"
#include "game/levels/LevelGenProfile.h"
#include "game/play/GamePlayScene.h"
#include "game/playground/EnvironmentPreviewController.h"
#include "platform/render/Camera.h"

#include "platform/assets/Resources.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"

namespace QLX::Playground
{

using Engine::Assets::Resources;
using namespace QLX::Runtime;

void EnvironmentPreviewScene::Register()
{
    Engine::Core::TypeRegistry::Register<LibraryEnvironmentPreviewController>(
        "QLX.Playground.LibraryEnvironmentPreviewController", "QLX.Playground")
        .Bases<Engine::World::Component>()
        .Factory();
    Engine::World::Scenes::Register(SceneName, [](Engine::World::Scene&) { Build(); });
}

BoardStage::Result EnvironmentPreviewScene::BuildBoard()
{
    const BoardStage::Result stage = BoardStage::Build();
    GamePlayScene::BuildInteraction(stage);
    // The tool reads the interaction's camera to put it back after a tall library scrolled it.
    if (stage.Controller != nullptr)
    {
        if (auto* interaction =
                stage.Controller->GetInChildren<BoardInteractionController>(Engine::World::Inactive::Include))
            interaction->targetCamera = stage.Camera;
    }
    return stage;
}

void EnvironmentPreviewScene::Build()
{
    // The tool before the stage: it finds no camera when it is created and takes the camera's place once the first
    // library is framed as the one to return to, so a short library after a scrolled tall one is framed as the
    // stage frames it.
    auto& object = Engine::World::SceneObject::Create("LibraryEnvironmentPreview");
    object.SetActive(false);
    auto* preview = object.AddComponent<LibraryEnvironmentPreviewController>();
    preview->libraryCatalog = Resources::Load<LibraryPrefabCatalog>("Catalogs/LibraryCatalog");
    preview->environmentCatalog = Resources::Load<LibraryEnvironmentCatalog>("Catalogs/LibraryEnvironmentCatalog");
    preview->testProfile = Resources::Load<LevelGenProfile>(TestProfilePath);
    object.SetActive(true);
    BuildBoard();
}

} // namespace QLX::Playground
