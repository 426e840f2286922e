#include "game/play/GamePlayScene.h"

#include "game/board/BoardController.h"
#include "game/board/BoardInteractionController.h"
#include "game/board/BookColorPalette.h"
#include "game/board/BookOverlayCatalog.h"
#include "game/board/BookPrefabCatalog.h"
#include "game/board/CurrentEnvironment.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/board/QLXGameplay.h"
#include "game/board/QLXGameplayInput.h"
#include "game/board/RuntimeLevelConfigStore.h"
#include "game/board/content/BoardContent.h"
#include "game/board/content/BoardStage.h"
#include "game/board/content/LockedBookEffects.h"
#include "game/levels/LevelBakeUtility.h"
#include "game/levels/LevelGenProfile.h"
#include "game/play/GamePlayDriver.h"
#include "game/play/GamePlayHud.h"
#include "game/play/GamePlayInteraction.h"
#include "game/play/GamePlaySceneBuilder.h"
#include "game/play/GamePlayUIBinder.h"
#include "game/play/ScoringConfig.h"
#include "game/state/LevelProgressRuntime.h"

#include "platform/app/App.h"
#include "platform/assets/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Transform.h"
#include "platform/input/InputActionAsset.h"

#include <optional>
#include <utility>
#include <vector>

namespace QLX::Playground
{

using namespace QLX::Runtime;
using Engine::Assets::Resources;

namespace
{
std::vector<std::pair<std::string, GamePlayScene::BuildStep>>& BuildSteps()
{
    static std::vector<std::pair<std::string, GamePlayScene::BuildStep>> steps;
    return steps;
}
} // namespace

void GamePlayScene::AddBuildStep(const std::string& name, BuildStep step)
{
    for (auto& entry : BuildSteps())
    {
        if (entry.first == name)
        {
            entry.second = std::move(step);
            return;
        }
    }
    BuildSteps().emplace_back(name, std::move(step));
}

void GamePlayScene::Register()
{
    // The board reads the environment of the level being played from the player's progress.
    CurrentEnvironment::SetProvider([] { return LevelProgressRuntime::CurrentEnvironmentId(); });
    ScoringConfig::RegisterType();
    GamePlayInteraction::Register();
    Engine::World::Scenes::Register(SceneName, [](Engine::World::Scene&) { Build(); });
}

void GamePlayScene::BuildInteraction(const BoardStage::Result& stage)
{
    // The gameplay input first, so the interaction finds it when it is created.
    auto& inputObject = Engine::World::SceneObject::Create("GameplayInput");
    inputObject.SetActive(false);
    auto* input = inputObject.AddComponent<QLXGameplayInput>();
    input->gameplayActions = Resources::Load<Engine::Input::InputActionAsset>(QLXGameplay::ResourcePath);
    inputObject.SetActive(true);

    if (stage.Controller == nullptr)
        return;
    auto& interactionObject = Engine::World::SceneObject::Create("BoardInteraction", stage.Controller->Object());
    interactionObject.SetActive(false);
    auto* interaction = interactionObject.AddComponent<BoardInteractionController>();
    interaction->gameplayInput = input;
    // Developer runs trace every drop and the solve.
    interaction->debugDragFlow = Engine::App::App::IsDebugBuild();
    // The chains' spark burst and the flying coin, kept inactive beside the interaction as its templates.
    auto& effects = Engine::World::SceneObject::Create("LockedBookEffects", interactionObject);
    interaction->lockedBookUnlockFxPrefab = &LockedBookEffects::BuildChainBreakBurst(effects);
    interaction->lockedBookCoinPrefab = &LockedBookEffects::BuildCoin(effects);
    LockedBookEffects::AddSounds(effects, *interaction);
    interactionObject.SetActive(true);
}

void GamePlayScene::Build()
{
    // The room around the board: camera framing, walls, warm light, and the board root wired to the catalogs.
    const BoardStage::Result stage = BoardStage::Build();
    BuildInteraction(stage);
    auto scoring = Resources::Load<ScoringConfig>(ScoringConfig::ResourcePath);
    auto hud = GamePlayHud::Build(scoring.Get());

    // Inactive while authored, like a scene file: the driver starts once every object is in place.
    auto& composition = Engine::World::SceneObject::Create("GamePlay");
    composition.SetActive(false);
    auto* builder = composition.AddComponent<GamePlaySceneBuilder>();
    builder->bookCatalog = Resources::Load<BookPrefabCatalog>("Catalogs/BookCatalog");
    builder->overlayCatalog = Resources::Load<BookOverlayCatalog>(BoardContent::OverlayCatalogPath);
    builder->libraryCatalog = Resources::Load<LibraryPrefabCatalog>("Catalogs/LibraryCatalog");
    builder->bookColorPalette = Resources::Load<BookColorPalette>("Catalogs/BookColorPalette");
    auto* binder = composition.AddComponent<GamePlayUIBinder>();
    binder->runtimeSet.root = hud.runtimeRoot;
    binder->editorSet.root = hud.editorRoot;
    auto* driver = composition.AddComponent<GamePlayDriver>();
    driver->injectFallbackLevel = true;
    driver->fallbackProfile = Resources::Load<LevelGenProfile>(FallbackProfilePath);
    driver->autoEnableDebugFlow = false;
    for (const auto& [name, step] : BuildSteps())
    {
        if (step)
            step(hud);
    }
    composition.SetActive(true);
}

bool GamePlayScene::ParkLevelFile(const std::string& path, std::string& error)
{
    std::optional<LevelBlobStatic> blob;
    std::shared_ptr<const LevelRuntimeConfig> config;
    if (!LevelBakeUtility::TryLoad(path, blob, config, error) || !config)
    {
        if (error.empty())
        {
            error = "the file holds no level";
        }
        return false;
    }
    RuntimeLevelConfigStore::Set(config);
    // A numbered level opened by its file plays as that level: its boosters, its best coins and its result.
    if (blob && blob->LevelNumber > 0)
        LevelProgressRuntime::SetPendingLevel(blob->LevelNumber);
    return true;
}

} // namespace QLX::Playground
