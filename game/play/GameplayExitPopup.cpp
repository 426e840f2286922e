/*
 * Stops a running level behind a leave popup, then either resumes it or leaves it paused for good.
 * The opener finds a parent, records which of the countdown, board interaction and input it is
 * about to stop, clones the prefab and passes those records to a GameplayExitPopup added to the
 * clone. Cancelling undoes just what was recorded, confirming undoes nothing, and a popup
 * destroyed without a choice resumes the level too. Two flags keep this consistent:
 * _closeTriggered accepts a single button press, and _shouldResumeOnDestroy stops the resume from
 * running twice.
 */
#include "game/play/GameplayExitPopup.h"

#include "game/board/HUDTimer.h"
#include "game/play/LevelAnalyticsTracker.h"

#include "framework/core/EventBus.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/ui/UICanvasLayer.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupModalScope.h"
#include "game/shared/AppQuit.h"

#include "platform/app/App.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/KitPopup.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cctype>

namespace QLX::Playground
{

using Engine::Core::Log;
using Engine::World::Inactive;
using Engine::World::SceneObject;

namespace
{
// Holds the lookups registered from outside, so the opener can switch the interaction and the
// input on and off as plain components without knowing their types.
GameplayExitPopupOpener::PauseTargetFinders& Finders()
{
    static GameplayExitPopupOpener::PauseTargetFinders finders;
    return finders;
}

// While this function is empty, quitting goes to the platform's own quit; a registered one takes
// its place.
std::function<void()>& ApplicationQuit()
{
    static std::function<void()> quit;
    return quit;
}

void QuitApplication()
{
    if (ApplicationQuit())
        ApplicationQuit()();
    else
        Engine::App::App::Quit();
}

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a has. The unsigned char parameters matter as well: std::tolower is undefined for negative
// values other than EOF, which a plain char can hold. "popup" matches "PopUp" but not "popups".
bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

bool IsLive(Engine::World::Component* component)
{
    return component != nullptr && component->IsActiveAndEnabled();
}

void PlayClick(Engine::UI::Button* button)
{
    if (button == nullptr)
        return;
    if (auto* source = button->GetComponent<Engine::Audio::AudioSource>())
        source->Play();
}

// An exact, case-sensitive name match wins. Without one the first button visited is returned, so
// the result is null only when the popup has no button at all. Inactive buttons are included.
Engine::UI::Button* FindButton(SceneObject& root, const std::string& name)
{
    std::vector<Engine::UI::Button*> buttons;
    root.VisitInChildren(Inactive::Include, true,
                         [&buttons](Engine::World::Component& c)
                         {
                             if (auto* button = dynamic_cast<Engine::UI::Button*>(&c))
                                 buttons.push_back(button);
                             return false;
                         });
    for (auto* button : buttons)
    {
        if (button->Object().Name() == name)
            return button;
    }
    return buttons.empty() ? nullptr : buttons.front();
}
} // namespace

// Layout -----------------------------------------------------------------------------------------------------------

bool PopupLayoutEntry::IsVisibleFor(PlatformVisibility visibility, bool android, bool ios, bool editor)
{
    // The editor counts as Android here, while IosOnly needs the real platform. With editor true
    // and both platforms false, Any and AndroidOnly give true and IosOnly gives false.
    switch (visibility)
    {
    case PlatformVisibility::Any:
        return true;
    case PlatformVisibility::AndroidOnly:
        return android || editor;
    case PlatformVisibility::IosOnly:
        return ios;
    }
    // A value that no case covers hides the object.
    return false;
}

bool PopupLayoutEntry::IsVisibleFor() const
{
    const auto platform = Engine::App::App::Platform();
    return IsVisibleFor(visibility, platform == Engine::App::AppPlatform::Android,
                        platform == Engine::App::AppPlatform::iOS, Engine::App::App::IsEditor());
}

const Engine::Core::FieldList& PopupLayoutEntry::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<PopupLayoutEntry>()
                                                    .Add("target", &PopupLayoutEntry::target)
                                                    .Add("visibility", &PopupLayoutEntry::visibility);
    return list;
}

const Engine::Core::FieldList& ExitPopupLayoutSwitcher::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<ExitPopupLayoutSwitcher>()
            .Add("gameplayExitObjects", &ExitPopupLayoutSwitcher::gameplayExitObjects)
            .Add("quitAppObjects", &ExitPopupLayoutSwitcher::quitAppObjects);
    return list;
}

// Both lists are hidden in full before one is shown. An object may be listed for both actions, and
// hiding the unused list after showing the other would switch such an object off again.
void ExitPopupLayoutSwitcher::ApplyLayout(ExitAction action)
{
    for (auto* list : {&gameplayExitObjects, &quitAppObjects})
    {
        for (auto& entry : *list)
        {
            if (auto* target = entry.target.Get())
                target->SetActive(false);
        }
    }
    auto& shown = action == ExitAction::GameplayExit ? gameplayExitObjects : quitAppObjects;
    for (auto& entry : shown)
    {
        // Entries ruled out by their platform simply stay hidden from the pass above.
        if (auto* target = entry.target.Get(); target != nullptr && entry.IsVisibleFor())
            target->SetActive(true);
    }
}

// Popup ------------------------------------------------------------------------------------------------------------

GameplayExitPopup::GameplayExitPopup() = default;
GameplayExitPopup::~GameplayExitPopup() = default;

void GameplayExitPopup::SetApplicationQuit(std::function<void()> quit)
{
    ApplicationQuit() = std::move(quit);
}

// Takes over the states the opener recorded before it stopped the level. A false flag means that
// part is left alone later: an interaction that was already disabled when the popup opened stays
// disabled after a cancel. The buttons and the layout come last because they read the names and
// the action stored here.
void GameplayExitPopup::Configure(Engine::UI::KitPopup* popupInstance, Runtime::HUDTimer* hudTimer,
                                  Engine::World::Component* boardInteraction, DIVovoziDozo::SceneFlow::AppState target,
                                  bool timerPaused, bool wasInteractionEnabled, Engine::World::Component* input,
                                  bool wasInputEnabled, const std::string& confirmName, const std::string& cancelName,
                                  ExitAction action)
{
    popup = popupInstance;
    timer = hudTimer;
    interactionController = boardInteraction;
    targetState = target;
    _resumeTimer = timerPaused;
    _resumeInteraction = wasInteractionEnabled;
    gameplayInput = input;
    _resumeInput = wasInputEnabled;
    confirmButtonName = confirmName;
    cancelButtonName = cancelName;
    exitAction = action;
    // From here on, a popup that disappears without a choice gives the level back.
    _shouldResumeOnDestroy = true;
    WireButtons();
    ApplyLayout();
}

void GameplayExitPopup::WireButtons()
{
    // A button assigned beforehand wins over the search by name.
    if (!confirmButton)
        confirmButton = FindButton(Object(), confirmButtonName);
    if (!cancelButton)
        cancelButton = FindButton(Object(), cancelButtonName);
    if (auto* button = confirmButton.Get())
    {
        // The fresh event drops any listeners the button already had, so wiring twice still leaves
        // a single call for each click.
        button->SetOnClick(Engine::UI::UiEvent<>());
        button->OnClick().AddListener(this, &GameplayExitPopup::OnConfirm);
    }
    else
    {
        Log::Warning("[GameplayExitPopup] Confirm button not found.", this);
    }
    if (auto* button = cancelButton.Get())
    {
        button->SetOnClick(Engine::UI::UiEvent<>());
        button->OnClick().AddListener(this, &GameplayExitPopup::OnCancel);
    }
    else
    {
        Log::Warning("[GameplayExitPopup] Cancel button not found.", this);
    }
}

void GameplayExitPopup::ApplyLayout()
{
    // The switcher may sit on the popup object itself or on a child, even an inactive one. Without
    // it the popup keeps the visibility its objects already have.
    auto* switcher = GetComponent<ExitPopupLayoutSwitcher>();
    if (switcher == nullptr)
        switcher = GetInChildren<ExitPopupLayoutSwitcher>(Inactive::Include, false);
    if (switcher == nullptr)
    {
        Log::Warning("[GameplayExitPopup] ExitPopupLayoutSwitcher not found on popup instance.", this);
        return;
    }
    switcher->ApplyLayout(exitAction);
}

void GameplayExitPopup::OnConfirm()
{
    // Both buttons share this flag. After the first press neither reacts again, so a confirm
    // cannot be followed by a cancel that resumes the level while the scene is being left.
    if (_closeTriggered)
        return;
    _closeTriggered = true;
    PlayClick(confirmButton.Get());
    // Leaving keeps the level paused: the scene flow replaces the scene.
    _shouldResumeOnDestroy = false;
    if (exitAction == ExitAction::GameplayExit)
    {
        // The tracker is told before the transition is requested, while the scene that holds it is
        // still in place.
        if (auto* tracker = Engine::World::FindFirst<LevelAnalyticsTracker>(Inactive::Include))
            tracker->NotifyQuit();
        DIVovoziDozo::EventBus::Publish(DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent(targetState));
    }
    else
    {
        QuitApp();
    }
    Close();
}

void GameplayExitPopup::OnCancel()
{
    if (_closeTriggered)
        return;
    _closeTriggered = true;
    PlayClick(cancelButton.Get());
    // Resuming here lets play go on without waiting for the popup object to be destroyed. The flag
    // is then cleared so OnDestroy does not resume a second time; as pauses nest, an extra Resume
    // would give back a pause that belongs to something else.
    ResumeLevel();
    _shouldResumeOnDestroy = false;
    Close();
}

// Each part needs both its flag and a reference that still yields an object, so a missing
// countdown does not keep the interaction or the input from coming back.
void GameplayExitPopup::ResumeLevel()
{
    if (_resumeInteraction)
    {
        if (auto* interaction = interactionController.Get())
            interaction->SetEnabled(true);
    }
    if (_resumeTimer)
    {
        if (auto* countdown = timer.Get())
            countdown->Resume();
    }
    if (_resumeInput)
    {
        if (auto* input = gameplayInput.Get())
            input->SetEnabled(true);
    }
}

// The kit popup handles its own closing; a clone without one is destroyed directly.
void GameplayExitPopup::Close()
{
    if (auto* kit = popup.Get())
        kit->Close();
    else
        Engine::World::Destroy(Object());
}

// Covers a popup removed without a button press, for example together with its parent canvas.
// After a confirm or a cancel the flag is already false and nothing happens here.
void GameplayExitPopup::OnDestroy()
{
    if (_shouldResumeOnDestroy)
    {
        _shouldResumeOnDestroy = false;
        ResumeLevel();
    }
}

void GameplayExitPopup::QuitApp()
{
    QuitAppForGood("[GameplayExitPopup]", QuitApplication, true, this);
}

// Opener -----------------------------------------------------------------------------------------------------------

GameplayExitPopupOpener::GameplayExitPopupOpener() = default;
GameplayExitPopupOpener::~GameplayExitPopupOpener() = default;

void GameplayExitPopupOpener::SetPauseTargetFinders(PauseTargetFinders finders)
{
    Finders() = std::move(finders);
}

// Looking for the parent this early puts a missing one in the log before the player asks for the
// popup. A failure is not final, since OpenPopup tries again.
void GameplayExitPopupOpener::OnCreate()
{
    if (ResolveParent() == nullptr)
        Log::Warning("[GameplayExitPopupOpener] Popup parent not found; popup will not open.", this);
}

// Tries, in order, the assigned transform, the popup layer of the active UI root, a canvas with
// the configured name, a canvas among this object's parents, and finally a canvas found in the
// scene. Each step runs only while the parent is still null, and the outcome is kept in
// _resolvedParent.
Engine::World::Transform* GameplayExitPopupOpener::ResolveParent()
{
    Engine::World::Transform* parent = popupParent.Get();
    if (parent == nullptr)
    {
        if (auto* root = DIVovoziDozo::UI::UICoreRoot::Active())
            parent = root->GetLayerRoot(DIVovoziDozo::UI::UICanvasLayer::Popup);
    }
    // A name made only of spaces, tabs or line breaks counts as unset and skips the search.
    if (parent == nullptr && popupCanvasName.find_first_not_of(" \t\r\n") != std::string::npos)
    {
        for (auto* canvas : Engine::World::FindAll<Engine::UI::Canvas>(Inactive::Include))
        {
            if (EqualsIgnoringCase(canvas->Object().Name(), popupCanvasName))
            {
                parent = &canvas->Transform();
                break;
            }
        }
    }
    if (parent == nullptr)
    {
        if (auto* canvas = GetInParent<Engine::UI::Canvas>(Inactive::Include))
            parent = &canvas->Transform();
    }
    if (parent == nullptr)
    {
        if (auto* canvas = Engine::World::FindFirst<Engine::UI::Canvas>())
            parent = &canvas->Transform();
    }
    _resolvedParent = parent;
    return parent;
}

void GameplayExitPopupOpener::OpenPopup()
{
    // References that are already set are kept. When no finder is registered, the popup still
    // opens but that part of the level is not stopped.
    if (!timer)
        timer = Engine::World::FindFirst<Runtime::HUDTimer>();
    if (!interactionController && Finders().interaction)
        interactionController = Finders().interaction();
    if (!gameplayInput && Finders().input)
        gameplayInput = Finders().input();

    // A second request while the popup is open is dropped, which also avoids a second pause that
    // nobody would give back. An instance already waiting for destruction does not count, so a new
    // popup can open while the old one goes away.
    if (_instance.Get() != nullptr && !_instance->IsPendingDestroy())
        return;
    // The prefab and the parent are checked before anything is stopped; returning after the pause
    // would leave the level frozen with no popup to resume it.
    SceneObject* prefab = popupPrefab.Get();
    if (prefab == nullptr)
    {
        Log::Warning("[GameplayExitPopupOpener] Popup prefab is not assigned.", this);
        return;
    }
    Engine::World::Transform* parent = _resolvedParent.Get();
    if (parent == nullptr)
        parent = ResolveParent();
    if (parent == nullptr)
    {
        Log::Warning("[GameplayExitPopupOpener] Popup parent missing; cannot spawn popup.", this);
        return;
    }

    // The countdown takes one pause of ours whatever pause it is already in (a time stop, the auto shelf): pauses
    // nest, so one that ends behind the open popup cannot let the level run out under it, and cancelling gives
    // back only this one.
    Runtime::HUDTimer* countdown = timer.Get();
    const bool timerPaused = countdown != nullptr;
    Engine::World::Component* interaction = interactionController.Get();
    // Recorded before anything is switched off, because afterwards both components would read as
    // disabled. If the input is already off at this point, inputWasEnabled is false and neither
    // the opener nor a later cancel touches it.
    const bool interactionWasEnabled = IsLive(interaction);
    Engine::World::Component* input = gameplayInput.Get();
    const bool inputWasEnabled = IsLive(input);
    if (timerPaused)
        countdown->Pause();
    if (interactionWasEnabled)
        interaction->SetEnabled(false);
    if (inputWasEnabled)
        input->SetEnabled(false);

    auto& clone = Engine::World::Instantiate(*prefab, parent, false);
    // Makes the clone active even when the prefab is kept inactive as a template.
    clone.SetActive(true);
    _instance = &clone;

    auto* kit = clone.GetComponent<Engine::UI::KitPopup>();
    if (kit != nullptr)
        kit->SetBackground(false);
    // The modal scope needs a popup manager, so a scene without an active UI root opens the popup
    // without one. A scope the prefab already carries is reused.
    if (auto* root = DIVovoziDozo::UI::UICoreRoot::Active(); root != nullptr && root->PopupManager() != nullptr)
    {
        auto* scope = clone.GetComponent<DIVovoziDozo::UI::UIPopupModalScope>();
        if (scope == nullptr)
            scope = clone.AddComponent<DIVovoziDozo::UI::UIPopupModalScope>();
        scope->Initialize(root->PopupManager());
    }

    // The logic is added to each clone and configured before the popup opens, so its buttons, its
    // layout and the recorded states are in place when the player first sees it.
    auto* logic = clone.AddComponent<GameplayExitPopup>();
    logic->Configure(kit, countdown, interaction, targetState, timerPaused, interactionWasEnabled, input,
                     inputWasEnabled, confirmButtonName, cancelButtonName, ExitAction::GameplayExit);
    // Without a kit popup the clone is still active and wired, and its buttons close it by
    // destroying the object.
    if (kit != nullptr)
        kit->Open();
    else
        Log::Warning("[GameplayExitPopupOpener] Popup component not found on instance.", this);
}

} // namespace QLX::Playground
