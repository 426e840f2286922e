/*
 * Connects a panel's controls to the saved level files: a click takes the path behind the
 * dropdown's current entry, acts on it and reports failures in the status line. Loading bakes the
 * file into a runtime config, places it in RuntimeLevelConfigStore and opens the level scene, so
 * the config travels through that store and not through the scene call. Enabling the panel or
 * calling Configure lists the folder and wires the buttons, and disabling unwires them. The scene
 * name comes from the scene-flow reference or the settings' table first, and from targetLevelScene
 * last.
 */
#include "game/levels/SavedLevelLauncher.h"

#include "framework/core/DIVovoziDozoSettings.h"
#include "framework/sceneflow/SceneFlowStateDefinition.h"
#include "game/board/RuntimeLevelConfigStore.h"
#include "game/levels/LevelBakeUtility.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/engine/Scenes.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"
#include "platform/ui/Button.h"
#include "platform/ui/DropdownBase.h"
#include "platform/ui/TextLabel.h"

#include <exception>

namespace QLX::Playground
{

using Engine::UI::Button;
using Engine::World::Inactive;

namespace
{

// The descendant button whose name is one of these (in this order of preference), compared ignoring case.
Button* NamedButton(const Engine::World::SceneObject& root, std::initializer_list<const char*> names)
{
    // Names form the outer loop, so preference beats position in the hierarchy: with
    // "DeleteButton" and "RemoveButton", the second is tried only when no object of the first name
    // carries a Button. A matching object without one is passed over.
    for (const char* name : names)
        for (Engine::World::SceneObject* object : root.FindDescendantsIgnoreCase(name))
            if (Button* button = object->GetComponent<Button>())
                return button;
    return nullptr;
}

} // namespace

SavedLevelLauncher::SavedLevelLauncher() = default;

SavedLevelLauncher::~SavedLevelLauncher() = default;

const Engine::Core::FieldList& SavedLevelLauncher::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<SavedLevelLauncher>()
                                                    .Add("savedListDropdown", &SavedLevelLauncher::savedListDropdown)
                                                    .Add("loadButton", &SavedLevelLauncher::loadButton)
                                                    .Add("deleteButton", &SavedLevelLauncher::deleteButton)
                                                    .Add("exportButton", &SavedLevelLauncher::exportButton)
                                                    .Add("shareAllButton", &SavedLevelLauncher::shareAllButton)
                                                    .Add("statusLabel", &SavedLevelLauncher::statusLabel)
                                                    .Add("targetLevelScene", &SavedLevelLauncher::targetLevelScene);
    return list;
}

bool SavedLevelLauncher::HasBindings() const
{
    // The delete, export and share-all buttons are left out because the panel works without them;
    // wiring skips those unset.
    return savedListDropdown && loadButton && statusLabel;
}

void SavedLevelLauncher::Configure(Engine::UI::DropdownBase* dropdown, Button* load, Engine::UI::TextLabel* status,
                                   const std::string& sceneName)
{
    savedListDropdown = dropdown;
    loadButton = load;
    statusLabel = status;
    targetLevelScene = sceneName;
    RefreshList();
    WireButtons();
}

void SavedLevelLauncher::OverrideTargetScene(const std::string& sceneName)
{
    if (!sceneName.empty())
        targetLevelScene = sceneName;
}

void SavedLevelLauncher::EnsureBindingsFromChildren()
{
    const Engine::World::SceneObject& root = Object();
    if (!savedListDropdown)
        savedListDropdown = root.GetInChildren<Engine::UI::DropdownBase>(Inactive::Include, false);
    const std::vector<Button*> buttons = root.GetAllInChildren<Button>(Inactive::Include, false);
    // Load has no lookup by name: it takes the first button found, inactive ones included.
    if (!loadButton && !buttons.empty())
        loadButton = buttons.front();
    if (!exportButton)
        exportButton = NamedButton(root, {"ExportButton"});
    if (!shareAllButton)
        shareAllButton = NamedButton(root, {"ShareAllButton", "ShareAllLevelsButton", "ExportAllButton"});
    // The fallback needs at least two buttons, because a sole button may already have become Load
    // and must not delete as well.
    if (!deleteButton)
    {
        deleteButton = NamedButton(root, {"DeleteButton", "RemoveButton"});
        // Panels without a named delete button get their last button as Delete; ours name theirs.
        if (!deleteButton && buttons.size() > 1)
            deleteButton = buttons.back();
    }
    if (!statusLabel)
        statusLabel = root.GetInChildren<Engine::UI::TextLabel>(Inactive::Include, false);
}

void SavedLevelLauncher::OnEnable()
{
    RefreshList();
    WireButtons();
}

void SavedLevelLauncher::OnDisable()
{
    UnwireButtons();
}

void SavedLevelLauncher::WireButtons()
{
    // Clears the click list before adding, so OnEnable and Configure may both run and one click
    // still triggers the action once. Listeners that other code put on these buttons are dropped
    // too.
    const auto wire = [this](const Engine::World::Ref<Button>& button, void (SavedLevelLauncher::*action)())
    {
        if (Button* target = button.Get())
        {
            target->OnClick().RemoveAllListeners();
            target->OnClick().AddListener(this, action);
        }
    };
    wire(loadButton, &SavedLevelLauncher::OnLoadClicked);
    wire(deleteButton, &SavedLevelLauncher::OnDeleteClicked);
    wire(exportButton, &SavedLevelLauncher::OnShareSelectedClicked);
    wire(shareAllButton, &SavedLevelLauncher::OnShareAllClicked);
}

void SavedLevelLauncher::UnwireButtons()
{
    // Empties the whole click list of each button, not just this launcher's entry, so a listener
    // added elsewhere does not survive a disable.
    for (const auto* button : {&loadButton, &deleteButton, &exportButton, &shareAllButton})
        if (Button* target = button->Get())
            target->OnClick().RemoveAllListeners();
}

void SavedLevelLauncher::RefreshList()
{
    _list.Refresh(savedListDropdown.Get(), SavedLevelList::SaveFolder());
}

// An empty text is not logged but still reaches the label, so it can be used to blank the line.
void SavedLevelLauncher::SetStatus(const std::string& text)
{
    // The outcome goes to the log too: a designer's scripted run reads it there.
    if (!text.empty())
        Engine::Core::Log::Info("[SavedLevelLauncher] " + text, this);
    if (Engine::UI::TextLabel* label = statusLabel.Get())
        label->SetText(text);
}

std::string SavedLevelLauncher::ResolveLevelSceneName() const
{
    // A set reference replaces the settings lookup below: when it resolves to an empty name,
    // control goes straight to targetLevelScene.
    if (sceneFlowReference)
    {
        if (std::string name = sceneFlowReference->ResolveSceneName(); !name.empty())
            return name;
    }
    else
    {
        // Resources are loaded only when no settings are active.
        DIVovoziDozo::DIVovoziDozoSettings* settings = DIVovoziDozo::DIVovoziDozoSettings::Active();
        if (settings == nullptr)
            settings = DIVovoziDozo::DIVovoziDozoSettings::LoadFromResources();
        // Settings, table, state and scene name may each be missing; a gap at any step falls
        // through to the plain name below.
        if (settings != nullptr)
            if (const auto* table = settings->SceneFlowConfigOverride())
                if (const auto* state = table->FindState(DIVovoziDozo::SceneFlow::AppState::Gameplay);
                    state != nullptr && !state->sceneName.empty())
                    return state->sceneName;
    }
    // "LevelPlayground" is translated to "GamePlay"; other names pass unchanged.
    return targetLevelScene == "LevelPlayground" ? std::string("GamePlay") : targetLevelScene;
}

void SavedLevelLauncher::OnLoadClicked()
{
    const std::optional<std::string> path = _list.Selected(savedListDropdown.Get());
    if (!path)
    {
        SetStatus("Seleziona un file salvato.");
        return;
    }
    // TryLoad fills both the blob and the config, but only the config is handed on; the blob ends
    // with this method.
    std::optional<QLX::Runtime::LevelBlobStatic> blob;
    std::shared_ptr<const QLX::Runtime::LevelRuntimeConfig> config;
    std::string error;
    if (!QLX::Runtime::LevelBakeUtility::TryLoad(*path, blob, config, error))
    {
        SetStatus("Errore load: " + error);
        return;
    }
    // Stored before the load is requested, so the config is in place when the new scene starts. A
    // failed load has returned by now, leaving the store and the current scene as they were.
    QLX::Runtime::RuntimeLevelConfigStore::Set(config);
    Engine::World::Scenes::LoadAsync(ResolveLevelSceneName(), Engine::World::LoadSceneMode::Single);
}

void SavedLevelLauncher::OnDeleteClicked()
{
    const std::optional<std::string> path = _list.Selected(savedListDropdown.Get());
    if (!path)
    {
        SetStatus("Seleziona un file da eliminare.");
        return;
    }
    // Handlers are tried from top to bottom, so IOError has to stay ahead of the general ones to
    // keep its own message.
    try
    {
        // The list may be older than the folder, so a file that has vanished meanwhile gets its
        // own message.
        if (Engine::IO::File::Exists(*path))
        {
            Engine::IO::File::Delete(*path);
            SetStatus("Eliminato " + Engine::IO::Path::GetFileName(*path));
        }
        else
        {
            SetStatus("File inesistente.");
        }
    }
    catch (const Engine::Core::IOError& e)
    {
        SetStatus("Errore IO: " + e.Message());
    }
    catch (const Engine::Core::Error& e)
    {
        SetStatus("Errore: " + e.Message());
    }
    catch (const std::exception& e)
    {
        SetStatus(std::string("Errore: ") + e.what());
    }
    // Reached after a deletion, a missing file and a caught error alike, so the dropdown catches
    // up with the folder in each case. The selection returns to the first entry, and the status
    // text stays.
    RefreshList();
}

void SavedLevelLauncher::OnShareSelectedClicked()
{
    // Having no selection needs no check here, since ShareSelected answers it with a prompt.
    SetStatus(SavedLevelList::ShareSelected(_list.Selected(savedListDropdown.Get())));
}

void SavedLevelLauncher::OnShareAllClicked()
{
    // Passes the folder and not the listed paths, so the dropdown's selection and its cap on
    // entries play no part.
    SetStatus(SavedLevelList::ShareAll(SavedLevelList::SaveFolder()));
}

} // namespace QLX::Playground
