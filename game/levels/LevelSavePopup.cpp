/*
 * Drives the panel that saves the current level to a file, loads saved ones, and replays or shares
 * them. Bind takes the loader, board and timer, looks up missing widgets and subscribes; after
 * that, events from those objects and from the buttons show or hide the panel. Three flags carry
 * the state between events: whether a result is in, whether a save takes the board's present
 * arrangement, and whether this popup paused the timer. They must be set before Show or Hide is
 * called, since Hide decides from them whether the timer resumes.
 */
#include "game/levels/LevelSavePopup.h"

#include "game/board/BoardController.h"
#include "game/board/BoardGrid.h"
#include "game/board/BoardState.h"
#include "game/board/BoardValidationResult.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/levels/ILevelEndScreen.h"
#include "game/levels/LevelBakeUtility.h"
#include "game/levels/LevelBlobStatic.h"
#include "game/levels/RuntimeLevelPlaybackWatcher.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Parse.h"
#include "platform/engine/Find.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/DropdownBase.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <initializer_list>

namespace QLX::Playground
{

using Engine::Prefs::Preferences;
using Engine::UI::Button;
using Engine::UI::TextInput;
using Engine::World::Inactive;
using Engine::World::SceneObject;
using QLX::Runtime::BoardController;
using QLX::Runtime::HUDTimer;
using QLX::Runtime::LevelBakeUtility;
using QLX::Runtime::LevelBlobStatic;
using QLX::Runtime::LevelRuntimeConfig;
using QLX::Runtime::LevelRuntimeLoader;

namespace
{

const Engine::Math::Color kFallbackFill{0.0f, 0.0f, 0.0f, 0.4f};
const Engine::Math::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// A child of the right name without a T counts as not found, so the callers go on to their next
// choice.
template <class T> T* OnDirectChild(const SceneObject& root, const char* name)
{
    Engine::World::Transform* child = root.Transform().FindChild(name);
    return child != nullptr ? child->Object().GetComponent<T>() : nullptr;
}

// A direct child of one of these names holding a T, else the first T anywhere below, whatever its name.
template <class T> T* DirectOrFirst(const SceneObject& root, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (T* found = OnDirectChild<T>(root, name))
            return found;
    // Inactive objects are searched too, because the widgets may sit in a panel that is switched
    // off. The name no longer matters here, so a role without a child of its own can receive a
    // widget meant for another role.
    return root.GetInChildren<T>(Inactive::Include, false);
}

// A direct child of one of these names holding a T, else a descendant of that name ignoring case; else none.
template <class T> T* DirectOrNamed(const SceneObject& root, std::initializer_list<const char*> names)
{
    // Each name is tried at both depths before the next one: a nested "ShareAllButton" wins over a
    // direct child called "ExportAllButton".
    for (const char* name : names)
    {
        if (T* found = OnDirectChild<T>(root, name))
            return found;
        for (SceneObject* object : root.FindDescendantsIgnoreCase(name))
            if (T* found = object->GetComponent<T>())
                return found;
    }
    // No widget of another name is taken, which lets the caller build or clone a proper one for
    // the missing role.
    return nullptr;
}

// Needs no particular component, unlike the lookups above; of several descendants with the name,
// the first is taken.
SceneObject* DirectOrNamedObject(const SceneObject& root, const char* name)
{
    if (Engine::World::Transform* child = root.Transform().FindChild(name))
        return &child->Object();
    const std::vector<SceneObject*> found = root.FindDescendantsIgnoreCase(name);
    return found.empty() ? nullptr : found.front();
}

// The plain label has precedence when an object carries both kinds; an object with neither is left
// as it is.
void SetLabelText(SceneObject& object, const std::string& text)
{
    if (auto* label = object.GetComponent<Engine::UI::TextLabel>())
        label->SetText(text);
    else if (auto* rich = object.GetComponent<Engine::UI::RichTextLabel>())
        rich->SetText(text);
}

void SetPlaceholder(TextInput& field, const std::string& text)
{
    if (Engine::UI::Graphic* placeholder = field.Placeholder())
        SetLabelText(placeholder->Object(), text);
}

// Shifts relative to the present offset, so an object at y -40 moved by -80 ends at -120.
void MoveBy(SceneObject& object, Engine::Math::Vector2 delta)
{
    auto& rect = Engine::UI::UiRect::Ensure(object);
    rect.SetAnchorOffset(rect.AnchorOffset() + delta);
}

// An image and button with a white caption "Label" over it.
Button& BuildFallbackButton(SceneObject& parent, const std::string& name, const std::string& caption,
                            Engine::Math::Vector2 anchor, Engine::Math::Vector2 position, Engine::Math::Vector2 size,
                            float fontSize)
{
    auto& object = SceneObject::Create(name, parent);
    auto& rect = Engine::UI::UiRect::Ensure(object);
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeOffset(size);
    rect.SetAnchorOffset(position);
    auto* image = object.AddComponent<Engine::UI::Image>();
    image->SetColor(kFallbackFill);
    auto* button = object.AddComponent<Button>();
    button->SetTargetGraphic(image);
    auto& labelObject = SceneObject::Create("Label", object);
    Engine::UI::UiRect::Ensure(labelObject).StretchToFill();
    auto* label = labelObject.AddComponent<Engine::UI::TextLabel>();
    label->SetText(caption);
    label->SetFontSize(fontSize);
    label->SetColor(kWhite);
    label->SetAlignment(Engine::UI::TextAlignment::MiddleCenter);
    // The label stretches over the whole button, so it is taken out of raycasts and leaves the
    // pointer to the image beneath.
    label->SetTakesRaycasts(false);
    return *button;
}

std::shared_ptr<const LevelRuntimeConfig> CopyOf(const LevelRuntimeConfig& config)
{
    // Through the file record: the copy holds exactly what a level file can hold.
    return LevelBlobStatic::FromRuntimeConfig(&config, config.Seed(), 1).ToRuntimeConfig();
}

} // namespace

LevelSavePopup::LevelSavePopup() = default;

LevelSavePopup::~LevelSavePopup() = default;

const Engine::Core::FieldList& LevelSavePopup::Fields()
{
    using P = LevelSavePopup;
    // Holds the widget references and the mirror switch. The loader, board and timer are not
    // listed: they arrive through Bind while the game runs.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<P>()
                                                    .Add("panel", &P::panel)
                                                    .Add("openButton", &P::openButton)
                                                    .Add("saveButton", &P::saveButton)
                                                    .Add("replayButton", &P::replayButton)
                                                    .Add("discardButton", &P::discardButton)
                                                    .Add("closeButton", &P::closeButton)
                                                    .Add("exportButton", &P::exportButton)
                                                    .Add("shareAllButton", &P::shareAllButton)
                                                    .Add("sceneIdInput", &P::sceneIdInput)
                                                    .Add("levelIdInput", &P::levelIdInput)
                                                    .Add("statusLabel", &P::statusLabel)
                                                    .Add("savedListDropdown", &P::savedListDropdown)
                                                    .Add("loadSavedButton", &P::loadSavedButton)
                                                    .Add("overwriteToggle", &P::overwriteToggle)
                                                    .Add("mirrorDirectoryInEditor", &P::mirrorDirectoryInEditor);
    return list;
}

// The export and share-all buttons are left out on purpose of the check: a layout that lacks just
// those counts as complete, and AttachEvents passes over them.
bool LevelSavePopup::HasUiBindings() const
{
    return panel && openButton && saveButton && replayButton && discardButton && closeButton && sceneIdInput &&
           levelIdInput && statusLabel && savedListDropdown && loadSavedButton && overwriteToggle;
}

// Stores the references and nothing more, so it belongs before Bind, which wires the buttons. If
// one of the references that HasUiBindings asks for is null, Bind searches the children for it.
void LevelSavePopup::ConfigureUI(SceneObject* panelRoot, Button* open, Button* save, Button* replay, Button* discard,
                                 Button* close, TextInput* sceneInput, TextInput* levelInput,
                                 Engine::UI::TextLabel* status, Engine::UI::DropdownBase* savedDropdown,
                                 Button* loadSaved, Engine::UI::Toggle* overwrite, Button* exportFile, Button* shareAll)
{
    panel = panelRoot;
    openButton = open;
    saveButton = save;
    replayButton = replay;
    discardButton = discard;
    closeButton = close;
    sceneIdInput = sceneInput;
    levelIdInput = levelInput;
    statusLabel = status;
    savedListDropdown = savedDropdown;
    loadSavedButton = loadSaved;
    overwriteToggle = overwrite;
    exportButton = exportFile;
    shareAllButton = shareAll;
}

// The lookup has to come before AttachEvents, which wires just the buttons known at that moment.
// Calling Bind again with other objects is fine: AttachEvents first leaves the ones it had
// subscribed to. The panel ends up hidden with the open button showing.
void LevelSavePopup::Bind(LevelRuntimeLoader* loader, BoardController* board, HUDTimer* timer)
{
    _loader = loader;
    _board = board;
    _timer = timer;
    _saveFromCurrentLayout = false;
    _pausedForManualSave = false;
    if (!HasUiBindings())
        EnsureBindingsFromChildren();
    AttachEvents();
    RefreshSavedList();
    HidePanelRoot();
}

// Fills empty references and keeps those already set, so Show can call it again when an id field
// is missing. The order counts: the scene id field may be cloned from the level id field, and the
// open button is compared with the roles found before it.
void LevelSavePopup::EnsureBindingsFromChildren()
{
    const SceneObject& root = Object();
    if (!panel)
        if (Engine::World::Transform* child = root.Transform().FindChild("Panel"))
            panel = &child->Object();
    if (!openButton)
        openButton = DirectOrFirst<Button>(root, {"OpenButton"});
    if (!saveButton)
        saveButton = DirectOrFirst<Button>(root, {"SaveButton"});
    if (!replayButton)
        replayButton = DirectOrFirst<Button>(root, {"ReplayButton"});
    if (!discardButton)
        discardButton = DirectOrFirst<Button>(root, {"DiscardButton"});
    if (!closeButton)
        closeButton = DirectOrFirst<Button>(root, {"CloseButton"});
    if (!exportButton)
        exportButton = DirectOrNamed<Button>(root, {"ExportButton"});
    if (!shareAllButton)
        shareAllButton = DirectOrNamed<Button>(root, {"ShareAllButton", "ShareAllLevelsButton", "ExportAllButton"});
    if (!sceneIdInput)
        sceneIdInput = DirectOrNamed<TextInput>(root, {"SceneIdInput"});
    if (!levelIdInput)
    {
        levelIdInput = DirectOrNamed<TextInput>(root, {"LevelIdInput", "LevelNameInput", "LevelNumberInput"});
        // Without any of the known names, the first text field below the popup serves as the level
        // id.
        if (!levelIdInput)
            levelIdInput = root.GetInChildren<TextInput>(Inactive::Include, false);
    }
    if (!statusLabel)
        statusLabel = DirectOrFirst<Engine::UI::TextLabel>(root, {"Status", "StatusLabel"});
    if (!savedListDropdown)
        savedListDropdown = DirectOrFirst<Engine::UI::DropdownBase>(root, {"SavedList", "SavedListDropdown"});
    if (!loadSavedButton)
        loadSavedButton = DirectOrFirst<Button>(root, {"LoadSavedButton"});
    if (!overwriteToggle)
        overwriteToggle = DirectOrFirst<Engine::UI::Toggle>(root, {"OverwriteToggle"});

    // The ids: integers with a "001" hint; a template with only the level id field gets a scene id field below it.
    if (TextInput* level = levelIdInput.Get())
    {
        level->SetContentType(Engine::UI::InputContentType::Integer);
        SetPlaceholder(*level, "001");
        if (!sceneIdInput)
        {
            // The copy is placed under the same parent and given the standard name, so a later
            // search by name finds it.
            SceneObject& clone = Engine::World::Instantiate(level->Object(), level->Transform().Parent(), false);
            clone.SetName("SceneIdInput");
            MoveBy(clone, {0.0f, -80.0f});
            sceneIdInput = clone.GetComponent<TextInput>();
            // The copy brings along the text of the level field, which would otherwise appear as a
            // scene id.
            if (TextInput* scene = sceneIdInput.Get())
                scene->SetTextSilently("");
        }
    }
    if (TextInput* scene = sceneIdInput.Get())
    {
        scene->SetContentType(Engine::UI::InputContentType::Integer);
        SetPlaceholder(*scene, "001");
    }
    SceneObject* levelLabel = DirectOrNamedObject(root, "LevelLabel");
    if (levelLabel != nullptr)
        SetLabelText(*levelLabel, "Level ID");
    if (sceneIdInput)
    {
        SceneObject* sceneLabel = DirectOrNamedObject(root, "SceneLabel");
        // The label is shifted by the same 80 units as the cloned field, which keeps the pair
        // aligned. With neither label present, the scene id field simply has no caption.
        if (sceneLabel == nullptr && levelLabel != nullptr)
        {
            sceneLabel = &Engine::World::Instantiate(*levelLabel, levelLabel->Transform().Parent(), false);
            sceneLabel->SetName("SceneLabel");
            MoveBy(*sceneLabel, {0.0f, -80.0f});
        }
        if (sceneLabel != nullptr)
            SetLabelText(*sceneLabel, "Scene ID");
    }

    // An open button that is missing, or that the lookup took from another role, is built.
    Button* open = openButton.Get();
    // DirectOrFirst may have answered with, say, the save button when there is no "OpenButton".
    // Kept in this role, it would be pulled out of the panel by MoveOpenButtonToRoot and lose its
    // own action to OnOpenClicked.
    if (open == nullptr || open == saveButton.Get() || open == replayButton.Get() || open == discardButton.Get() ||
        open == closeButton.Get() || open == loadSavedButton.Get())
    {
        openButton = &BuildFallbackButton(Object(), "OpenButton_Fallback", "SALVA", {0.5f, 0.5f}, {0.0f, 0.0f},
                                          {200.0f, 64.0f}, 28.0f);
    }
    MoveOpenButtonToRoot();
    if (!openButton)
        Engine::Core::Log::Warning("[LevelSavePopup] Open button missing even after fallback.");
    else
        openButton->Object().SetActive(true);

    // Built inside the panel, these buttons appear and vanish with it; without a panel they hang
    // on the popup's own object.
    SceneObject& shareParent = panel ? *panel.Get() : Object();
    if (!exportButton)
        exportButton = &BuildFallbackButton(shareParent, "ExportButton_Fallback", "CONDIVIDI", {0.5f, 0.0f},
                                            {0.0f, -120.0f}, {180.0f, 60.0f}, 26.0f);
    if (!shareAllButton)
        shareAllButton = &BuildFallbackButton(shareParent, "ShareAllButton_Fallback", "CONDIVIDI TUTTO", {0.5f, 0.0f},
                                              {0.0f, -120.0f}, {220.0f, 60.0f}, 22.0f);

    HidePanelRoot();
    if (Button* button = openButton.Get())
    {
        button->Object().SetActive(true);
        // Clearing first keeps a single OnOpenClicked on the button however often this method
        // runs.
        button->OnClick().RemoveAllListeners();
        button->OnClick().AddListener(this, &LevelSavePopup::OnOpenClicked);
    }
}

// Takes the open button out of the panel, so that hiding the panel does not hide the only way back
// in. It goes under the popup's parent, or under the popup itself when there is none, 40 units in
// from the top right corner. The values are absolute, so repeated calls give the same place.
void LevelSavePopup::MoveOpenButtonToRoot()
{
    Button* button = openButton.Get();
    if (button == nullptr)
        return;
    Engine::World::Transform* parent = Transform().Parent();
    button->Transform().SetParent(parent != nullptr ? parent : &Transform(), false);
    auto& rect = Engine::UI::UiRect::Ensure(button->Object());
    rect.SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    rect.SetPivot({1.0f, 1.0f});
    rect.SetAnchorOffset({-40.0f, -40.0f});
}

void LevelSavePopup::SetPanelVisible(bool visible)
{
    SceneObject* root = panel.Get();
    if (root == nullptr)
        return;
    // When the panel is the popup's own object, switching that object off would take this
    // component with it, and OnDisable drops the subscriptions. So the object stays active, and
    // its graphics and children are switched one by one, the open button excepted.
    if (root == &Object())
    {
        for (Engine::UI::Graphic* graphic : root->GetComponents<Engine::UI::Graphic>())
            graphic->SetEnabled(visible);
        const SceneObject* open = openButton ? &openButton->Object() : nullptr;
        for (int i = 0; i < root->Transform().ChildCount(); ++i)
        {
            SceneObject& child = root->Transform().GetChild(i).Object();
            if (&child != open)
                child.SetActive(visible);
        }
    }
    else
    {
        root->SetActive(visible);
    }
    _shown = visible;
    // Hiding must leave the open button usable, also when something else had switched it off.
    if (!visible && openButton)
        openButton->Object().SetActive(true);
}

void LevelSavePopup::HidePanelRoot()
{
    // Moved before the panel is switched off: as a child of the panel, the button would disappear
    // with it.
    MoveOpenButtonToRoot();
    SetPanelVisible(false);
    // SetPanelVisible returns early when there is no panel, leaving both the flag and the open
    // button untouched, so they are settled here as well.
    _shown = false;
    if (openButton)
        openButton->Object().SetActive(true);
}

// The loader, board and timer given to Bind are kept while the component is disabled, so enabling
// it restores the subscriptions. Before the first Bind there are none, and just the buttons
// already assigned are wired.
void LevelSavePopup::OnEnable()
{
    AttachEvents();
}

void LevelSavePopup::OnDisable()
{
    DetachEvents();
}

void LevelSavePopup::AttachEvents()
{
    // Makes the method repeatable: OnEnable and Bind both come through here, and without this step
    // a handler could be subscribed twice and run twice for one event.
    DetachEvents();
    if (LevelRuntimeLoader* loader = _loader.Get())
    {
        loader->LevelConfigured.Add(this, &LevelSavePopup::OnLevelConfigured);
        // Remembers which loader was subscribed to. Bind can replace _loader before the old
        // subscription is removed, and DetachEvents then still reaches the right object; the board
        // and timer work the same way.
        _subscribedLoader = loader;
    }
    if (BoardController* board = _board.Get())
    {
        board->BoardEvaluated.Add(this, &LevelSavePopup::OnBoardEvaluated);
        _subscribedBoard = board;
    }
    if (HUDTimer* timer = _timer.Get())
    {
        timer->TimerExpired.Add(this, &LevelSavePopup::OnTimerExpired);
        _subscribedTimer = timer;
    }
    const auto wire = [this](const Engine::World::Ref<Button>& button, void (LevelSavePopup::*action)())
    {
        if (Button* target = button.Get())
        {
            // Removes listeners added elsewhere as well, so these buttons do only what is wired
            // here. If two roles share one button, the later wire call below decides its action.
            target->OnClick().RemoveAllListeners();
            target->OnClick().AddListener(this, action);
        }
    };
    wire(openButton, &LevelSavePopup::OnOpenClicked);
    wire(saveButton, &LevelSavePopup::OnSaveClicked);
    wire(replayButton, &LevelSavePopup::OnReplayClicked);
    // Discard and close do the same thing: they hide the panel and delete no saved file.
    wire(discardButton, &LevelSavePopup::OnHideClicked);
    wire(closeButton, &LevelSavePopup::OnHideClicked);
    wire(loadSavedButton, &LevelSavePopup::OnLoadSavedClicked);
    wire(exportButton, &LevelSavePopup::OnShareSelectedClicked);
    wire(shareAllButton, &LevelSavePopup::OnShareAllClicked);
}

// Works from the _subscribed references, not from the ones Bind sets, and empties them, so a
// second call in a row finds nothing left to remove.
void LevelSavePopup::DetachEvents()
{
    if (LevelRuntimeLoader* loader = _subscribedLoader.Get())
        loader->LevelConfigured.Remove(this, &LevelSavePopup::OnLevelConfigured);
    _subscribedLoader = nullptr;
    if (BoardController* board = _subscribedBoard.Get())
        board->BoardEvaluated.Remove(this, &LevelSavePopup::OnBoardEvaluated);
    _subscribedBoard = nullptr;
    if (HUDTimer* timer = _subscribedTimer.Get())
        timer->TimerExpired.Remove(this, &LevelSavePopup::OnTimerExpired);
    _subscribedTimer = nullptr;
    for (const auto* button : {&openButton, &saveButton, &replayButton, &discardButton, &closeButton, &loadSavedButton,
                               &exportButton, &shareAllButton})
        if (Button* target = button->Get())
            target->OnClick().RemoveAllListeners();
}

// An empty text clears the label without writing a log line; OnOpenClicked relies on this to
// remove an old message.
void LevelSavePopup::SetStatus(const std::string& text)
{
    // The outcome goes to the log too: a designer's scripted run reads it there.
    if (!text.empty())
        Engine::Core::Log::Info("[LevelSavePopup] " + text, this);
    if (Engine::UI::TextLabel* label = statusLabel.Get())
        label->SetText(text);
}

void LevelSavePopup::RefreshSavedList()
{
    _list.Refresh(savedListDropdown.Get(), SavedLevelList::SaveFolder());
}

void LevelSavePopup::Show(const std::string& message)
{
    // A missing id field gives the lookup another try. It has to run before the panel is shown,
    // because it ends by hiding the panel.
    if (!sceneIdInput || !levelIdInput)
        EnsureBindingsFromChildren();
    SetPanelVisible(true);
    _shown = true;
    SetStatus(message);
    // The fields start from the ids of the last successful save, replacing whatever was typed
    // before. Values below 1 are raised to 1 and padded to three digits: 0 gives "001", 7 gives
    // "007", and 1234 stays "1234".
    if (TextInput* field = sceneIdInput.Get())
        field->SetText(Engine::Core::Format("{0:000}", std::max(Preferences::GetInt(PrefLastSceneId, 1), 1)));
    if (TextInput* field = levelIdInput.Get())
        field->SetText(Engine::Core::Format("{0:000}", std::max(Preferences::GetInt(PrefLastLevelId, 1), 1)));
    RefreshSavedList();
    if (openButton)
        openButton->Object().SetActive(true);
}

void LevelSavePopup::Hide()
{
    if (panel)
    {
        MoveOpenButtonToRoot();
        SetPanelVisible(false);
    }
    else if (openButton)
    {
        openButton->Object().SetActive(true);
    }
    _shown = false;
    // The timer resumes only if the open button paused it and no result is in. After a win or an
    // expired timer the panel can be opened and closed again without setting the clock going.
    if (_pausedForManualSave && !_resultAvailable)
    {
        if (HUDTimer* timer = _timer.Get())
            timer->Resume();
        _pausedForManualSave = false;
    }
}

// Prefers what the loader holds now and falls back on the copy kept from the last configured or
// loaded level. The result is null when neither exists, which the callers must check.
std::shared_ptr<const LevelRuntimeConfig> LevelSavePopup::CurrentLevel() const
{
    if (const LevelRuntimeLoader* loader = _loader.Get(); loader != nullptr && loader->CurrentConfig())
        return loader->CurrentConfig();
    return _lastConfig;
}

void LevelSavePopup::OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>& config)
{
    if (config)
        _lastConfig = CopyOf(*config);
    // The flags are cleared before Hide, so Hide does not resume the timer on behalf of the
    // previous level. A null config leaves the earlier copy in place.
    _resultAvailable = false;
    _saveFromCurrentLayout = false;
    _pausedForManualSave = false;
    Hide();
}

void LevelSavePopup::OnBoardEvaluated(const QLX::Runtime::BoardValidationResult& result)
{
    // Evaluations that do not solve the board are ignored, so the panel does not pop up in the
    // middle of play.
    if (!result.IsSolved())
        return;
    _pausedForManualSave = false;
    _resultAvailable = true;
    // A save now stores the level as it was configured. Taking the board's arrangement at this
    // point would write a level that starts out solved.
    _saveFromCurrentLayout = false;
    Show("Vittoria! Vuoi salvare questo livello?");
}

void LevelSavePopup::OnTimerExpired()
{
    // Treated like a win: the result is in, the timer stays stopped on Hide, and a save uses the
    // configured start, not the arrangement reached when time ran out.
    _resultAvailable = true;
    _saveFromCurrentLayout = false;
    _pausedForManualSave = false;
    Show("Tempo scaduto. Vuoi salvare comunque?");
}

void LevelSavePopup::OnOpenClicked()
{
    // Opening by hand asks for the arrangement now on the board to become the start of the saved
    // level.
    _saveFromCurrentLayout = true;
    // Pressing the button again while the popup already holds the pause does not pause a second
    // time, so one Resume in Hide is enough.
    if (HUDTimer* timer = _timer.Get(); timer != nullptr && !_pausedForManualSave)
    {
        timer->Pause();
        _pausedForManualSave = true;
    }
    Show(std::string());
}

void LevelSavePopup::OnHideClicked()
{
    Hide();
}

// Accepts a positive number, or else the first run of digits in the text: "12" gives 12, "L07b"
// gives 7, "12 34" gives 12 and "-5" gives 5. Blank text, text without digits and a first run
// equal to zero give none.
std::optional<int32_t> LevelSavePopup::ParseId(const std::string& text)
{
    if (text.find_first_not_of(" \t\r\n\f\v") == std::string::npos)
        return std::nullopt;
    int32_t whole = 0;
    if (Engine::Core::TryParseInt32(text, whole) && whole > 0)
        return whole;
    const size_t start = text.find_first_of("0123456789");
    if (start == std::string::npos)
        return std::nullopt;
    // A run that reaches the end of the text has no character after it, so the end is set to the
    // text's length.
    size_t end = text.find_first_not_of("0123456789", start);
    if (end == std::string::npos)
        end = text.size();
    int32_t run = 0;
    // A run too long for 32 bits names no id anyone typed on purpose: refused like a missing one.
    if (!Engine::Core::TryParseInt32(std::string_view(text).substr(start, end - start), run) || run <= 0)
        return std::nullopt;
    return run;
}

std::optional<int32_t> LevelSavePopup::ReadId(const Engine::World::Ref<TextInput>& field, const char* key) const
{
    // A field with unusable text yields none and does not fall back on the stored id, so the
    // caller reports it and no file is written under a number nobody entered. The stored id, at
    // least 1, serves only when there is no field.
    if (const TextInput* input = field.Get())
        return ParseId(input->Text());
    return std::max(Preferences::GetInt(key, 1), 1);
}

// Goes from checks to writing: each failure sets a status and returns before the preferences
// change. The level is turned into a blob under the level id, while the scene id goes into the
// file name.
void LevelSavePopup::OnSaveClicked()
{
    if (!_loader)
    {
        SetStatus("Loader assente.");
        return;
    }
    const std::shared_ptr<const LevelRuntimeConfig> level = CurrentLevel();
    if (!level)
    {
        SetStatus("Nessuna configurazione da salvare.");
        return;
    }
    std::shared_ptr<const LevelRuntimeConfig> toSave;
    const BoardController* board = _board.Get();
    // Only the start layout is replaced by the board's working layout; the rest of the record, the
    // goal included, stays that of the level. Without a board or grid the configured level is
    // saved instead.
    if (_saveFromCurrentLayout && board != nullptr && board->Grid() != nullptr)
    {
        LevelBlobStatic record = LevelBlobStatic::FromRuntimeConfig(level.get(), level->Seed(), 1);
        const auto layout = board->Grid()->WorkingState()->Layout();
        record.StartLayout.assign(layout.begin(), layout.end());
        toSave = record.ToRuntimeConfig();
    }
    else
    {
        toSave = CopyOf(*level);
    }
    const std::optional<int32_t> sceneId = ReadId(sceneIdInput, PrefLastSceneId);
    if (!sceneId)
    {
        SetStatus("Scene ID non valido.");
        return;
    }
    const std::optional<int32_t> levelId = ReadId(levelIdInput, PrefLastLevelId);
    if (!levelId)
    {
        SetStatus("Level ID non valido.");
        return;
    }
    const LevelBlobStatic blob = LevelBakeUtility::CreateBlob(toSave.get(), *levelId);
    const Engine::UI::Toggle* overwriteSwitch = overwriteToggle.Get();
    // Without a toggle the answer is no, so an existing file is kept.
    const bool overwrite = overwriteSwitch != nullptr && overwriteSwitch->IsOn();
    const std::string folder = SavedLevelList::SaveFolder();
    const std::string fileName = LevelBakeUtility::ComposeFileName(*sceneId, *levelId);
    const std::string target = LevelBakeUtility::BuildTargetPath(folder, blob, fileName);
    // Checked ahead of TrySave so that the message can name the file and the switch to turn on;
    // the same overwrite choice is still passed on to the save.
    if (!overwrite && Engine::IO::File::Exists(target))
    {
        SetStatus("Il file esiste già (" + fileName + "). Attiva 'Overwrite' per sostituire.");
        return;
    }
    std::string fullPath;
    std::string error;
    if (!LevelBakeUtility::TrySave(&blob, folder, overwrite, fullPath, error, mirrorDirectoryInEditor, false, fileName))
    {
        SetStatus("Errore salvataggio: " + error);
        return;
    }
    // Stored only after the file is written, so a failed attempt does not change the ids the panel
    // offers next time.
    Preferences::SetInt(PrefLastSceneId, *sceneId);
    Preferences::SetInt(PrefLastLevelId, *levelId);
    Preferences::Save();
    // A successful save uses up the request for the current arrangement. After a refusal it
    // remains, so turning on overwrite and saving again still takes the board as it stands.
    _saveFromCurrentLayout = false;
    SetStatus("Salvato in " + fullPath);
    RefreshSavedList();
}

// Clears what the previous result left on the end screen and in the playback watcher before a
// level is played again. Either may be absent from the scene.
void LevelSavePopup::ResetLevelScreens()
{
    if (ILevelEndScreen* endScreen = Engine::World::FindFirst<ILevelEndScreen>())
        endScreen->ResetState();
    if (RuntimeLevelPlaybackWatcher* watcher = Engine::World::FindFirst<RuntimeLevelPlaybackWatcher>())
        watcher->ResetReturnAvailability();
}

void LevelSavePopup::OnReplayClicked()
{
    const std::shared_ptr<const LevelRuntimeConfig> level = CurrentLevel();
    if (!level)
    {
        SetStatus("Nessun livello da rigiocare.");
        return;
    }
    // Restarts from the configured level, not from the arrangement on the board, even when the
    // panel was opened by hand.
    LevelRuntimeLoader::PushPreview(CopyOf(*level));
    ResetLevelScreens();
    // Has to precede Hide, which resumes a timer paused by the open button only while no result is
    // in.
    _resultAvailable = false;
    Hide();
}

void LevelSavePopup::OnLoadSavedClicked()
{
    const std::optional<std::string> path = _list.Selected(savedListDropdown.Get());
    if (!path)
    {
        SetStatus("Seleziona un file salvato.");
        return;
    }
    std::optional<LevelBlobStatic> blob;
    std::shared_ptr<const LevelRuntimeConfig> config;
    std::string error;
    // On failure the method stops here, so the level being played, the kept copy and the open
    // panel stay as they were.
    if (!LevelBakeUtility::TryLoad(*path, blob, config, error))
    {
        SetStatus("Errore load: " + error);
        return;
    }
    // Keeps the loaded level for CurrentLevel, which uses it when the loader has no configuration
    // of its own.
    _lastConfig = CopyOf(*config);
    LevelRuntimeLoader::PushPreview(config);
    SetStatus("Caricato " + Engine::IO::Path::GetFileName(*path));
    ResetLevelScreens();
    _resultAvailable = false;
    Hide();
}

void LevelSavePopup::OnShareSelectedClicked()
{
    // Unlike loading, an empty selection is passed on as it is; the text that comes back becomes
    // the status.
    SetStatus(SavedLevelList::ShareSelected(_list.Selected(savedListDropdown.Get())));
}

void LevelSavePopup::OnShareAllClicked()
{
    SetStatus(SavedLevelList::ShareAll(SavedLevelList::SaveFolder()));
}

} // namespace QLX::Playground
