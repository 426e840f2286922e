#pragma once

#include "game/levels/SceneFlowSceneReference.h"

#include "platform/assets/AssetRef.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TemplateRef.h"

#include <memory>
#include <optional>
#include <string>

namespace Engine::World
{
class SceneObject;
}

namespace QLX::Runtime
{
class BoardController;
class BoardView;
class BookColorPalette;
class BookOverlayCatalog;
class BookPrefabCatalog;
class HUDTimer;
class LevelRuntimeConfig;
class LevelRuntimeLoader;
class LibraryPrefabCatalog;
} // namespace QLX::Runtime

namespace QLX::Playground
{

// Composes either playground scene when it is created: it keeps whatever the scene already holds, builds only what
// is missing, wires the board, the HUD and the tools together and pushes the level to play. Designers drop it into
// a bare scene or an authored one and get the same working test bed.
class PlaygroundBootstrap : public Engine::World::Component
{
  public:
    PlaygroundBootstrap();
    ~PlaygroundBootstrap() override;

    bool buildOnAwake = true;
    bool injectFallbackLevel = true;
    bool buildHudInRuntime = false;
    Engine::World::Ref<Engine::World::SceneObject> editorHudRoot;
    Engine::World::Ref<Engine::World::SceneObject> runtimeHudRoot;
    std::optional<SceneFlowSceneReference> sceneFlowReference;
    std::string configSceneName = "ConfigPlayground";
    std::string levelSceneName = "GamePlay";
    Engine::Assets::AssetRef<Runtime::BookPrefabCatalog> bookCatalog;
    Engine::Assets::AssetRef<Runtime::BookOverlayCatalog> overlayCatalog;
    Engine::Assets::AssetRef<Runtime::LibraryPrefabCatalog> libraryCatalog;
    Engine::Assets::AssetRef<Runtime::BookColorPalette> bookColorPalette;
    Engine::World::Ref<Runtime::BoardView> boardView;
    std::string defaultLibraryId = "LIBRARY_DEFAULT";
    // Authored pieces; without them the canvas and the popup are built in code.
    Engine::World::TemplateRef configuratorCanvasPrefab;
    Engine::World::TemplateRef levelSavePopupPrefab;

    // The level played when nothing else was handed over: two shelves of four books sorted by language, then
    // height.
    static std::shared_ptr<const Runtime::LevelRuntimeConfig> BuildFallbackLevel(const std::string& libraryId);
    // "LETTER_A" for 0, wrapping every 26 letters either way.
    static std::string LetterOverlayId(int32_t letterIndex);

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;

  private:
    struct LevelParts
    {
        Runtime::LevelRuntimeLoader* loader = nullptr;
        Runtime::BoardController* controller = nullptr;
        Engine::World::SceneObject* root = nullptr;
    };

    void ComposeMenuScene();
    void ComposeLevelScene();
    LevelParts BuildLevelHierarchy();
    Runtime::HUDTimer* BindAuthoredHud(Engine::World::SceneObject* root, const LevelParts& parts);
    // The HUD built in code when no authored one gave a countdown; returns its countdown.
    Runtime::HUDTimer* BuildGeneratedUI(const LevelParts& parts);
    void PushLevel(const LevelParts& parts);
};

} // namespace QLX::Playground
