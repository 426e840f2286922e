/*
 * Builds the environment preview scene: a board stage with its interaction, a camera held in one
 * pose, a component that scales each library to fit that camera, and the tool that steps through
 * the catalogs. Register makes both components and the scene known by name; loading the scene runs
 * Build, which calls BuildBoard before it creates the tool. Both components get their references
 * while switched off and are switched on afterwards.
 */
#include "game/playground/EnvironmentPreviewScene.h"

#include "game/board/BoardController.h"
#include "game/board/BoardInteractionController.h"
#include "game/board/BoardView.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/LibraryEnvironmentCatalog.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/board/content/BoardStage.h"
#include "game/levels/LevelGenProfile.h"
#include "game/play/GamePlayScene.h"
#include "game/playground/EnvironmentPreviewController.h"
#include "game/playground/EnvironmentPreviewFraming.h"

#include "platform/assets/Resources.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"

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
    Engine::Core::TypeRegistry::Register<EnvironmentPreviewFraming>("QLX.Playground.EnvironmentPreviewFraming",
                                                                    "QLX.Playground")
        .Bases<Engine::World::Component>()
        .Factory();
    // The scene handed to the callback is ignored, because Build creates its objects in the scene
    // being loaded.
    Engine::World::Scenes::Register(SceneName, [](Engine::World::Scene&) { Build(); });
}

BoardStage::Result EnvironmentPreviewScene::BuildBoard()
{
    const BoardStage::Result stage = BoardStage::Build();
    GamePlayScene::BuildInteraction(stage);
    // Without a camera or a controller nothing can be fitted, so the stage goes back as built,
    // with its interaction but no framing.
    if (stage.Camera == nullptr || stage.Controller == nullptr)
        return stage;
    // The tool reads the interaction's camera to put it back after a tall library scrolled it.
    if (auto* interaction =
            stage.Controller->GetInChildren<BoardInteractionController>(Engine::World::Inactive::Include))
        interaction->targetCamera = stage.Camera;
    // The camera stays put; each library is fitted in front of it instead of the camera being moved to it.
    if (auto* stageFraming = stage.Camera->GetComponent<BoardStageCamera>())
        stageFraming->SetEnabled(false);
    // Set before the framing runs: Frame centres each library on the camera's x and never moves
    // the camera itself.
    EnvironmentPreviewFraming::PlaceCamera(*stage.Camera);
    auto& object = stage.Camera->Object();
    auto* framing = object.AddComponent<EnvironmentPreviewFraming>();
    // Off while the references are filled in: OnEnable subscribes to the loader and skips that
    // when the reference is empty.
    framing->SetEnabled(false);
    framing->view = stage.View;
    framing->loader = stage.Loader;
    // Frame scales and moves this transform, so the whole board below the controller follows it.
    framing->boardRoot = &stage.Controller->Transform();
    framing->camera = stage.Camera;
    framing->SetEnabled(true);
    return stage;
}

void EnvironmentPreviewScene::Build()
{
    // The stage first: the tool takes the camera's place, when it is created, as the one to return to.
    BuildBoard();
    auto& object = Engine::World::SceneObject::Create("LibraryEnvironmentPreview");
    // Inactive until the catalogs and the profile are assigned, so the tool does not start work
    // without them.
    object.SetActive(false);
    auto* preview = object.AddComponent<LibraryEnvironmentPreviewController>();
    preview->libraryCatalog = Resources::Load<LibraryPrefabCatalog>("Catalogs/LibraryCatalog");
    preview->environmentCatalog = Resources::Load<LibraryEnvironmentCatalog>("Catalogs/LibraryEnvironmentCatalog");
    preview->testProfile = Resources::Load<LevelGenProfile>(TestProfilePath);
    object.SetActive(true);
}

} // namespace QLX::Playground
