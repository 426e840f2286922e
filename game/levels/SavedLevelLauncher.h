#pragma once

#include "game/levels/SavedLevelList.h"
#include "game/levels/SceneFlowSceneReference.h"

#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <optional>
#include <string>

namespace Engine::UI
{
class Button;
class DropdownBase;
class TextLabel;
} // namespace Engine::UI

namespace QLX::Playground
{

// The configurator menu's saved-levels panel: a dropdown of the level files saved on the device, a button that
// plays the chosen one in the level scene, and, when the panel has them, buttons that delete or share it and
// share all of them as one zip, with a status line for the outcome.
class SavedLevelLauncher : public Engine::World::Component
{
  public:
    // Out of line: the referenced types are complete only there.
    SavedLevelLauncher();
    ~SavedLevelLauncher() override;

    static constexpr const char* EditorLevelsFolder = SavedLevelList::EditorLevelsFolder;

    Engine::World::Ref<Engine::UI::DropdownBase> savedListDropdown;
    Engine::World::Ref<Engine::UI::Button> loadButton;
    Engine::World::Ref<Engine::UI::Button> deleteButton;
    Engine::World::Ref<Engine::UI::Button> exportButton;
    Engine::World::Ref<Engine::UI::Button> shareAllButton;
    Engine::World::Ref<Engine::UI::TextLabel> statusLabel;
    // Played when no scene-flow table names the level scene.
    std::string targetLevelScene = "GamePlay";
    // The preferred source of the level scene's name; set in code by the scene that builds the panel.
    std::optional<SceneFlowSceneReference> sceneFlowReference;

    // Sets the three required controls and the target scene, lists the folder and wires the buttons present.
    void Configure(Engine::UI::DropdownBase* dropdown, Engine::UI::Button* load, Engine::UI::TextLabel* status,
                   const std::string& sceneName);
    // Ignored when empty.
    void OverrideTargetScene(const std::string& sceneName);
    // Fills the references still unset from the panel's descendants, inactive ones included.
    void EnsureBindingsFromChildren();
    bool HasBindings() const;

    // The level scene a load opens.
    std::string ResolveLevelSceneName() const;
    // The files the dropdown shows, in order.
    const SavedLevelList& Listed() const { return _list; }
    // Lists the folder again into the dropdown.
    void RefreshList();

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void WireButtons();
    void UnwireButtons();
    void SetStatus(const std::string& text);
    void OnLoadClicked();
    void OnDeleteClicked();
    void OnShareSelectedClicked();
    void OnShareAllClicked();

    SavedLevelList _list;
};

} // namespace QLX::Playground
