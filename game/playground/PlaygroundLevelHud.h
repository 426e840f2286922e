#pragma once

namespace Engine::World
{
class Component;
class SceneObject;
class TemplateRef;
} // namespace Engine::World

namespace Engine::UI
{
class Button;
}

namespace QLX::Runtime
{
class BoardController;
class HUDTimer;
class LevelRuntimeLoader;
} // namespace QLX::Runtime

namespace QLX::Playground
{

class EndScreenController;
class LevelSavePopup;
class QoLHUD;
class ShelfStatusHUD;

// The developer HUD around a level, built in code: the countdown, the quality-of-life lines, the shelf tiles, the
// victory and time-up panels with their way back to the configurator, the end screen that shows them and the
// level-save popup. The playground's level scene and the gameplay scene's editor UI are built by the same pieces,
// so a designer meets one set of tools wherever a level is tried.
class PlaygroundLevelHud
{
  public:
    struct Pieces
    {
        Runtime::HUDTimer* timer = nullptr;
        QoLHUD* qolHud = nullptr;
        ShelfStatusHUD* shelfHud = nullptr;
        Engine::World::SceneObject* victoryPanel = nullptr;
        Engine::World::SceneObject* defeatPanel = nullptr;
        Engine::UI::Button* victoryButton = nullptr;
        Engine::UI::Button* defeatButton = nullptr;
        EndScreenController* endScreen = nullptr;
        LevelSavePopup* savePopup = nullptr;
    };

    // The HUD under `root` (a full-screen object on a canvas): countdown, text HUD (its labels configured), shelf
    // tiles (container and template configured), both panels with their return buttons and an end screen on
    // `endScreenObject`. Nothing is bound yet: the caller hands the panels and the level over.
    static Pieces BuildPieces(Engine::World::SceneObject& root, Engine::World::SceneObject& endScreenObject);

    // The level-save popup for `parent`, first that applies: one already in the scene (inactive ones included),
    // activated and completed from its children; an instance of the template, completed; else the popup built in
    // code with every control handed over. `context` names the caller in the log.
    static LevelSavePopup* CreateLevelSavePopup(Engine::World::SceneObject& parent,
                                                const Engine::World::TemplateRef& popupTemplate,
                                                const Engine::World::Component* context);
    // The popup of code alone: its panel on a "LevelSavePopup" object under `parent`, the open button beside it.
    static LevelSavePopup& BuildLevelSavePopup(Engine::World::SceneObject& parent);

    // The gameplay scene's editor UI: the same pieces and the popup under the editor root, left for the scene's UI
    // binder to bind to each level.
    static Pieces BuildEditorSet(Engine::World::SceneObject& editorRoot);
};

} // namespace QLX::Playground
