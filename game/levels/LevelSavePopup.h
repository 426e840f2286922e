#pragma once

#include "game/levels/SavedLevelList.h"

#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Engine::World
{
class SceneObject;
}

namespace Engine::UI
{
class Button;
class DropdownBase;
class TextInput;
class TextLabel;
class Toggle;
} // namespace Engine::UI

namespace QLX::Runtime
{
class BoardController;
class BoardValidationResult;
class HUDTimer;
class LevelRuntimeConfig;
class LevelRuntimeLoader;
} // namespace QLX::Runtime

namespace QLX::Playground
{

// The in-level tool panel of the editor mode: saves the level being played as a level file under a scene id and a
// level id (with its own start layout, or with the board as it stands when opened by hand), replays it, loads a
// saved file into the running scene and shares one or all saved files. It opens by itself when the level is
// solved or the time runs out, and by hand through its open button, which pauses the countdown while it is open.
// Incomplete templates are completed: unwired references are looked up among the children, a missing scene id
// field and its label are cloned from the level id ones, and missing open and share buttons are built.
class LevelSavePopup : public Engine::World::Component
{
  public:
    // Out of line: the referenced types are complete only there.
    LevelSavePopup();
    ~LevelSavePopup() override;

    static constexpr const char* PrefLastSceneId = "QLX.LevelSave.LastSceneId";
    static constexpr const char* PrefLastLevelId = "QLX.LevelSave.LastLevelId";
    static constexpr const char* EditorLevelsFolder = SavedLevelList::EditorLevelsFolder;

    // The part that is shown and hidden; may be the popup's own object.
    Engine::World::Ref<Engine::World::SceneObject> panel;
    Engine::World::Ref<Engine::UI::Button> openButton;
    Engine::World::Ref<Engine::UI::Button> saveButton;
    Engine::World::Ref<Engine::UI::Button> replayButton;
    Engine::World::Ref<Engine::UI::Button> discardButton;
    Engine::World::Ref<Engine::UI::Button> closeButton;
    Engine::World::Ref<Engine::UI::Button> exportButton;
    Engine::World::Ref<Engine::UI::Button> shareAllButton;
    Engine::World::Ref<Engine::UI::TextInput> sceneIdInput;
    Engine::World::Ref<Engine::UI::TextInput> levelIdInput;
    Engine::World::Ref<Engine::UI::TextLabel> statusLabel;
    Engine::World::Ref<Engine::UI::DropdownBase> savedListDropdown;
    Engine::World::Ref<Engine::UI::Button> loadSavedButton;
    Engine::World::Ref<Engine::UI::Toggle> overwriteToggle;
    // An editor-only asset folder; saves pass it with mirroring off.
    std::string mirrorDirectoryInEditor;

    // The entry point: takes the level's loader, board and countdown, completes the bindings when some are
    // missing, attaches events and buttons, lists the saved files and hides the panel.
    void Bind(QLX::Runtime::LevelRuntimeLoader* loader, QLX::Runtime::BoardController* board,
              QLX::Runtime::HUDTimer* timer);
    // The fourteen references of a popup built in code.
    void ConfigureUI(Engine::World::SceneObject* panelRoot, Engine::UI::Button* open, Engine::UI::Button* save,
                     Engine::UI::Button* replay, Engine::UI::Button* discard, Engine::UI::Button* close,
                     Engine::UI::TextInput* sceneInput, Engine::UI::TextInput* levelInput,
                     Engine::UI::TextLabel* status, Engine::UI::DropdownBase* savedDropdown,
                     Engine::UI::Button* loadSaved, Engine::UI::Toggle* overwrite, Engine::UI::Button* exportFile,
                     Engine::UI::Button* shareAll);
    // Completes the references and the layout from the children and builds what is still missing.
    void EnsureBindingsFromChildren();
    // Puts the open button at the root, hides the panel and shows the open button.
    void HidePanelRoot();
    bool HasUiBindings() const;

    // The id a field's text stands for: a whole positive integer, else the first run of digits; none when there
    // is no digit, the value is 0 or it does not fit 32 bits.
    static std::optional<int32_t> ParseId(const std::string& text);

    bool IsShown() const { return _shown; }
    bool ResultAvailable() const { return _resultAvailable; }
    bool HoldsManualPause() const { return _pausedForManualSave; }
    const SavedLevelList& Listed() const { return _list; }

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void AttachEvents();
    void DetachEvents();
    void SetStatus(const std::string& text);
    void SetPanelVisible(bool visible);
    void MoveOpenButtonToRoot();
    void Show(const std::string& message);
    void Hide();
    void RefreshSavedList();
    void ResetLevelScreens();
    std::shared_ptr<const QLX::Runtime::LevelRuntimeConfig> CurrentLevel() const;
    std::optional<int32_t> ReadId(const Engine::World::Ref<Engine::UI::TextInput>& field, const char* key) const;

    void OnLevelConfigured(const std::shared_ptr<const QLX::Runtime::LevelRuntimeConfig>& config);
    void OnBoardEvaluated(const QLX::Runtime::BoardValidationResult& result);
    void OnTimerExpired();
    void OnOpenClicked();
    void OnSaveClicked();
    void OnReplayClicked();
    void OnHideClicked();
    void OnLoadSavedClicked();
    void OnShareSelectedClicked();
    void OnShareAllClicked();

    Engine::World::Ref<QLX::Runtime::LevelRuntimeLoader> _loader;
    Engine::World::Ref<QLX::Runtime::BoardController> _board;
    Engine::World::Ref<QLX::Runtime::HUDTimer> _timer;
    std::shared_ptr<const QLX::Runtime::LevelRuntimeConfig> _lastConfig;
    bool _resultAvailable = false;
    bool _saveFromCurrentLayout = false;
    bool _pausedForManualSave = false;
    bool _shown = false;
    SavedLevelList _list;
    Engine::World::Ref<QLX::Runtime::LevelRuntimeLoader> _subscribedLoader;
    Engine::World::Ref<QLX::Runtime::BoardController> _subscribedBoard;
    Engine::World::Ref<QLX::Runtime::HUDTimer> _subscribedTimer;
};

} // namespace QLX::Playground
