// The victory presentation (shelf wave, popup or panel), the defeat popup, and the two rewarded offers.
#include "game/endscreen/EndScreenController.h"

#include "game/ads/RewardedAdButton.h"
#include "game/ads/RewardedGateButton.h"
#include "game/board/BoardController.h"
#include "game/board/BoardView.h"
#include "game/board/BookView.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/levels/GameplayModeProvider.h"
#include "game/levels/GameplayModeToggler.h"
#include "game/levels/RuntimeLevelPlaybackWatcher.h"
#include "game/shared/CoinsDisplay.h"
#include "game/shared/PopupInputIsolationScope.h"
#include "game/shared/PopupSequencePlayer.h"
#include "game/state/LevelProgressRuntime.h"

#include "framework/core/ServicesLocator.h"
#include "framework/services/ads/IAdsService.h"
#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/prefs/Preferences.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRaycaster.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace QLX::Playground
{

using namespace QLX::Runtime;
using Engine::Core::Log;
using Engine::World::Inactive;
using Engine::World::SceneObject;

namespace
{
const char* kTag = "[EndScreenController] ";

// Accepts null, so callers can pass the result of Get() on an unset or destroyed reference. The
// ActiveSelf test skips the call when the object is already in the requested state.
void SetActive(SceneObject* object, bool active)
{
    if (object != nullptr && object->ActiveSelf() != active)
        object->SetActive(active);
}

void SetButtonActive(Engine::UI::Button* button, bool active)
{
    if (button != nullptr)
        SetActive(&button->Object(), active);
}

// Gives trace lines a printable name even when the reference is empty.
std::string NameOf(const SceneObject* object)
{
    return object != nullptr ? object->Name() : "<none>";
}
} // namespace

// Victory ----------------------------------------------------------------------------------------------------------

void EndScreenController::PresentVictory(int32_t stars)
{
    // When the wave starts, its routine calls ShowVictory itself after the last shelf, so nothing
    // more may be shown here. When it returns false, the result must appear at once.
    if (TryPlayVictoryShelfWave(stars))
        return;
    ShowVictory(stars);
    UpdateRewardButtonsState();
}

bool EndScreenController::ShelfWaveRunning() const
{
    return _waveRoutine.IsRunning();
}

// Gathers the books on the board and starts the wave. Returns false, with no routine running, when
// the wave is switched off, the config or board view is missing, the lift is not positive, or no
// slot holds a book. The caller then shows the result directly.
bool EndScreenController::TryPlayVictoryShelfWave(int32_t stars)
{
    // Ends an earlier wave and puts its books back. This also empties _waveBooks, which the loops
    // below append to without clearing.
    StopVictoryShelfWave(true);
    if (!playVictoryShelfWave || !loader)
        return false;
    const auto config = loader->CurrentConfig();
    if (!config)
        return false;
    // The board controller's own children are searched first, then the whole scene. The result is
    // kept in boardView, so later calls skip both searches.
    if (!boardView)
    {
        BoardView* view = nullptr;
        if (BoardController* controller = boardController.Get())
            view = controller->GetInChildren<BoardView>(Inactive::Include, true);
        if (view == nullptr)
            view = Engine::World::FindFirst<BoardView>(Inactive::Include);
        boardView = view;
    }
    BoardView* view = boardView.Get();
    if (view == nullptr)
        return false;
    const BoardDimensions& dims = config->Dimensions();
    // A negative lift counts as zero. Writing the test as a negated comparison also turns away a
    // NaN lift, which would fail a plain "less than or equal" check.
    if (!(std::max(victoryShelfWaveLiftY, 0.0f) > FLT_MIN) || dims.TotalSlots() <= 0)
        return false;
    // Shelf is the outermost loop, so books of one shelf end up next to each other in _waveBooks.
    // VictoryShelfWaveRoutine depends on that: it finds a shelf's group by reading on until the
    // Shelf value changes.
    for (int32_t shelf = 0; shelf < dims.Shelves(); ++shelf)
    {
        const int32_t columns = dims.GetColumns(shelf);
        for (int32_t column = 0; column < columns; ++column)
        {
            for (int32_t row = 0; row < dims.RowsPerShelf(); ++row)
            {
                const int32_t slot = dims.ToIndex(shelf, row, column);
                BookView* book = nullptr;
                // Empty slots add nothing, so a shelf without books takes no step and no time in
                // the wave.
                if (view->TryGetBookAtSlot(slot, book) && book != nullptr)
                    _waveBooks.push_back(ShelfWaveBookEntry{shelf, slot, book});
            }
        }
    }
    if (_waveBooks.empty())
        return false;
    // The view is remembered separately so that the books are later restored through the same view
    // they were collected from, even if boardView changes meanwhile.
    _waveBoardView = view;
    _waveRoutine = StartRoutine(VictoryShelfWaveRoutine(stars));
    return true;
}

// Bounces the books shelf by shelf, waiting for one shelf to finish before the next starts, then
// shows the victory result. It reads _waveBooks across frames, so that list must not be changed
// while the routine runs, except by StopVictoryShelfWave, which stops the routine first.
Engine::World::Routine EndScreenController::VictoryShelfWaveRoutine(int32_t stars)
{
    co_await Engine::World::Wait::NextFrame();
    co_await Engine::World::Wait::EndOfFrame();
    int32_t steps = 0;
    for (size_t i = 0; i < _waveBooks.size(); ++i)
    {
        // Counts the shelf groups by looking for a change of shelf between neighbours. Entries
        // with shelves 0, 0, 1, 3, 3 give three steps.
        if (i == 0 || _waveBooks[i].Shelf != _waveBooks[i - 1].Shelf)
            ++steps;
    }
    // The total duration is shared among the shelves, with a floor of 0.06 s per shelf. A duration
    // of 0.9 s over three shelves gives 0.3 s each; 0.3 s over six would give 0.05 s, so the floor
    // applies and the whole wave takes about 0.36 s.
    const float step =
        std::max(std::max(victoryShelfWaveDuration, 0.1f) / static_cast<float>(std::max(steps, 1)), 0.06f);
    // The rise takes 45% of a step and the fall 55%, so a 0.3 s step splits into 0.135 s up and
    // 0.165 s down.
    const float rise = std::max(0.45f * step, 0.01f);
    const float fall = std::max(0.55f * step, 0.01f);
    const float lift = std::max(victoryShelfWaveLiftY, 0.0f);
    if (lift > FLT_MIN)
    {
        size_t index = 0;
        while (index < _waveBooks.size())
        {
            const int32_t shelf = _waveBooks[index].Shelf;
            // Moves end to one past the last book of this shelf, so the half-open range from index
            // to end is the group being animated.
            size_t end = index;
            while (end < _waveBooks.size() && _waveBooks[end].Shelf == shelf)
                ++end;
            // The flag is shared with the callbacks because they may run after this iteration's
            // locals are gone. Completion and kill both set it; otherwise a sequence killed from
            // elsewhere would leave the wait loop below spinning forever.
            auto done = std::make_shared<bool>(false);
            Engine::Tween::Sequence sequence = Engine::Tween::Tweens::NewSequence();
            sequence.UseUnscaledTime(victoryShelfWaveUseUnscaledTime);
            sequence.OnComplete([done] { *done = true; });
            sequence.OnKill([done] { *done = true; });
            for (size_t i = index; i < end; ++i)
            {
                BookView* book = _waveBooks[i].Book.Get();
                // A book can disappear between collection and its shelf's turn, so the reference
                // is resolved again here.
                if (book == nullptr)
                    continue;
                book->SetHighlightActive(true);
                Engine::World::Transform& transform = book->Transform();
                // The resting height is read before any movement, since the fall has to end
                // exactly where the rise began.
                const float y = transform.Position().y;
                Engine::Tween::Sequence bounce = Engine::Tween::Tweens::NewSequence();
                bounce.UseUnscaledTime(victoryShelfWaveUseUnscaledTime);
                bounce.Append(
                    Engine::Tween::Tweens::MoveY(transform, y + lift, rise).SetEase(victoryShelfWaveRiseEase));
                bounce.Append(Engine::Tween::Tweens::MoveY(transform, y, fall).SetEase(victoryShelfWaveFallEase));
                // Joining rather than appending makes the books of one shelf bounce together.
                sequence.Join(bounce);
            }
            // Held in a member so that StopVictoryShelfWave can kill the bounce from outside the
            // routine.
            _waveTween = sequence;
            while (!*done)
                co_await Engine::World::Wait::NextFrame();
            _waveTween = {};
            BoardView* view = _waveBoardView.Get();
            // Once the shelf has finished, its highlights go off and its books are set back on
            // their slot anchors, so small tween errors do not remain. Books and view are resolved
            // again because frames have passed since the bounce began.
            for (size_t i = index; i < end && view != nullptr; ++i)
            {
                if (BookView* book = _waveBooks[i].Book.Get())
                {
                    book->SetHighlightActive(false);
                    view->ApplyAnchorTransform(book, _waveBooks[i].Slot);
                }
            }
            index = end;
        }
    }
    // The handle is cleared before the clean-up call. StopVictoryShelfWave stops whatever routine
    // _waveRoutine refers to, and at this point that would be the very routine making the call, so
    // the victory screen below might not be reached.
    _waveRoutine = {};
    StopVictoryShelfWave(true);
    ShowVictory(stars);
    UpdateRewardButtonsState();
}

// Can be called at any time, also when no wave is running. The routine is stopped before the tween
// is killed, so it cannot wake on the kill and start the next shelf.
void EndScreenController::StopVictoryShelfWave(bool restoreVisualState)
{
    if (_waveRoutine.IsRunning())
        StopRoutine(_waveRoutine);
    _waveRoutine = {};
    if (_waveTween)
    {
        // The member is emptied before the kill, so code reached through the kill callback finds
        // no active tween.
        Engine::Tween::Tween tween = _waveTween;
        _waveTween = {};
        tween.Kill(false);
    }
    if (restoreVisualState)
    {
        // Prefers the view captured when the wave began and falls back to the current board view.
        // Without a view the highlights are still switched off, but the books are not moved.
        BoardView* view = _waveBoardView ? _waveBoardView.Get() : boardView.Get();
        for (const ShelfWaveBookEntry& entry : _waveBooks)
        {
            BookView* book = entry.Book.Get();
            if (book == nullptr)
                continue;
            book->SetHighlightActive(false);
            if (view != nullptr)
                view->ApplyAnchorTransform(book, entry.Slot);
        }
    }
    // Both are dropped even when restoring was not requested, so a later call has no old books to
    // move.
    _waveBoardView = nullptr;
    _waveBooks.clear();
}

// Shows either the popup or the plain victory panel with its return button, never both. The defeat
// panel and its button are hidden in both cases.
void EndScreenController::ShowVictory(int32_t stars)
{
    Trace("ShowVictory stars=" + std::to_string(stars) + " popupRoot=" + NameOf(victoryPopupRoot.Get()) +
          " popupPrefab=" + NameOf(victoryPopupPrefab.Get()));
    const bool popup = TryShowVictoryPopup(stars);
    SetActive(victoryPanel.Get(), !popup);
    SetActive(defeatPanel.Get(), false);
    SetButtonActive(victoryReturnButton.Get(), !popup);
    SetButtonActive(defeatReturnButton.Get(), false);
    UpdateRewardButtonsState();
}

// Chooses the parent for a popup in this order: the configured transform, the game root of the
// mode toggler, and finally this controller's own transform. It therefore never returns null.
Engine::World::Transform* EndScreenController::ResolvePopupParent(Engine::World::Transform* configured)
{
    if (configured != nullptr)
        return configured;
    // The toggler is searched for, inactive objects included, when no reference is held, and then
    // cached for later popups.
    if (!_modeToggler)
        _modeToggler = Engine::World::FindFirst<GameplayModeToggler>(Inactive::Include);
    if (GameplayModeToggler* toggler = _modeToggler.Get())
    {
        if (SceneObject* root = toggler->GameRoot().Get())
            return &root->Transform();
    }
    return &Transform();
}

// Shows the popup from one of two sources. A configured scene root takes precedence; otherwise the
// prefab is instantiated once and that instance is reused on later calls. Returns false when
// neither source exists, which makes ShowVictory fall back to the panel.
bool EndScreenController::TryShowVictoryPopup(int32_t stars)
{
    if (SceneObject* root = victoryPopupRoot.Get())
    {
        // The sequence player is looked up again only when the root differs from the one last
        // used. A missing player is logged but does not stop the popup from appearing.
        if (_victoryPopup.Get() != root)
        {
            _victoryPopup = root;
            _victorySequence = root->GetInChildren<UI::PopupSequencePlayer>(Inactive::Include, true);
            if (!_victorySequence)
                Log::Warning(std::string(kTag) + "Victory popup root has no PopupSequencePlayer.", this);
        }
        // Unlike the prefab path, a scene root stays where it is when no parent is configured,
        // because ResolvePopupParent is not consulted.
        if (Engine::World::Transform* parent = victoryPopupParent.Get();
            parent != nullptr && root->Transform().Parent() != parent)
            root->Transform().SetParent(parent, false);
    }
    else
    {
        SceneObject* prefab = victoryPopupPrefab.Get();
        if (prefab == nullptr)
            return false;
        Engine::World::Transform* parent = ResolvePopupParent(victoryPopupParent.Get());
        // An instance left over from an earlier victory is kept; the branch below merely moves it
        // if the wanted parent has changed.
        if (!_victoryPopup)
        {
            SceneObject& instance = Engine::World::Instantiate(*prefab, parent, false);
            instance.SetName(prefab->Name());
            _victoryPopup = &instance;
            _victorySequence = instance.GetInChildren<UI::PopupSequencePlayer>(Inactive::Include, true);
            if (!_victorySequence)
                Log::Warning(std::string(kTag) + "Victory popup prefab has no PopupSequencePlayer.", this);
        }
        else if (_victoryPopup->Transform().Parent() != parent)
        {
            _victoryPopup->Transform().SetParent(parent, false);
        }
    }
    SceneObject* instance = _victoryPopup.Get();
    if (instance == nullptr)
        return false;
    WireVictoryButtons();
    SetActive(instance, true);
    instance->Transform().MoveToLastSibling();
    // Must follow the parenting above, because the raycaster is looked for upwards from the popup.
    ApplyPopupInputIsolation(_victoryIsolation, instance);
    if (UI::PopupSequencePlayer* sequence = _victorySequence.Get())
    {
        SetActive(&sequence->Object(), true);
        // The star count itself is the scenario name, so a three-star win plays the scenario
        // called "3". The player's object is activated first, as it may be an inactive child of
        // the popup.
        const std::string scenario = std::to_string(stars);
        sequence->PlayScenario(scenario);
        Trace("Victory popup sequence started. scenario=" + scenario);
    }
    return true;
}

// Undoes what TryShowVictoryPopup set up, but keeps the instance and its sequence player so that
// the next victory can reuse them.
void EndScreenController::HideVictoryPopup()
{
    SceneObject* instance = _victoryPopup.Get();
    if (instance == nullptr)
        return;
    if (UI::PopupSequencePlayer* sequence = _victorySequence.Get())
        sequence->Stop(true);
    UnwireVictoryButtons();
    SetActive(instance, false);
    ReleasePopupInputIsolation(_victoryIsolation);
    Trace("Victory popup hidden.");
}

// Attaches an isolation scope to the popup and initialises it with the raycaster found in the
// hierarchy. Without a raycaster it logs a warning and the popup still shows, only without
// isolation.
void EndScreenController::ApplyPopupInputIsolation(Engine::World::Ref<UI::PopupInputIsolationScope>& scope,
                                                   SceneObject* popup)
{
    if (popup == nullptr)
        return;
    Engine::UI::UiRaycaster* raycaster = popup->GetInParent<Engine::UI::UiRaycaster>(Inactive::Include);
    if (raycaster == nullptr)
    {
        Log::Warning(std::string(kTag) + "Popup input isolation skipped: no UI raycaster found above '" +
                         popup->Name() + "'.",
                     this);
        return;
    }
    // A held scope is reused only if it sits on this same popup. Otherwise the popup's existing
    // component is taken, and a new one is added if there is none, so repeated shows do not pile
    // up components.
    if (!scope || &scope->Object() != popup)
    {
        UI::PopupInputIsolationScope* own = popup->GetComponent<UI::PopupInputIsolationScope>();
        if (own == nullptr)
            own = popup->AddComponent<UI::PopupInputIsolationScope>();
        scope = own;
    }
    scope->Initialize(raycaster);
}

// Releases the scope and forgets the reference. The component stays on the popup, where
// ApplyPopupInputIsolation finds it again at the next show.
void EndScreenController::ReleasePopupInputIsolation(Engine::World::Ref<UI::PopupInputIsolationScope>& scope)
{
    if (UI::PopupInputIsolationScope* held = scope.Get())
        held->Release();
    scope = nullptr;
}

// Defeat -----------------------------------------------------------------------------------------------------------

void EndScreenController::ShowDefeat()
{
    // TryShowDefeatPopup wires the buttons itself when it succeeds. In the fallback branch the
    // wiring has to be done here, because the panel is then the thing being used.
    if (TryShowDefeatPopup())
    {
        SetActive(victoryPanel.Get(), false);
        SetActive(defeatPanel.Get(), false);
        SetButtonActive(victoryReturnButton.Get(), false);
        SetButtonActive(defeatReturnButton.Get(), false);
    }
    else
    {
        WireDefeatButtons();
        SetActive(victoryPanel.Get(), false);
        SetActive(defeatPanel.Get(), true);
        SetButtonActive(victoryReturnButton.Get(), false);
        // In the panel fallback, the return button appears only in Editor mode.
        SetButtonActive(defeatReturnButton.Get(), GameplayModeProvider::Mode() == GameplayMode::Editor);
    }
    UpdateDefeatContinueButtonState();
}

bool EndScreenController::TryShowDefeatPopup()
{
    if (SceneObject* root = defeatPopupRoot.Get())
    {
        if (_defeatPopup.Get() != root)
        {
            // The continue button and its label may belong to the previous popup. Clearing them
            // makes ResolveContinueReferences search the new one.
            _defeatPopup = root;
            defeatContinueButton = nullptr;
            defeatContinueSecondsLabel = nullptr;
        }
        if (Engine::World::Transform* parent = defeatPopupParent.Get();
            parent != nullptr && root->Transform().Parent() != parent)
            root->Transform().SetParent(parent, false);
    }
    else
    {
        SceneObject* prefab = defeatPopupPrefab.Get();
        if (prefab == nullptr)
            return false;
        Engine::World::Transform* parent = ResolvePopupParent(defeatPopupParent.Get());
        if (!_defeatPopup)
        {
            SceneObject& instance = Engine::World::Instantiate(*prefab, parent, false);
            instance.SetName(prefab->Name());
            _defeatPopup = &instance;
            defeatContinueButton = nullptr;
            defeatContinueSecondsLabel = nullptr;
        }
        else if (_defeatPopup->Transform().Parent() != parent)
        {
            _defeatPopup->Transform().SetParent(parent, false);
        }
    }
    SceneObject* instance = _defeatPopup.Get();
    if (instance == nullptr)
        return false;
    // Needs _defeatPopup to be set already, because the continue button is searched for by name
    // inside it.
    WireDefeatButtons();
    SetActive(instance, true);
    instance->Transform().MoveToLastSibling();
    ApplyPopupInputIsolation(_defeatIsolation, instance);
    return true;
}

void EndScreenController::HideDefeatPopup()
{
    SceneObject* instance = _defeatPopup.Get();
    if (instance == nullptr)
        return;
    UnwireDefeatButtons();
    SetActive(instance, false);
    ReleasePopupInputIsolation(_defeatIsolation);
}

// Fills in the continue button and its seconds label where they are not yet set. An empty button
// name turns the search off, and references that are already valid are kept.
void EndScreenController::ResolveContinueReferences()
{
    if (!defeatContinueButton && !defeatContinueButtonName.empty())
    {
        // The popup is searched before the panel, so a popup button wins if both contain one with
        // the same name. The inner break leaves only the button loop, hence the second check
        // further down.
        for (SceneObject* holder : {_defeatPopup.Get(), defeatPanel.Get()})
        {
            if (holder == nullptr)
                continue;
            for (Engine::UI::Button* button : holder->GetAllInChildren<Engine::UI::Button>(Inactive::Include, true))
            {
                if (button->Object().Name() == defeatContinueButtonName)
                {
                    defeatContinueButton = button;
                    break;
                }
            }
            if (defeatContinueButton)
                break;
        }
    }
    if (!defeatContinueSecondsLabel && defeatContinueButton)
        defeatContinueSecondsLabel =
            defeatContinueButton->Object().GetInChildren<Engine::UI::TextLabel>(Inactive::Include, true);
}

// Subscribes the defeat buttons once; the flag makes repeated calls harmless until
// UnwireDefeatButtons resets it. A missing main or replay button is logged, while a missing
// continue button is accepted silently.
void EndScreenController::WireDefeatButtons()
{
    if (_defeatButtonsWired)
        return;
    ResolveContinueReferences();
    if (Engine::UI::Button* button = defeatMainButton.Get())
    {
        // Removing before adding keeps a single subscription even if this handler was already
        // attached, so one press cannot run it twice.
        button->OnClick().RemoveListener(this, &EndScreenController::HandleDefeatMain);
        button->OnClick().AddListener(this, &EndScreenController::HandleDefeatMain);
    }
    else
    {
        Log::Warning(std::string(kTag) + "Defeat main button not found.", this);
    }
    if (Engine::UI::Button* button = defeatReplayButton.Get())
    {
        button->OnClick().RemoveListener(this, &EndScreenController::HandleDefeatReplay);
        button->OnClick().AddListener(this, &EndScreenController::HandleDefeatReplay);
    }
    else
    {
        Log::Warning(std::string(kTag) + "Defeat replay button not found.", this);
    }
    if (Engine::UI::Button* button = defeatContinueButton.Get())
    {
        BindGate(button, true);
        // BindGate leaves _continueGate empty when the button has no configured gate. In that case
        // the authored click listeners are left in place.
        if (_continueGate.Get() != nullptr)
        {
            // The gate decides what a press does: the authored listeners would open or close things behind it.
            button->SetOnClick({});
            if (RewardedAdButton* ad = button->GetComponent<RewardedAdButton>())
                button->OnClick().AddListener(ad, &RewardedAdButton::RequestShow);
            else
                Log::Warning(std::string(kTag) + "Defeat continue gate configured without RewardedAdButton.", this);
        }
        else
        {
            UnbindGate(true);
        }
    }
    _defeatButtonsWired = true;
    UpdateDefeatContinueButtonState();
}

void EndScreenController::UnwireDefeatButtons()
{
    if (!_defeatButtonsWired)
        return;
    if (Engine::UI::Button* button = defeatMainButton.Get())
        button->OnClick().RemoveListener(this, &EndScreenController::HandleDefeatMain);
    if (Engine::UI::Button* button = defeatReplayButton.Get())
        button->OnClick().RemoveListener(this, &EndScreenController::HandleDefeatReplay);
    UnbindGate(true);
    _defeatButtonsWired = false;
}

// Rewarded gates ---------------------------------------------------------------------------------------------------

void EndScreenController::BindGate(Engine::UI::Button* button, bool continueOffer)
{
    // Drops the previous gate first, so at most one gate per offer reports to this controller.
    UnbindGate(continueOffer);
    if (button == nullptr)
        return;
    RewardedGateButton* gate = button->GetComponent<RewardedGateButton>();
    if (gate == nullptr)
        return;
    // The gate has to look for its ad button before it is asked whether it is configured.
    gate->ResolveRewardedButton();
    if (!gate->IsConfigured())
        return;
    if (continueOffer)
    {
        gate->ShowStarted.Remove(this, &EndScreenController::OnContinueShowStarted);
        gate->Authorized.Remove(this, &EndScreenController::OnContinueAuthorized);
        gate->ShowFinished.Remove(this, &EndScreenController::OnContinueShowFinished);
        gate->ShowStarted.Add(this, &EndScreenController::OnContinueShowStarted);
        gate->Authorized.Add(this, &EndScreenController::OnContinueAuthorized);
        gate->ShowFinished.Add(this, &EndScreenController::OnContinueShowFinished);
        _continueGate = gate;
    }
    else
    {
        gate->ShowStarted.Remove(this, &EndScreenController::OnDoubleShowStarted);
        gate->Authorized.Remove(this, &EndScreenController::OnDoubleAuthorized);
        gate->ShowFinished.Remove(this, &EndScreenController::OnDoubleShowFinished);
        gate->ShowStarted.Add(this, &EndScreenController::OnDoubleShowStarted);
        gate->Authorized.Add(this, &EndScreenController::OnDoubleAuthorized);
        gate->ShowFinished.Add(this, &EndScreenController::OnDoubleShowFinished);
        _doubleGate = gate;
    }
}

// Detaches the handlers of one offer and forgets its gate; continueOffer selects the defeat
// continue, otherwise the victory doubling. Works as well when no gate is held.
void EndScreenController::UnbindGate(bool continueOffer)
{
    Engine::World::Ref<RewardedGateButton>& held = continueOffer ? _continueGate : _doubleGate;
    if (RewardedGateButton* gate = held.Get())
    {
        if (continueOffer)
        {
            gate->ShowStarted.Remove(this, &EndScreenController::OnContinueShowStarted);
            gate->Authorized.Remove(this, &EndScreenController::OnContinueAuthorized);
            gate->ShowFinished.Remove(this, &EndScreenController::OnContinueShowFinished);
        }
        else
        {
            gate->ShowStarted.Remove(this, &EndScreenController::OnDoubleShowStarted);
            gate->Authorized.Remove(this, &EndScreenController::OnDoubleAuthorized);
            gate->ShowFinished.Remove(this, &EndScreenController::OnDoubleShowFinished);
        }
    }
    held = nullptr;
    // With the handlers gone, the finish event can no longer clear the in-flight flag, so it is
    // cleared here. Otherwise the offer's button would stay disabled at the next update.
    if (continueOffer)
        _defeatContinueRequestInFlight = false;
    else
        _rewardedRequestInFlight = false;
}

// Returns the held gate or picks up the button's configured one. It merely records the gate;
// subscribing to its events is the job of BindGate.
RewardedGateButton* EndScreenController::RefreshGate(Engine::UI::Button* button, bool continueOffer)
{
    Engine::World::Ref<RewardedGateButton>& held = continueOffer ? _continueGate : _doubleGate;
    if (held)
        return held.Get();
    if (button == nullptr)
        return nullptr;
    RewardedGateButton* gate = button->GetComponent<RewardedGateButton>();
    if (gate == nullptr || !gate->IsConfigured())
        return nullptr;
    held = gate;
    return gate;
}

// Seconds granted by a continue: 15 without a scoring config, otherwise the configured value but
// at least 1, so a configured 0 still gives one second.
float EndScreenController::ContinueSeconds() const
{
    const ScoringConfig* config = scoringConfig.Get();
    return config == nullptr ? 15.0f : static_cast<float>(std::max(config->defeatContinueSeconds, 1));
}

// One continue per run without a config. A configured value of 0 or less yields 0, which hides the
// offer in UpdateDefeatContinueButtonState.
int32_t EndScreenController::ContinueUsesPerRun() const
{
    const ScoringConfig* config = scoringConfig.Get();
    return config == nullptr ? 1 : std::max(config->defeatContinueMaxUsesPerRun, 0);
}

bool EndScreenController::RewardedAdsAvailable()
{
    std::shared_ptr<DIVovoziDozo::Services::Ads::IAdsService> ads;
    return DIVovoziDozo::ServicesLocator::TryGet(ads) && ads != nullptr && ads->IsAvailable();
}

// The result must be final, uses must remain, and both a timer and ads must be available. With a
// maximum of 2, a continue is allowed after 0 or 1 uses and refused after 2.
bool EndScreenController::ContinueAllowed() const
{
    return _resultFinalized && ContinueUsesPerRun() > 0 && _defeatContinueUses < ContinueUsesPerRun() && timer &&
           RewardedAdsAvailable();
}

void EndScreenController::UpdateDefeatContinueButtonState()
{
    ResolveContinueReferences();
    Engine::UI::Button* button = defeatContinueButton.Get();
    // A button without a usable gate is left exactly as it was authored, neither hidden nor
    // disabled.
    if (button == nullptr || RefreshGate(button, true) == nullptr)
        return;
    const bool configured = ContinueSeconds() > 0.0f && ContinueUsesPerRun() > 0;
    SetActive(&button->Object(), configured);
    if (!configured)
        return;
    if (Engine::UI::TextLabel* label = defeatContinueSecondsLabel.Get())
        label->SetText("+" + std::to_string(static_cast<int32_t>(ContinueSeconds())) + "s");
    // A configured offer stays visible but greyed out while it cannot be used, for example when
    // ads are unavailable or a request is in flight.
    button->SetInteractable(ContinueAllowed() && !_defeatActionInProgress && !_defeatContinueRequestInFlight);
}

void EndScreenController::OnContinueShowStarted()
{
    if (_defeatActionInProgress || _defeatContinueRequestInFlight)
        return;
    _defeatActionInProgress = true;
    _defeatContinueRequestInFlight = true;
    UpdateDefeatContinueButtonState();
}

// Turns the authorised reward into a resumed run. The conditions are checked again because they
// may have changed while the ad was showing.
void EndScreenController::OnContinueAuthorized()
{
    if (!ContinueAllowed())
    {
        UpdateDefeatContinueButtonState();
        return;
    }
    HUDTimer* countdown = timer.Get();
    // If the timer refuses, the method stops before changing anything: the result stays final, the
    // defeat screen stays up and no use is counted.
    if (countdown == nullptr || !countdown->ReviveWithExtraTime(ContinueSeconds()))
    {
        Log::Warning(std::string(kTag) + "Defeat continue failed: timer revive not available.", this);
        return;
    }
    // From here the run is live again. The finalised mark is lifted and the use counted, then the
    // defeat UI is removed and input unlocked.
    _resultFinalized = false;
    ++_defeatContinueUses;
    HideDefeatPopup();
    SetActive(defeatPanel.Get(), false);
    SetButtonActive(defeatReturnButton.Get(), false);
    if (Engine::UI::TextLabel* label = defeatScoreLabel.Get())
        label->SetText("");
    SetPermanentInputLock(false);
    if (RuntimeLevelPlaybackWatcher* watcher = playbackWatcher.Get())
        watcher->ResetReturnAvailability();
}

void EndScreenController::OnContinueShowFinished()
{
    // Both flags are cleared before the refresh, because the button's interactable state is
    // computed from them.
    _defeatActionInProgress = false;
    _defeatContinueRequestInFlight = false;
    UpdateDefeatContinueButtonState();
}

// Compares the uses stored for this level with the configured maximum. With a maximum of 2, a
// stored 1 still allows a doubling and a stored 2 does not.
bool EndScreenController::HasRemainingRewardedX2Quota() const
{
    const ScoringConfig* config = scoringConfig.Get();
    if (config == nullptr || config->maxRewardedPerLevel <= 0)
        return false;
    const int32_t level = std::max(_playedLevelId, 0);
    // Without a positive level id there is no key to count under, so the quota does not limit the
    // doubling. ApplyRewardedDouble skips the stored count for the same ids.
    if (level == 0)
        return true;
    const int32_t used = Engine::Prefs::Preferences::GetInt(RewardedX2KeyPrefix + std::to_string(level), 0);
    return std::max(used, 0) < config->maxRewardedPerLevel;
}

// The doubling is possible once per result, before the coins are collected, and only when there
// are coins to double.
bool EndScreenController::CanApplyDouble() const
{
    const ScoringConfig* config = scoringConfig.Get();
    return !_coinsCollected && !_rewardX2Applied && _pendingCoins > 0 && config != nullptr && config->x2Enabled &&
           HasRemainingRewardedX2Quota();
}

void EndScreenController::UpdateRewardButtonsState()
{
    Engine::UI::Button* button = victoryCollectX2Button.Get();
    if (button == nullptr || RefreshGate(button, false) == nullptr)
        return;
    button->SetInteractable(CanApplyDouble() && !_rewardedRequestInFlight && RewardedAdsAvailable());
}

void EndScreenController::OnDoubleShowStarted()
{
    _rewardedRequestInFlight = true;
    UpdateRewardButtonsState();
}

void EndScreenController::OnDoubleShowFinished()
{
    _rewardedRequestInFlight = false;
    UpdateRewardButtonsState();
}

void EndScreenController::OnDoubleAuthorized()
{
    NotifyVictoryRewardedAdCompleted();
}

void EndScreenController::NotifyVictoryRewardedAdCompleted()
{
    // Checked again at the moment of reward. Once the doubling has been applied, a repeated
    // notification ends here, before the event is raised a second time.
    if (!CanApplyDouble())
        return;
    // Listeners run before the doubling, so during this event the reward target still has its old
    // value.
    RewardedAdCompleted.Raise();
    ApplyRewardedDouble();
}

void EndScreenController::ApplyRewardedDouble()
{
    if (_rewardX2Applied)
        return;
    _rewardX2Applied = true;
    if (_playedLevelId > 0)
    {
        const std::string key = RewardedX2KeyPrefix + std::to_string(_playedLevelId);
        const int32_t used = Engine::Prefs::Preferences::GetInt(key, 0);
        // A negative stored count is treated as zero, so the first use is written as 1. This key
        // must match the one read in HasRemainingRewardedX2Quota.
        Engine::Prefs::Preferences::SetInt(key, used < 0 ? 1 : used + 1);
        // Saved at once so that the used quota is not lost if the game closes before the coins are
        // collected.
        Engine::Prefs::Preferences::Save();
    }
    // Doubles the target and leaves _pendingCoins unchanged: 40 pending coins give a target of 80,
    // and the label then counts up from what it currently shows.
    _rewardCoinsTarget = 2 * std::max(_pendingCoins, 0);
    UpdateRewardButtonsState();
    StartRewardAmountIncrement(_rewardCoinsTarget);
}

} // namespace QLX::Playground
