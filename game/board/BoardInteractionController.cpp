/*
 * Turns pointer, tap and shortcut input into changes of the board, and moves the camera when the
 * board is taller than the view. A press is first kept as a candidate; it becomes a drag once held
 * or moved far enough, and otherwise a tap on release, which selects a book or swaps it with the
 * selected one. The input callbacks store pointer and state, and the per-frame update detects
 * holds and scrolls from them. Input locks and a paused countdown stop play, except for panning
 * during a time stop. Chained books are opened by a routine that charges coins and schedules the
 * break.
 */
#include "game/board/BoardInteractionController.h"

#include "game/board/BoardGrid.h"
#include "game/board/BoardState.h"
#include "game/board/BoardValidationResult.h"
#include "game/board/BoardView.h"
#include "game/board/BoardWallet.h"
#include "game/board/BookView.h"
#include "game/board/GameMasterSettings.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/QLXGameplayInput.h"

#include "framework/audio/SoundComponents.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/input/Action.h"
#include "platform/input/ButtonControl.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Mouse.h"
#include "platform/input/Touchscreen.h"
#include "platform/math/Bounds.h"
#include "platform/math/Rect.h"
#include "platform/math/Scalar.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Gui.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTexture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace QLX::Runtime
{

using Engine::Core::Format;
using Engine::Core::Log;
using Engine::Math::Quaternion;
using Engine::Math::Vector2;
using Engine::Math::Vector3;

namespace
{

constexpr float kPhysicsRayDistance = 100.0f;
// Seconds allowed between taps when the input system gives no finite delay.
constexpr float kDefaultTapWindow = 0.35f;
// A strip or zone must be larger than this to count, so a size of 0 turns it off.
constexpr float kSmallestFloat = std::numeric_limits<float>::denorm_min();

// Equal within a millionth of the larger magnitude (or a few of the smallest floats near zero).
bool Near(float a, float b)
{
    // Against zero the relative part cannot hold for an ordinary value, so Near(x, 0) is almost an
    // exact test: 1e-10 gives a limit of 1e-16 and is not near zero.
    const float scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) < std::max(1e-6f * scale, 8.0f * kSmallestFloat);
}

std::string Bool(bool value)
{
    return value ? "True" : "False";
}

std::string PointText(const Vector2& point)
{
    return Format("({0:F2}, {1:F2})", point.x, point.y);
}

// Press times and hold checks must both read this clock, or their difference means nothing.
double Now()
{
    return Engine::World::Time::UnscaledGameTimeExact();
}

} // namespace

// One subscribed action with the tokens that remove its handlers again. The action is not owned:
// UnsubscribeInput compares the pointer with the live actions before it follows it.
struct BoardInteractionController::ActionHook
{
    Engine::Input::Action* action = nullptr;
    Engine::Core::Subscription performed;
    Engine::Core::Subscription canceled;
};

BoardInteractionController::BookDragContext::BookDragContext(int32_t slotIndex, Engine::World::Transform* anchor,
                                                             BookView* view)
    : SlotIndex(slotIndex), Anchor(anchor), View(view)
{
}

BoardInteractionController::BoardInteractionController() = default;

// Repeats two steps of OnDisable. Both empty their lists, so a second run finds nothing to do.
BoardInteractionController::~BoardInteractionController()
{
    UnsubscribeInput();
    UnregisterDebugCommands();
}

const Engine::Core::FieldList& BoardInteractionController::Fields()
{
    using C = BoardInteractionController;
    using Engine::Core::FieldFlags;
    // Built once, on the first call, and shared by later calls. The strings are what readers look
    // fields up by, so renaming a member must leave its string alone.
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<C>()
            .Add("targetCamera", &C::targetCamera, FieldFlags::Authored | FieldFlags::Named)
            .Add("boardController", &C::boardController)
            .Add("loader", &C::loader)
            .Add("boardView", &C::boardView, FieldFlags::Authored | FieldFlags::Named)
            .Add("timer", &C::timer)
            .Add("gameplayInput", &C::gameplayInput)
            .Add("gameMasterSettings", &C::gameMasterSettings)
            .Add("debugDragFlow", &C::debugDragFlow)
            .Add("debugSwapIssues", &C::debugSwapIssues)
            .Add("debugScrollZones", &C::debugScrollZones)
            .Add("debugTimeStopScroll", &C::debugTimeStopScroll)
            .Add("dragDepthOffset", &C::dragDepthOffset)
            .Add("useHintDoubleTapUnlock", &C::useHintDoubleTapUnlock)
            .Add("lockedBookTapCount", &C::lockedBookTapCount)
            .Add("lockedBookTapWindowOverride", &C::lockedBookTapWindowOverride)
            .Add("lockedBookCoinCost", &C::lockedBookCoinCost)
            .Add("lockedBookUnlockFxPrefab", &C::lockedBookUnlockFxPrefab)
            .Add("lockedBookUnlockFxParent", &C::lockedBookUnlockFxParent)
            .Add("lockedBookUnlockExtraFxPrefab", &C::lockedBookUnlockExtraFxPrefab)
            .Add("lockedBookUnlockExtraFxParent", &C::lockedBookUnlockExtraFxParent)
            .Add("lockedBookCoinPrefab", &C::lockedBookCoinPrefab)
            .Add("lockedBookCoinParent", &C::lockedBookCoinParent)
            .Add("lockedBookCoinSource", &C::lockedBookCoinSource)
            .Add("lockedBookCoinJumpHeight", &C::lockedBookCoinJumpHeight)
            .Add("lockedBookCoinJumpDuration", &C::lockedBookCoinJumpDuration)
            .Add("lockedBookCoinTravelDuration", &C::lockedBookCoinTravelDuration)
            .Add("lockedBookCoinRotateDuration", &C::lockedBookCoinRotateDuration)
            .Add("lockedBookCoinRotation", &C::lockedBookCoinRotation)
            .Add("lockedBookCoinWorldDepth", &C::lockedBookCoinWorldDepth)
            .Add("lockedBookCoinDepthOffset", &C::lockedBookCoinDepthOffset)
            .Add("lockedBookCoinUseUnscaledTime", &C::lockedBookCoinUseUnscaledTime)
            .Add("lockedBookChainShakeDuration", &C::lockedBookChainShakeDuration)
            .Add("lockedBookChainShakePositionStrength", &C::lockedBookChainShakePositionStrength)
            .Add("lockedBookChainShakeRotationStrength", &C::lockedBookChainShakeRotationStrength)
            .Add("lockedBookChainShakeVibrato", &C::lockedBookChainShakeVibrato)
            .Add("lockedBookChainShakeRandomness", &C::lockedBookChainShakeRandomness)
            .Add("lockedBookChainShakeFadeOut", &C::lockedBookChainShakeFadeOut)
            .Add("chain", &C::chain)
            .Add("coin", &C::coin)
            .Add("chainBroken", &C::chainBroken)
            // The environment preview reads the scroll range and recomputes it by these names; the range is run-time
            // state, never authored or copied with the object.
            .Add("_scrollEnabled", &C::_scrollEnabled, FieldFlags::Named)
            .Add("_minCameraY", &C::_minCameraY, FieldFlags::Named)
            .Add("_maxCameraY", &C::_maxCameraY, FieldFlags::Named)
            .Method("RecalculateScrollBounds", &C::RecalculateScrollBounds);
    return list;
}

// Wiring ------------------------------------------------------------------------------------------------------------

void BoardInteractionController::OnCreate()
{
    // Fills in only what was not set. The order matters: loader and view are looked up through the
    // controller, and the settings through the view, so each has to be resolved before the ones
    // that depend on it.
    if (!targetCamera)
        targetCamera = Engine::Render::Camera::Main();
    if (!boardController)
        boardController = GetInParent<BoardController>(Engine::World::Inactive::Include);
    if (!loader && boardController)
        loader = boardController->GetComponent<LevelRuntimeLoader>();
    if (!boardView && boardController)
        boardView = boardController->GetInChildren<BoardView>(Engine::World::Inactive::Include);
    if (!timer)
        timer = Engine::World::FindFirst<HUDTimer>(Engine::World::Inactive::Include);
    if (!gameplayInput)
        gameplayInput = QLXGameplayInput::Instance();
    if (!gameMasterSettings && boardView)
        gameMasterSettings = boardView->gameMasterSettings;
}

// Subscribes first and then applies a level that is already configured, since its event may have
// been raised before this object listened. The countdown may still be missing at this point;
// OnUpdate goes on looking for it.
void BoardInteractionController::OnEnable()
{
    SubscribeBoard();
    if (auto* current = loader.Get(); current != nullptr && current->CurrentConfig())
        HandleLevelConfigured();
    EnsureTimerSubscription();
    SubscribeInput();
    RegisterDebugCommands();
}

void BoardInteractionController::OnStart()
{
    // Objects of one scene are created in no fixed order: the gameplay input may have come after this one.
    if (_useLegacyPolling && IsActiveAndEnabled())
        SubscribeInput();
}

// Removes the subscriptions and then ends whatever the pointer was doing, so that nothing
// half-done is carried into the next enable. A book in the hand goes back to its slot through
// CancelDrag. The permanent lock and the held input locks stay as they are.
void BoardInteractionController::OnDisable()
{
    UnsubscribeBoard();
    UnsubscribeTimer();
    UnsubscribeInput();
    UnregisterDebugCommands();
    CancelDrag();
    _isCompletingDrag = false;
    _pendingPermanentInputLockAfterDrag = false;
    _hasPendingDrag = false;
    _pointerDown = false;
    _isFreePanning = false;
    SetHover(nullptr);
}

// Connects a controller, loader and view made at run time. All three are needed; with one missing
// nothing changes. On a live component the old handlers are removed before SubscribeBoard
// overwrites the record of where they were added. On an inactive one the references are only
// stored, and OnEnable does the rest.
void BoardInteractionController::BindRuntime(BoardController* controller, LevelRuntimeLoader* runtimeLoader,
                                             BoardView* view)
{
    if (controller == nullptr || runtimeLoader == nullptr || view == nullptr)
        return;
    const bool live = IsActiveAndEnabled();
    if (live)
        UnsubscribeBoard();
    boardController = controller;
    loader = runtimeLoader;
    boardView = view;
    if (!targetCamera)
        targetCamera = Engine::Render::Camera::Main();
    if (!gameMasterSettings)
        gameMasterSettings = view->gameMasterSettings;
    if (live)
    {
        SubscribeBoard();
        if (runtimeLoader->CurrentConfig())
            HandleLevelConfigured();
    }
}

// Remembers the exact objects it subscribed to, because boardController and loader can be pointed
// elsewhere before the handlers are removed. Either may be missing; its part is then skipped.
void BoardInteractionController::SubscribeBoard()
{
    if (auto* controller = boardController.Get())
    {
        controller->BoardEvaluated.Add(this, &BoardInteractionController::OnBoardEvaluated);
        controller->BoardReset.Add(this, &BoardInteractionController::OnBoardReset);
        _subscribedController = controller;
    }
    if (auto* current = loader.Get())
    {
        current->LevelConfigured.Add(this, &BoardInteractionController::OnLevelConfigured);
        _subscribedLoader = current;
    }
}

void BoardInteractionController::UnsubscribeBoard()
{
    if (auto* controller = _subscribedController.Get())
    {
        controller->BoardEvaluated.Remove(this, &BoardInteractionController::OnBoardEvaluated);
        controller->BoardReset.Remove(this, &BoardInteractionController::OnBoardReset);
    }
    if (auto* current = _subscribedLoader.Get())
        current->LevelConfigured.Remove(this, &BoardInteractionController::OnLevelConfigured);
    _subscribedController = nullptr;
    _subscribedLoader = nullptr;
}

// Can be called repeatedly: it returns at once while the subscribed countdown is alive. If that
// countdown has been destroyed, the flag alone is not enough and a new one is looked up and
// subscribed to.
void BoardInteractionController::EnsureTimerSubscription()
{
    if (_timerSubscribed && _subscribedTimer)
        return;
    if (!timer)
        timer = Engine::World::FindFirst<HUDTimer>(Engine::World::Inactive::Include);
    if (auto* current = timer.Get())
    {
        current->TimerExpired.Add(this, &BoardInteractionController::OnTimerExpired);
        _subscribedTimer = current;
        _timerSubscribed = true;
    }
}

void BoardInteractionController::UnsubscribeTimer()
{
    if (auto* current = _subscribedTimer.Get())
        current->TimerExpired.Remove(this, &BoardInteractionController::OnTimerExpired);
    _subscribedTimer = nullptr;
    _timerSubscribed = false;
}

// Starts by removing the hooks of an earlier call, so no action is handled twice. Without an input
// component it leaves only the polling flag behind, which OnStart uses to try once more.
void BoardInteractionController::SubscribeInput()
{
    UnsubscribeInput();
    QLXGameplayInput* input = gameplayInput.Get();
    if (input == nullptr)
        input = QLXGameplayInput::Instance();
    if (input == nullptr)
    {
        _useLegacyPolling = true;
        return;
    }
    gameplayInput = input;
    _pointAction = input->Point();
    _primaryPressAction = input->PrimaryPress();
    _primaryReleaseAction = input->PrimaryRelease();
    _dragDeltaAction = input->DragDelta();
    _holdAction = input->Hold();
    _secondaryTapAction = input->SecondaryTap();
    _hintAction = input->Hint();
    _undoAction = input->Undo();
    _smartSwapToggleAction = input->SmartSwapToggle();
    // Picking needs both a position and a press. If one is missing, the update polls mouse and
    // touch instead, while the actions that do exist are still hooked below.
    _useLegacyPolling = _pointAction == nullptr || _primaryPressAction == nullptr;

    using Handler = void (BoardInteractionController::*)(const Engine::Input::CallbackContext&);
    // Adds one handler and keeps its tokens; an action that does not exist is skipped. The pointer
    // position is the one action whose Canceled event is handled too.
    auto hook = [this](Engine::Input::Action* action, Handler handler, bool alsoCanceled)
    {
        if (action == nullptr)
            return;
        auto entry = std::make_unique<ActionHook>();
        entry->action = action;
        auto call = [this, handler](const Engine::Input::CallbackContext& context) { (this->*handler)(context); };
        entry->performed = action->Performed.Add(call);
        if (alsoCanceled)
            entry->canceled = action->Canceled.Add(call);
        _actionHooks.push_back(std::move(entry));
    };
    hook(_pointAction, &BoardInteractionController::OnPointPerformed, true);
    hook(_primaryPressAction, &BoardInteractionController::OnPrimaryPressPerformed, false);
    hook(_primaryReleaseAction, &BoardInteractionController::OnPrimaryReleasePerformed, false);
    hook(_hintAction, &BoardInteractionController::OnHintPerformed, false);
    hook(_undoAction, &BoardInteractionController::OnUndoPerformed, false);
    hook(_smartSwapToggleAction, &BoardInteractionController::OnSmartSwapTogglePerformed, false);
    // Secondary taps, holds and drag deltas are listened to and change nothing.
    auto ignore = [](const Engine::Input::CallbackContext&) {};
    for (auto* action : {_secondaryTapAction, _holdAction, _dragDeltaAction})
    {
        if (action == nullptr)
            continue;
        auto entry = std::make_unique<ActionHook>();
        entry->action = action;
        entry->performed = action->Performed.Add(ignore);
        _actionHooks.push_back(std::move(entry));
    }
}

void BoardInteractionController::UnsubscribeInput()
{
    // The input component may be gone already; its actions live as long as their asset, which the hooks cannot
    // tell, so only hooks on actions still resolvable from a live input component are removed.
    QLXGameplayInput* input = gameplayInput.Get();
    for (auto& entry : _actionHooks)
    {
        bool live = false;
        if (input != nullptr)
        {
            for (auto* action :
                 {input->Point(), input->PrimaryPress(), input->PrimaryRelease(), input->DragDelta(), input->Hold(),
                  input->SecondaryTap(), input->Hint(), input->Undo(), input->SmartSwapToggle()})
            {
                live = live || action == entry->action;
            }
        }
        if (!live)
            continue;
        entry->action->Performed.Remove(entry->performed);
        entry->action->Canceled.Remove(entry->canceled);
    }
    // Hooks that could not be removed are forgotten as well. With the cached actions cleared,
    // ReadPointer falls back to the last stored position.
    _actionHooks.clear();
    _pointAction = _primaryPressAction = _primaryReleaseAction = _dragDeltaAction = _holdAction = nullptr;
    _secondaryTapAction = _hintAction = _undoAction = _smartSwapToggleAction = nullptr;
}

// Each command reaches the component through a Ref and does nothing once it is gone. Earlier
// registrations are removed first, so enabling again does not leave two of each command.
void BoardInteractionController::RegisterDebugCommands()
{
    UnregisterDebugCommands();
    Engine::World::Ref<BoardInteractionController> self(this);
    _debugCommands.push_back(Engine::Core::DebugCommands::Register(SimulateChainTapCommand,
                                                                   [self]
                                                                   {
                                                                       if (auto* c = self.Get())
                                                                           c->SimulateChainTap();
                                                                   }));
    _debugCommands.push_back(Engine::Core::DebugCommands::Register(SimulateChainDoubleTapCommand,
                                                                   [self]
                                                                   {
                                                                       if (auto* c = self.Get())
                                                                           c->SimulateChainDoubleTap();
                                                                   }));
}

void BoardInteractionController::UnregisterDebugCommands()
{
    for (auto id : _debugCommands)
        Engine::Core::DebugCommands::Unregister(id);
    _debugCommands.clear();
}

// Resolved on each call and not cached, so when the assigned camera is destroyed the main camera
// takes over.
Engine::Render::Camera* BoardInteractionController::ResolveCamera() const
{
    if (auto* camera = targetCamera.Get())
        return camera;
    return Engine::Render::Camera::Main();
}

Vector2 BoardInteractionController::ReadPointer() const
{
    if (_pointAction != nullptr)
        return _pointAction->ReadValue<Vector2>();
    return _lastPointerPosition;
}

// Per frame ---------------------------------------------------------------------------------------------------------

void BoardInteractionController::OnUpdate()
{
    // A scene without a countdown is searched twice a second, not every frame: a search walks the whole scene.
    if ((!_timerSubscribed || !_subscribedTimer) && --_timerSearchFrames <= 0)
    {
        // Counted in frames: at 60 frames a second, 30 of them are half a second.
        _timerSearchFrames = 30;
        EnsureTimerSubscription();
    }
    // Done before scrolling, so that AutoScroll below already works with the new range.
    if (_scrollRefreshNextFrame)
    {
        _scrollRefreshNextFrame = false;
        RecalculateScrollBounds();
    }
    // Polling knows presses only: each one acts as a tap at once, with no drag, no hover that
    // follows the pointer and no scrolling.
    if (_useLegacyPolling)
    {
        PollLegacy();
    }
    else
    {
        // A finger held still may send no move event, so the hold time has to be checked here as
        // well as in OnPointPerformed.
        if (_pointerDown && !_dragActive && _hasPendingDrag && Now() - _pressTime >= DragSettings.HoldTime)
            TryPromote(_lastPointerPosition);
        if (!_dragActive && !_isFreePanning)
            UpdateHover(_lastPointerPosition);
        AutoScroll();
    }
}

// Input callbacks ---------------------------------------------------------------------------------------------------

void BoardInteractionController::OnPrimaryPressPerformed(const Engine::Input::CallbackContext&)
{
    // A press has three possible uses: a pan in the side strips, a candidate for drag or tap
    // elsewhere, and, when play is blocked by a time stop alone, a pan from any point of the
    // screen.
    if (ShouldProcessInput())
    {
        _pointerDown = true;
        const Vector2 pointer = ReadPointer();
        _lastPointerPosition = pointer;
        // The strips are tested before the books, so on a board that scrolls a press at the side
        // pans even when a book lies under it.
        if (_scrollEnabled && IsInLateralStrip(pointer, _freeScrollStripWidth))
        {
            _isFreePanning = true;
            // The press height becomes the reference for the first pan step, so the camera does
            // not jump when the pan starts.
            _lastPanPointerY = pointer.y;
            _freeScrollVelocity = 0.0f;
            _hasPendingDrag = false;
            LogScroll("PrimaryPress start free-pan pointer=" + PointText(pointer));
            return;
        }
        CacheCandidate(pointer);
        return;
    }
    std::string gate;
    if (TryGetTimeStopFreePanGate(gate))
    {
        _pointerDown = true;
        const Vector2 pointer = ReadPointer();
        _lastPointerPosition = pointer;
        _isFreePanning = true;
        _lastPanPointerY = pointer.y;
        _freeScrollVelocity = 0.0f;
        LogScroll("PrimaryPress start full-width free-pan pointer=" + PointText(pointer));
        return;
    }
    LogScroll("PrimaryPress blocked gate=" + gate);
}

void BoardInteractionController::OnPointPerformed(const Engine::Input::CallbackContext& context)
{
    // Stored before the gates, because hold detection, scrolling and the drop target read the
    // position from this field, even when the event itself does nothing more.
    const Vector2 pointer = context.ReadValue<Vector2>();
    _lastPointerPosition = pointer;
    if (ShouldProcessInput())
    {
        // The camera is moved once per frame in AutoScroll; during a pan this event just supplies
        // the position.
        if (_isFreePanning && _pointerDown)
            return;
        // One move can start the drag and carry it on: TryPromote may set _dragActive, which is
        // tested again right after.
        if (_pointerDown && !_dragActive)
            TryPromote(pointer);
        if (_dragActive)
            UpdateDrag(pointer);
        else
            UpdateHover(pointer);
        return;
    }
    // A pan during a time stop goes on under its lock. When play is blocked for another reason,
    // the pan and the candidate are dropped here, so they cannot resume once input opens again.
    std::string gate;
    if (TryGetTimeStopFreePanGate(gate))
        return;
    if (debugTimeStopScroll && (_pointerDown || _isFreePanning || _hasPendingDrag))
        LogScroll("Point blocked gate=" + gate + " pointer=" + PointText(pointer));
    _pointerDown = false;
    _isFreePanning = false;
    _hasPendingDrag = false;
    _freeScrollVelocity = 0.0f;
}

void BoardInteractionController::OnPrimaryReleasePerformed(const Engine::Input::CallbackContext&)
{
    const bool process = ShouldProcessInput();
    std::string gate = "not_evaluated";
    // With neither play nor a permitted pan, the release just clears the pointer state, so the
    // blocked press leaves nothing behind.
    if (!process && !TryGetTimeStopFreePanGate(gate))
    {
        _pointerDown = false;
        _isFreePanning = false;
        _hasPendingDrag = false;
        _freeScrollVelocity = 0.0f;
        LogScroll("PrimaryRelease blocked gate=" + gate);
        return;
    }
    _pointerDown = false;
    _isFreePanning = false;
    const Vector2 pointer = ReadPointer();
    _lastPointerPosition = pointer;
    LogScroll("PrimaryRelease pointer=" + PointText(pointer) + " processInput=" + Bool(process));
    if (!process)
    {
        _hasPendingDrag = false;
        return;
    }
    // A drag ends in a drop. A candidate that is still pending was neither held nor moved far
    // enough, which makes the press a tap.
    if (_dragActive)
    {
        CompleteDrag(pointer);
    }
    else if (_hasPendingDrag)
    {
        // The view may have been destroyed between press and release, hence the check.
        BookView* book = _pendingDrag.View.Get();
        if (book != nullptr)
        {
            BoardController* controller = boardController.Get();
            const int32_t slot = book->SlotIndex();
            Log::Info(Format("[LOCKDBG] TapCandidate view={0} bookId={1} ", book->Object().Name(), book->BookId()) +
                          Format("slot={0} locked={1} slotBlocked={2}", slot,
                                 Bool(controller != nullptr && controller->IsBookLocked(book->BookId())),
                                 Bool(controller != nullptr && controller->IsSlotBlocked(slot))),
                      this);
            HandleTapSelection(book);
        }
    }
    _hasPendingDrag = false;
    UpdateHover(pointer);
}

void BoardInteractionController::OnHintPerformed(const Engine::Input::CallbackContext&)
{
    // Spends no hint: this action unlocks the chained book under the pointer.
    if (boardController && ShouldProcessInput())
        HintUnlockAtPointer();
}

void BoardInteractionController::OnUndoPerformed(const Engine::Input::CallbackContext&)
{
    if (auto* controller = boardController.Get(); controller != nullptr && ShouldProcessInput())
    {
        // The result is not needed here, since the controller reports the changed board through
        // its events.
        BoardValidationResult result;
        controller->TryUndo(result);
    }
}

void BoardInteractionController::OnSmartSwapTogglePerformed(const Engine::Input::CallbackContext&)
{
    if (auto* controller = boardController.Get(); controller != nullptr && ShouldProcessInput())
        controller->SetSmartSwapEnabled(!controller->SmartSwapEnabled());
}

// Board and countdown events ---------------------------------------------------------------------------------------

void BoardInteractionController::OnBoardEvaluated(const BoardValidationResult& result)
{
    // This can run inside the swap of a drop. SetPermanentInputLock then only notes the lock, and
    // CompleteDrag applies it once the drop is finished.
    if (!result.IsSolved())
        return;
    if (debugDragFlow)
        Log::Info("[BoardInteraction] Board solved, input locked. dragActive=" + Bool(_dragActive), this);
    SetPermanentInputLock(true);
    ClearSelection();
}

void BoardInteractionController::OnTimerExpired()
{
    // Play stays closed until the permanent lock is lifted, as HandleLevelConfigured does for the
    // next level.
    SetPermanentInputLock(true);
    CancelDrag();
    ClearSelection();
}

void BoardInteractionController::OnBoardReset()
{
    ResetLockedTapStreak();
}

void BoardInteractionController::OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>&)
{
    HandleLevelConfigured();
}

// A level starts with no locks at all. Holders from the level before may still release their ids:
// the counter is not reset, so an old id matches no new lock and ReleaseInputLock ignores it. A
// pan in progress is ended by RecalculateScrollBounds.
void BoardInteractionController::HandleLevelConfigured()
{
    _permanentInputLock = false;
    _isCompletingDrag = false;
    _pendingPermanentInputLockAfterDrag = false;
    _inputLocks.clear();
    _pointerDown = false;
    _hasPendingDrag = false;
    ResetLockedTapStreak();
    ClearSelection();
    SetHover(nullptr);
    RecalculateScrollBounds();
    // Once more on the next frame, after the view and the camera framing have placed the new level.
    _scrollRefreshNextFrame = true;
}

// Pointer state machine ---------------------------------------------------------------------------------------------

bool BoardInteractionController::IsPointerOverUi(const Vector2& pointer) const
{
    // The board's actions run before the interface's events, so a press on a HUD button would otherwise also
    // pick up the book behind it.
    Engine::UI::UiEventSystem* events = Engine::UI::UiEventSystem::Current();
    // Without an event system for the interface, no point counts as covered.
    return events != nullptr && !events->RaycastAll(pointer, true).empty();
}

// Remembers the book under a press together with its slot and anchor; nothing moves yet. The old
// candidate is dropped first, so each early return leaves none. Position and time are stored in
// any case, because TryPromote and BeginDrag measure from them.
void BoardInteractionController::CacheCandidate(const Vector2& pointer)
{
    _pressPosition = pointer;
    _pressTime = Now();
    _hasPendingDrag = false;
    _pendingDrag = BookDragContext();
    BoardView* view = boardView.Get();
    Engine::Render::Camera* camera = ResolveCamera();
    if (view == nullptr || camera == nullptr || IsPointerOverUi(pointer))
        return;
    BookView* book = nullptr;
    int32_t slot = -1;
    Engine::World::Transform* anchor = nullptr;
    if (!view->TryRaycast(pointer, camera, book, slot) || !view->TryGetAnchor(slot, anchor))
        return;
    // A locked book does not become a candidate, so it cannot be dragged.
    if (auto* controller = boardController.Get(); controller != nullptr && controller->IsBookLocked(book->BookId()))
        return;
    _pendingDrag = BookDragContext(slot, anchor, book);
    _hasPendingDrag = true;
}

// Turns the candidate into a drag as soon as one of the two limits is reached; a value equal to
// the limit is enough. With a threshold of 12, a move of (9, 12) is 15 long and starts the drag
// without waiting for the hold time.
void BoardInteractionController::TryPromote(const Vector2& pointer)
{
    if (!_hasPendingDrag || _dragActive)
        return;
    const bool held = Now() - _pressTime >= DragSettings.HoldTime;
    const bool moved = Vector2::Distance(pointer, _pressPosition) >= DragSettings.Threshold;
    if (!held && !moved)
        return;
    // Copied and cleared before anything else, so a candidate whose view or anchor has gone is
    // used up and not tried again on every frame.
    const BookDragContext candidate = _pendingDrag;
    _hasPendingDrag = false;
    _lastPointerPosition = pointer;
    if (!candidate.View || !candidate.Anchor)
        return;
    BeginDrag(candidate, pointer);
}

// Both references in the context must be alive, since they are followed here without a check;
// TryPromote tests them. _activeDrag and the drag plane have to be set before TryGetPointerPose is
// called, because it reads both.
void BoardInteractionController::BeginDrag(const BookDragContext& context, const Vector2& pointer)
{
    ResetLockedTapStreak();
    _dragActive = true;
    _activeDrag = context;
    Engine::World::Transform& anchor = *context.Anchor.Get();
    BookView& book = *context.View.Get();

    // The book is dragged in a plane through the slot's anchor. Its normal is turned toward the
    // camera, whichever way the anchor faces.
    Vector3 normal = anchor.Forward();
    if (Engine::Render::Camera* camera = ResolveCamera())
    {
        if (Vector3::Dot(normal, camera->Transform().Forward()) > 0.0f)
            normal = -normal;
    }
    // A normal too short to be scaled becomes zero. Each ray then counts as parallel to the plane,
    // and the book stays at its anchor.
    const float length = normal.Magnitude();
    normal = length > 1e-5f ? normal / length : Vector3::Zero();
    _dragPlaneNormal = normal;
    // The plane holds the points where normal · point + distance is 0. An anchor at (0, 0, 5) with
    // the normal (0, 0, -1) gives a distance of 5, and a point with z = 5 gives -5 + 5 = 0.
    _dragPlaneDistance = -Vector3::Dot(normal, anchor.Position());

    _dragTargetSlot = -1;
    book.SetDragging(true);
    _hasPendingDrag = false;

    // The book keeps the point the finger pressed on, not the point where the drag was recognised: after a slow
    // frame the first move can arrive far from the press, and measuring from there would leave the book behind
    // the finger by that distance and drop it short of where it is released.
    Vector3 posePosition;
    Quaternion poseRotation;
    if (!TryGetPointerPose(_pressPosition, posePosition, poseRotation))
        posePosition = anchor.Position();
    // The offsets keep the book's place relative to the pointer and its turn relative to the
    // anchor, so it does not snap to either when it is picked up.
    _dragPositionOffset = book.Transform().Position() - posePosition;
    _dragRotationOffset = Quaternion::Inverse(anchor.Rotation()) * book.Transform().Rotation();

    SetHover(nullptr);
    if (auto* view = boardView.Get())
        view->ClearHighlight();
    // Brings the book under the finger as it is now (and takes the target there).
    UpdateDrag(pointer);
}

// Meets the pointer's ray with the drag plane; the rotation is the anchor's own. Without a camera,
// with a ray along the plane or with a hit behind the camera it returns false and leaves the
// anchor's position in the output. Without an anchor the outputs are not written.
bool BoardInteractionController::TryGetPointerPose(const Vector2& pointer, Vector3& position,
                                                   Quaternion& rotation) const
{
    Engine::World::Transform* anchor = _activeDrag.Anchor.Get();
    if (anchor == nullptr)
        return false;
    position = anchor->Position();
    rotation = anchor->Rotation();
    Engine::Render::Camera* camera = ResolveCamera();
    if (camera == nullptr)
        return false;
    const Engine::Math::Ray ray = camera->ScreenRay(pointer);
    const float denominator = Vector3::Dot(_dragPlaneNormal, ray.Direction());
    if (Near(denominator, 0.0f))
        return false;
    // Solves normal · (origin + t * direction) + distance = 0 for t. With the normal (0, 0, -1), a
    // distance of 5 and a ray from (0, 0, -10) along +z this is (-10 - 5) / -1 = 15, which puts
    // the hit at z = 5.
    const float t = (-Vector3::Dot(_dragPlaneNormal, ray.Origin()) - _dragPlaneDistance) / denominator;
    // Written as a negated test, so that NaN is refused too.
    if (!(t > 0.0f))
        return false;
    position = ray.Origin() + ray.Direction() * t;
    return true;
}

void BoardInteractionController::UpdateDrag(const Vector2& pointer)
{
    BookView* book = _activeDrag.View.Get();
    Engine::World::Transform* anchor = _activeDrag.Anchor.Get();
    if (!_dragActive || book == nullptr || anchor == nullptr)
        return;
    Vector3 posePosition;
    Quaternion poseRotation;
    // The return value needs no check: the anchor was tested above, so after a failure the outputs
    // hold the anchor's pose and the book is placed relative to that.
    TryGetPointerPose(pointer, posePosition, poseRotation);
    // Fallbacks for a view without settings. Where there are settings, both values come from them
    // and this component's own dragDepthOffset is not used.
    float lift = 0.04f;
    float depth = dragDepthOffset;
    if (BoardView* view = boardView.Get())
    {
        if (const GameMasterSettings* settings = view->GetGameMasterSettings())
        {
            lift = settings->dragLiftHeight;
            depth = settings->dragDepthOffset;
        }
    }
    // Lift and depth follow the anchor's axes and not the world's, so they also fit a tilted
    // shelf.
    const Vector3 position = posePosition + anchor->Up() * lift + anchor->Forward() * depth + _dragPositionOffset;
    book->SetWorldPose(position, poseRotation * _dragRotationOffset);
    // Comes after the move, because the target is worked out from the book's bounds at its new
    // place. The hover in turn depends on the target.
    UpdateDropTarget();
    UpdateDragHover();
}

// Prefers the slot that the dragged book's bounds resolve to with a score above 0. If that gives
// nothing, or the slot the book came from, the slot under the finger is tried. The origin is not
// accepted as a target, and -1 stands for none. The finger is read from _lastPointerPosition, so
// callers must store it first.
void BoardInteractionController::UpdateDropTarget()
{
    BoardView* view = boardView.Get();
    BookView* book = _activeDrag.View.Get();
    if (!_dragActive || view == nullptr || book == nullptr)
    {
        _dragTargetSlot = -1;
        if (view != nullptr)
            view->ClearHighlight();
        return;
    }
    const int32_t origin = _activeDrag.SlotIndex;
    int32_t accepted = -1;
    int32_t slot = -1;
    float score = 0.0f;
    if (view->TryResolveSlotFromBounds(book->GetColliderBounds(), book, slot, score) && slot != origin && score > 0.0f)
    {
        accepted = slot;
    }
    else
    {
        BookView* under = nullptr;
        int32_t underSlot = -1;
        if (view->TryRaycast(_lastPointerPosition, ResolveCamera(), under, underSlot) && underSlot != origin)
            accepted = underSlot;
    }
    _dragTargetSlot = accepted;
    if (accepted >= 0)
        view->SetHighlight(accepted);
    else
        view->ClearHighlight();
}

// Hovers the book in the target slot, which shows the player what would change places. Without a
// target the hover is taken off.
void BoardInteractionController::UpdateDragHover()
{
    BookView* hovered = nullptr;
    if (_dragActive && _dragTargetSlot >= 0)
    {
        if (BoardView* view = boardView.Get())
        {
            hovered = view->GetOccupant(_dragTargetSlot);
            if (hovered == _activeDrag.View.Get())
                hovered = nullptr;
        }
    }
    SetHover(hovered);
}

void BoardInteractionController::CompleteDrag(const Vector2& pointer)
{
    // Set before the swap, because a swap that solves the board raises BoardEvaluated while the
    // drag is still active. Locking at that moment would run CancelDrag and put the book back on
    // its old slot.
    _isCompletingDrag = true;
    try
    {
        BoardView* view = boardView.Get();
        BoardController* controller = boardController.Get();
        BookView* book = _activeDrag.View.Get();
        const int32_t origin = _activeDrag.SlotIndex;
        int32_t target = _dragTargetSlot;
        // The last update kept no target, so the release point is tried once more. It may turn out
        // to be the origin, which the test below leaves unswapped.
        if (target < 0 && view != nullptr)
        {
            BookView* under = nullptr;
            int32_t underSlot = -1;
            if (view->TryRaycast(pointer, ResolveCamera(), under, underSlot))
                target = underSlot;
        }
        bool attempted = false;
        bool rejected = false;
        bool swapped = false;
        auto reason = BoardController::SwapFailureReason::None;
        if (target >= 0 && target != origin && controller != nullptr)
        {
            attempted = true;
            // A smart-swap refusal does not reach the controller. The reason then stays None, and
            // SwapFailed is not raised.
            rejected = ShouldRejectSmartSwap(origin, target);
            if (!rejected)
            {
                BoardValidationResult result;
                swapped = controller->TrySwapWithReason(origin, target, result, reason);
            }
        }
        // A drop that changed nothing returns the view to its slot. After a swap the pose is not
        // touched here.
        if (!swapped && view != nullptr && book != nullptr)
            view->ApplyAnchorTransform(book, origin);
        const std::string name = book != nullptr ? book->Object().Name() : std::string("<null>");
        if (debugDragFlow)
        {
            Log::Info(Format("[BoardInteraction] CompleteDrag view={0} from={1} target={2} swapped={3} rejected={4}",
                             name, origin, target, Bool(swapped), Bool(rejected)),
                      this);
        }
        if (debugSwapIssues && !swapped)
        {
            Log::Info(Format("[SwapDebug] Drop no-swap view={0} from={1} target={2} attempted={3} rejected={4} "
                             "reason={5} inputLocked={6}",
                             name, origin, target, Bool(attempted), Bool(rejected),
                             std::string(SwapFailureReasonName(reason)), Bool(IsInputLocked())),
                      this);
        }
        if (attempted && !rejected && !swapped)
            SwapFailed.Raise(reason);
        if (book != nullptr)
        {
            book->SetDragging(false);
            book->PlayDropEffects();
        }
        // The drag must be over before UpdateHover below. While it is active, hovering follows the
        // drop target and SetHover refuses the book that was dragged.
        _dragActive = false;
        _dragTargetSlot = -1;
        _activeDrag = BookDragContext();
        ClearSelection();
        _hasPendingDrag = false;
        SetHover(nullptr);
        ResetLockedTapStreak();
        UpdateHover(pointer);
        if (view != nullptr)
            view->ClearHighlight();
    }
    catch (...)
    {
        // An exception from the swap or from a handler must not leave the flag set, or later
        // permanent locks would only be noted and not applied.
        _isCompletingDrag = false;
        FinishDropLock();
        throw;
    }
    _isCompletingDrag = false;
    FinishDropLock();
}

// Ends a drag without a swap and puts the book back on the slot it came from. Without an active
// drag it does nothing, so callers need not check first.
void BoardInteractionController::CancelDrag()
{
    if (!_dragActive)
        return;
    BookView* book = _activeDrag.View.Get();
    BoardView* view = boardView.Get();
    if (book != nullptr && view != nullptr)
        view->ApplyAnchorTransform(book, _activeDrag.SlotIndex);
    if (book != nullptr)
        book->SetDragging(false);
    _dragActive = false;
    _dragTargetSlot = -1;
    _activeDrag = BookDragContext();
    _hasPendingDrag = false;
    SetHover(nullptr);
    ResetLockedTapStreak();
    if (view != nullptr)
        view->ClearHighlight();
}

// The first tap selects a book, a second one on the same book clears the selection, and a tap on
// another book tries to swap the two. When the controller refuses, the newly tapped book becomes
// the selection; when smart swap refuses, the old selection stays.
void BoardInteractionController::HandleTapSelection(BookView* book)
{
    if (book == nullptr)
        return;
    // Comes first, because a tap on a locked book counts toward its unlock and must neither select
    // nor swap. With useHintDoubleTapUnlock set, the tap on a locked book ends at the next test
    // instead.
    if (!useHintDoubleTapUnlock && TryHandleLockedTap(book))
        return;
    BoardController* controller = boardController.Get();
    if (controller != nullptr && controller->IsBookLocked(book->BookId()))
        return;
    ResetLockedTapStreak();
    BookView* selected = _selected.Get();
    if (selected == nullptr)
    {
        Select(book);
        return;
    }
    // A view without a slot, with an index below 0, cannot take part in a swap, so the selection
    // is dropped as it is for a second tap on the same book.
    if (selected == book || selected->SlotIndex() < 0 || book->SlotIndex() < 0)
    {
        ClearSelection();
        return;
    }
    const int32_t a = selected->SlotIndex();
    const int32_t b = book->SlotIndex();
    if (ShouldRejectSmartSwap(a, b) || controller == nullptr)
        return;
    BoardValidationResult result;
    auto reason = BoardController::SwapFailureReason::None;
    if (controller->TrySwapWithReason(a, b, result, reason))
    {
        ClearSelection();
        return;
    }
    SwapFailed.Raise(reason);
    Select(book);
}

// Keeps at most one book selected. A book is not shown as selected and hovered at once, so its
// hover is taken off before the selected look is set.
void BoardInteractionController::Select(BookView* book)
{
    if (BookView* old = _selected.Get(); old != nullptr && old != book)
        old->SetSelected(false);
    _selected = book;
    if (book == nullptr)
        return;
    if (_hoveredView.Get() == book)
    {
        book->SetHovered(false);
        _hoveredView = nullptr;
    }
    book->SetSelected(true);
}

void BoardInteractionController::ClearSelection()
{
    if (BookView* old = _selected.Get())
        old->SetSelected(false);
    _selected = nullptr;
}

void BoardInteractionController::UpdateHover(const Vector2& pointer)
{
    BoardView* view = boardView.Get();
    Engine::Render::Camera* camera = ResolveCamera();
    if (view == nullptr || camera == nullptr)
    {
        SetHover(nullptr);
        return;
    }
    if (_dragActive)
    {
        UpdateDragHover();
        return;
    }
    BookView* found = nullptr;
    int32_t slot = -1;
    view->TryRaycast(pointer, camera, found, slot);
    SetHover(found == _selected.Get() ? nullptr : found);
}

// Applies the hover rule for its callers: the selected book and the dragged one are turned into
// null, which also takes the hover off the book that had it.
void BoardInteractionController::SetHover(BookView* book)
{
    if (book != nullptr && (book == _selected.Get() || (_dragActive && book == _activeDrag.View.Get())))
        book = nullptr;
    BookView* old = _hoveredView.Get();
    // Returns before toggling, so the calls made on every frame do not switch the effect off and
    // on again.
    if (old == book)
        return;
    if (old != nullptr)
        old->SetHovered(false);
    _hoveredView = book;
    if (book != nullptr)
        book->SetHovered(true);
}

// The fallback when the board view is missing or reports no hit: a physics ray of 100 units, whose
// hit collider is followed up to a BookView. Null when the ray meets nothing or the collider
// belongs to no book.
BookView* BoardInteractionController::FindBookByPhysics(const Vector2& pointer) const
{
    Engine::Render::Camera* camera = ResolveCamera();
    if (camera == nullptr)
        return nullptr;
    Engine::Physics::RaycastHit hit;
    if (!Engine::Physics::Physics::Raycast(camera->ScreenRay(pointer), hit, kPhysicsRayDistance))
        return nullptr;
    Engine::Physics::Collider* collider = hit.collider.Get();
    return collider != nullptr ? collider->GetInParent<BookView>() : nullptr;
}

// Stands in for the callbacks while the point or press action is missing. The mouse is asked
// first, and a touch counts only when the mouse was not pressed in the same frame.
void BoardInteractionController::PollLegacy()
{
    if (!ShouldProcessInput())
        return;
    Vector2 pointer;
    bool pressed = false;
    if (auto* mouse = Engine::Input::Mouse::Current(); mouse != nullptr && mouse->LeftButton().WasPressedThisFrame())
    {
        pointer = mouse->Position().ReadValue();
        pressed = true;
    }
    else if (auto* touch = Engine::Input::Touchscreen::Current();
             touch != nullptr && touch->PrimaryTouch().Press().WasPressedThisFrame())
    {
        pointer = touch->PrimaryTouch().Position().ReadValue();
        pressed = true;
    }
    if (!pressed)
        return;
    // Stored even for a press that the interface takes, because ReadPointer returns this position
    // when there is no point action.
    _lastPointerPosition = pointer;
    if (IsPointerOverUi(pointer))
        return;
    BookView* book = nullptr;
    int32_t slot = -1;
    if (BoardView* view = boardView.Get(); view == nullptr || !view->TryRaycast(pointer, ResolveCamera(), book, slot))
        book = FindBookByPhysics(pointer);
    if (book == nullptr)
        return;
    SetHover(book);
    HandleTapSelection(book);
}

// Refuses a swap that would spoil a row which is one book away from its goal. False means no
// objection and is also the answer when smart swap is off or the two layouts cannot be compared;
// the controller still makes its own checks afterwards.
bool BoardInteractionController::ShouldRejectSmartSwap(int32_t a, int32_t b) const
{
    const BoardController* controller = boardController.Get();
    if (controller == nullptr || !controller->SmartSwapEnabled() || controller->Grid() == nullptr)
        return false;
    const BoardGrid& grid = *controller->Grid();
    if (!grid.WorkingState() || !grid.GoalState())
        return false;
    const BoardState& working = *grid.WorkingState();
    const BoardState& goal = *grid.GoalState();
    const BoardDimensions& dims = working.Dimensions();
    const auto layout = working.Layout();
    const auto target = goal.Layout();
    const auto count = static_cast<int32_t>(layout.size());
    // Checked here because ToCoordinates throws for an index out of range, and the target is read
    // with the same slot numbers.
    if (a < 0 || b < 0 || a >= count || b >= count || static_cast<int32_t>(target.size()) != count)
        return false;
    int32_t shelfA = 0, rowA = 0, columnA = 0, shelfB = 0, rowB = 0, columnB = 0;
    dims.ToCoordinates(a, shelfA, rowA, columnA);
    dims.ToCoordinates(b, shelfB, rowB, columnB);
    // Reads the layout as it would be after the swap, without changing or copying it.
    auto bookAt = [&](int32_t slot, bool swapped)
    {
        if (swapped && slot == a)
            return layout[static_cast<size_t>(b)];
        if (swapped && slot == b)
            return layout[static_cast<size_t>(a)];
        return layout[static_cast<size_t>(slot)];
    };
    auto misplaced = [&](int32_t shelf, int32_t row, bool swapped)
    {
        int32_t wrong = 0;
        for (int32_t c = 0; c < dims.GetColumns(shelf); ++c)
        {
            const int32_t slot = dims.ToIndex(shelf, row, c);
            if (bookAt(slot, swapped) != target[static_cast<size_t>(slot)])
                ++wrong;
        }
        return wrong;
    };
    // With the goal row 1 2 3, a row 1 2 4 has one book wrong. Bringing a 5 into its first slot
    // gives 5 2 4 with two wrong, so the swap is refused. Rows that are complete or already have
    // two or more wrong are not protected.
    auto spoils = [&](int32_t shelf, int32_t row)
    { return misplaced(shelf, row, false) == 1 && misplaced(shelf, row, true) > 1; };
    if (spoils(shelfA, rowA))
        return true;
    // Both slots lie in one row, and the count above already included both moves.
    if (shelfA == shelfB && rowA == rowB)
        return false;
    return spoils(shelfB, rowB);
}

// Input locks -------------------------------------------------------------------------------------------------------

bool BoardInteractionController::IsInputLocked() const
{
    return _permanentInputLock || !_inputLocks.empty();
}

// A paused countdown blocks play just as a lock does. A level without a countdown is held back by
// locks alone.
bool BoardInteractionController::ShouldProcessInput() const
{
    if (IsInputLocked())
        return false;
    const HUDTimer* countdown = timer.Get();
    return countdown == nullptr || !countdown->IsPaused();
}

// Each holder gets its own id, so locks can overlap and input stays closed until the last one is
// released. The reason is more than a log text: TryGetTimeStopFreePanGate compares it with
// TimeStopInputLockReason to decide whether panning is allowed.
int32_t BoardInteractionController::AcquireInputLock(const std::string& reason)
{
    const int32_t id = _inputLockNextId++;
    // An empty reason counts as blank as well, since all_of is true when there are no characters.
    const bool blank = std::all_of(reason.begin(), reason.end(), [](unsigned char c) { return std::isspace(c); });
    _inputLocks[id] = blank ? std::string("unspecified") : reason;
    // Only the first lock has an interaction to stop. Under an earlier lock or the permanent one
    // this has been done already, or is waiting for a drop to end.
    if (_inputLocks.size() == 1 && !_permanentInputLock)
        StopInteraction();
    LogScroll(Format("AcquireInputLock id={0} reason={1}", id, _inputLocks[id]));
    return id;
}

// Ids of 0 or less and unknown ids are ignored, so a holder may release twice or after the locks
// were cleared. A drag or selection ended by the lock is not brought back.
void BoardInteractionController::ReleaseInputLock(int32_t id)
{
    if (id <= 0)
        return;
    auto found = _inputLocks.find(id);
    if (found == _inputLocks.end())
        return;
    const std::string reason = found->second;
    _inputLocks.erase(found);
    LogScroll(Format("ReleaseInputLock id={0} reason={1}", id, reason));
}

// Lifting the lock only clears its own flags; locks held by id remain. Setting it drops those
// locks, because it covers them, and ends the interaction at once or, during a drop, in
// FinishDropLock.
void BoardInteractionController::SetPermanentInputLock(bool locked)
{
    _permanentInputLock = locked;
    if (!locked)
    {
        _pendingPermanentInputLockAfterDrag = false;
        return;
    }
    if (_isCompletingDrag)
    {
        // The drop that solved the board is still running inside the swap; its state is torn down after it.
        _inputLocks.clear();
        _pendingPermanentInputLockAfterDrag = true;
        return;
    }
    _pendingPermanentInputLockAfterDrag = false;
    ApplyPermanentInputLock();
}

void BoardInteractionController::ApplyPermanentInputLock()
{
    _inputLocks.clear();
    StopInteraction();
}

void BoardInteractionController::StopInteraction()
{
    CancelDrag();
    ClearSelection();
    SetHover(nullptr);
    _pointerDown = false;
    _hasPendingDrag = false;
}

// Called on both ways out of CompleteDrag, after _isCompletingDrag has been cleared. Normally the
// drag is over by then and CancelDrag finds nothing to do; if an exception cut the drop short, it
// puts the book back.
void BoardInteractionController::FinishDropLock()
{
    if (!_pendingPermanentInputLockAfterDrag)
        return;
    _pendingPermanentInputLockAfterDrag = false;
    if (_permanentInputLock)
        ApplyPermanentInputLock();
}

// Decides whether the camera may be panned while play is blocked. The board must scroll, there
// must be no permanent lock, and every held lock must carry the time-stop reason; a single lock
// with another reason refuses the pan. The countdown changes the text in reason, not the answer.
bool BoardInteractionController::TryGetTimeStopFreePanGate(std::string& reason) const
{
    if (!_scrollEnabled)
    {
        reason = "scroll_disabled";
        return false;
    }
    if (_permanentInputLock)
    {
        reason = "permanent_lock";
        return false;
    }
    // This is also the answer in normal play, where AutoScroll asks in order to choose the width
    // of the pan strips.
    if (_inputLocks.empty())
    {
        reason = "no_input_locks";
        return false;
    }
    for (const auto& [id, held] : _inputLocks)
    {
        if (held != TimeStopInputLockReason)
        {
            reason = "non_timestop_lock:" + held;
            return false;
        }
    }
    const HUDTimer* countdown = timer.Get();
    reason = countdown != nullptr && countdown->IsPaused() ? "ok_timer_paused" : "ok_timer_not_paused";
    return true;
}

std::string BoardInteractionController::DescribeInputLocks() const
{
    if (_inputLocks.empty())
        return "<none>";
    std::string text;
    for (const auto& [id, reason] : _inputLocks)
    {
        if (!text.empty())
            text += ",";
        text += "#" + std::to_string(id) + ":" + reason;
    }
    return text;
}

void BoardInteractionController::LogScroll(const std::string& message) const
{
    if (!debugTimeStopScroll)
        return;
    const HUDTimer* countdown = timer.Get();
    Log::Info(Format("[TimeStopScroll] {0} | scrollEnabled={1} pointerDown={2} freePan={3} ", message,
                     Bool(_scrollEnabled), Bool(_pointerDown), Bool(_isFreePanning)) +
                  Format("dragActive={0} timerPaused={1} inputLocked={2} permanentLock={3} locks={4}",
                         Bool(_dragActive), Bool(countdown != nullptr && countdown->IsPaused()), Bool(IsInputLocked()),
                         Bool(_permanentInputLock), DescribeInputLocks()),
              this);
}

// Camera scroll -----------------------------------------------------------------------------------------------------

GameMasterSettings* BoardInteractionController::ResolveSettings() const
{
    // Settings assigned to this component win over those of the view.
    if (auto* own = gameMasterSettings.Get())
        return own;
    if (const BoardView* view = boardView.Get())
        return view->GetGameMasterSettings();
    return nullptr;
}

// Tests the left and right edges of the screen. The fraction counts for each side: 0.10 of a width
// of 1000 pixels covers x up to 100 and from 900. A fraction of 0 or less turns the strips off.
bool BoardInteractionController::IsInLateralStrip(const Vector2& pointer, float fraction)
{
    const auto width = static_cast<float>(Engine::World::Screen::Width());
    const float strip = std::max(fraction, 0.0f) * width;
    if (width <= 0.0f || !(strip > kSmallestFloat))
        return false;
    return pointer.x <= strip || pointer.x >= width - strip;
}

void BoardInteractionController::RequestScrollBoundsRefresh()
{
    RecalculateScrollBounds();
}

void BoardInteractionController::EndFreePan()
{
    _isFreePanning = false;
    _freeScrollVelocity = 0.0f;
}

// Works out from the board's bounds and the camera's view how far the camera may travel, switches
// scrolling on or off and brings the camera into range. Speeds and strip sizes are read first, so
// they are current even when the bounds cannot be found.
void BoardInteractionController::RecalculateScrollBounds()
{
    const GameMasterSettings* settings = ResolveSettings();
    _scrollBaseSpeed = settings != nullptr ? settings->verticalScrollBaseSpeed : 6.0f;
    _scrollAcceleration = settings != nullptr ? settings->verticalScrollAcceleration : 1.5f;
    _freeScrollStripWidth = std::clamp(settings != nullptr ? settings->freeScrollStripWidth : 0.10f, 0.0f, 1.0f);
    _dragScrollStripHeight = std::clamp(settings != nullptr ? settings->dragScrollEdgeHeight : 0.12f, 0.0f, 1.0f);
    const float paddingTop = std::max(0.0f, settings != nullptr ? settings->verticalScrollPaddingTop : 0.25f);
    const float paddingBottom = std::max(0.0f, settings != nullptr ? settings->verticalScrollPaddingBottom : 0.25f);
    const float minimumRange =
        std::max(0.0f, settings != nullptr ? settings->verticalScrollMinimumRangeForTallBoards : 0.0f);
    const int32_t tallThreshold =
        std::max<int32_t>(1, settings != nullptr ? settings->verticalScrollTallBoardShelfThreshold : 4);

    // The shelf count serves the rule for tall boards alone. Without a level it is 0, which stays
    // below the threshold of at least 1.
    int32_t shelves = 0;
    if (const LevelRuntimeLoader* current = loader.Get(); current != nullptr && current->CurrentConfig())
        shelves = current->CurrentConfig()->Dimensions().Shelves();
    else if (const BoardController* controller = boardController.Get();
             controller != nullptr && controller->Grid() != nullptr && controller->Grid()->WorkingState())
        shelves = controller->Grid()->WorkingState()->Dimensions().Shelves();
    shelves = std::max(shelves, 0);

    // Scrolling is off until a range has been found, so each early return below leaves a board
    // that does not scroll.
    _scrollEnabled = false;
    EndFreePan();

    Engine::Render::Camera* camera = ResolveCamera();
    const BoardView* view = boardView.Get();
    Engine::Math::Bounds bounds;
    if (camera == nullptr || view == nullptr || !view->TryGetBoardBounds(bounds))
        return;
    // Unequal paddings also shift the centre: 0.25 below and 0.75 above raise it by 0.25.
    if (paddingTop > 0.0f || paddingBottom > 0.0f)
    {
        Vector3 min = bounds.Min();
        Vector3 max = bounds.Max();
        min.y -= paddingBottom;
        max.y += paddingTop;
        bounds.SetMinMax(min, max);
    }
    const Vector3 centre = bounds.center;
    const float height = bounds.Size().y;
    Engine::World::Transform& cameraTransform = camera->Transform();
    const Vector3 forward = cameraTransform.Forward();
    float visible = 0.0f;
    float depth = 0.0f;
    if (camera->Orthographic())
    {
        visible = 2.0f * camera->OrthographicSize();
    }
    else
    {
        // Measures along the view direction to the board's centre and takes the height the camera
        // sees there. At depth 10 and a field of view of 60 degrees that is 2 * 10 * tan(30°),
        // about 11.5. A board at or behind the camera gives 0 and ends the calculation.
        depth = Vector3::Dot(centre - cameraTransform.Position(), forward);
        visible = depth <= 0.01f ? 0.0f : 2.0f * depth * std::tan(camera->FieldOfView() * 0.5f * Engine::Math::Deg2Rad);
    }
    if (visible <= 0.0f)
        return;
    // What does not fit is split evenly: a board 12 high in a view of 8 leaves (12 - 8) / 2 = 2,
    // so the view may move 2 up and 2 down from the centre. A board that fits leaves 0.
    float half = std::max(0.0f, (height - visible) * 0.5f);
    if (!(half > 0.001f))
        half = 0.0f;
    float minY = centre.y - half;
    float maxY = centre.y + half;
    // A board with enough shelves gets this much travel even when it would fit: a minimum of 2
    // becomes 1 up and 1 down.
    if (shelves >= tallThreshold && minimumRange > 0.0f && maxY - minY < minimumRange)
    {
        minY = centre.y - minimumRange * 0.5f;
        maxY = centre.y + minimumRange * 0.5f;
    }
    // The range is the height the middle of the view looks at on the board; a camera tilted up or down sits that
    // much above or below it (none for a level camera, whose height is that point's).
    const float lookOffset = camera->Orthographic() ? 0.0f : forward.y * depth;
    // Looking down with forward.y = -0.1 at depth 10 gives an offset of -1, so the camera's limits
    // lie 1 above those on the board.
    minY -= lookOffset;
    maxY -= lookOffset;
    _minCameraY = minY;
    _maxCameraY = maxY;
    Vector3 position = cameraTransform.Position();
    // Without travel, scrolling stays off and the camera is levelled with the board's centre.
    if (maxY - minY <= 0.001f)
    {
        const float level = centre.y - lookOffset;
        if (!Near(position.y, level))
        {
            position.y = level;
            cameraTransform.SetPosition(position);
        }
        return;
    }
    _scrollEnabled = true;
    // The camera may still stand where the previous range allowed it. Clamping now avoids a jump
    // at the first pan step.
    const float clamped = std::clamp(position.y, minY, maxY);
    if (!Near(clamped, position.y))
    {
        position.y = clamped;
        cameraTransform.SetPosition(position);
    }
}

// Runs once per frame outside polling mode and moves the camera for a drag at the screen edge or
// for a free pan; a drag takes precedence.
void BoardInteractionController::AutoScroll()
{
    Engine::Render::Camera* camera = ResolveCamera();
    if (!_scrollEnabled || camera == nullptr)
        return;
    if (_dragActive)
    {
        // The camera has moved under a finger that did not, so the book must be placed again to
        // stay beneath it.
        if (DragScrollStep(_lastPointerPosition))
            UpdateDrag(_lastPointerPosition);
    }
    else if (_isFreePanning && _pointerDown)
    {
        std::string gate;
        // Half the width on each side joins the two strips, so during a time stop the whole screen
        // pans.
        const float fraction = TryGetTimeStopFreePanGate(gate) ? 0.5f : _freeScrollStripWidth;
        const bool moved = FreePanStep(_lastPointerPosition, fraction);
        // When the step itself moved nothing, for example under a resting finger, the camera goes
        // on at the last velocity until the press ends or the range does.
        if (!moved && _freeScrollVelocity != 0.0f && std::isfinite(_freeScrollVelocity))
            PanVertical(_freeScrollVelocity * Engine::World::Time::UnscaledDelta());
    }
    // Clears the velocity once the finger is up or the pan has ended, so the next pan starts from
    // rest.
    if (!_pointerDown || !_isFreePanning)
        _freeScrollVelocity = 0.0f;
    // Repeated even when nothing scrolled, so highlight and hover keep up with changes on the
    // board under a resting finger.
    if (_dragActive)
    {
        UpdateDropTarget();
        UpdateDragHover();
    }
}

// Pans by the pointer's move since the last step. The camera rises when the pointer goes down, so
// the board seems to follow the finger. The move decides direction and speed, not the distance
// directly. Returns whether the camera moved.
bool BoardInteractionController::FreePanStep(const Vector2& pointer, float stripFraction)
{
    const auto width = static_cast<float>(Engine::World::Screen::Width());
    const auto height = static_cast<float>(Engine::World::Screen::Height());
    if (!_scrollEnabled || ResolveCamera() == nullptr || width <= 0.0f || height <= 0.0f)
        return false;
    if (!(std::max(stripFraction, 0.0f) * width > kSmallestFloat))
        return false;
    // The reference height follows the pointer outside the strips as well, so coming back in does
    // not count the way made outside as one large step.
    if (!IsInLateralStrip(pointer, stripFraction))
    {
        _lastPanPointerY = pointer.y;
        return false;
    }
    const float delta = _lastPanPointerY - pointer.y;
    _lastPanPointerY = pointer.y;
    if (Near(delta, 0.0f))
        return false;
    // From 600 to 500 on a screen 1000 high, n is 0.1. With a base speed of 6 and an acceleration
    // of 1.5 the velocity is 6 * (1 + 0.1 * 1.5) = 6.9 units a second, or 0.138 in a frame of 0.02
    // seconds.
    const float n = delta / height;
    const float sign = n < 0.0f ? -1.0f : 1.0f;
    _freeScrollVelocity = sign * _scrollBaseSpeed * (1.0f + std::fabs(n) * _scrollAcceleration);
    return PanVertical(_freeScrollVelocity * Engine::World::Time::UnscaledDelta());
}

// Scrolls while a dragged book is held near the top or bottom edge, faster the deeper the finger
// is in the zone. False when the finger is between the zones or the camera did not move, which
// spares AutoScroll placing the book again.
bool BoardInteractionController::DragScrollStep(const Vector2& pointer)
{
    const auto height = static_cast<float>(Engine::World::Screen::Height());
    if (!_scrollEnabled || ResolveCamera() == nullptr || height <= 0.0f)
        return false;
    const float zone = _dragScrollStripHeight * height;
    if (!(zone > kSmallestFloat))
        return false;
    float t = 0.0f;
    float direction = 0.0f;
    if (pointer.y >= height - zone)
    {
        // With a zone of 120 on a screen 1000 high, y = 940 gives (940 - 880) / 120 = 0.5. At base
        // speed 6 and acceleration 1.5 that is 6 * 1.75 = 10.5 units a second.
        t = (pointer.y - (height - zone)) / zone;
        direction = 1.0f;
    }
    else if (pointer.y <= zone)
    {
        t = (zone - pointer.y) / zone;
        direction = -1.0f;
    }
    else
    {
        return false;
    }
    // The clamp limits the speed when the pointer runs past the edge of the screen and t exceeds
    // 1.
    const float pan = Engine::World::Time::UnscaledDelta() * direction * _scrollBaseSpeed *
                      (1.0f + std::clamp(t, 0.0f, 1.0f) * _scrollAcceleration);
    return PanVertical(pan);
}

// Edge scrolling and free panning both end here, which keeps the camera within the computed range.
// Returns true only when the camera really moved, so at the end of the range it is false.
bool BoardInteractionController::PanVertical(float deltaY)
{
    Engine::Render::Camera* camera = ResolveCamera();
    if (!_scrollEnabled || camera == nullptr || Near(deltaY, 0.0f))
        return false;
    Engine::World::Transform& transform = camera->Transform();
    Vector3 position = transform.Position();
    const float next = std::clamp(position.y + deltaY, _minCameraY, _maxCameraY);
    if (Near(next, position.y))
        return false;
    position.y = next;
    transform.SetPosition(position);
    return true;
}

void BoardInteractionController::OnImmediateGui()
{
    if (!debugScrollZones)
        return;
    const auto width = static_cast<float>(Engine::World::Screen::Width());
    const auto height = static_cast<float>(Engine::World::Screen::Height());
    if (width <= 0.0f || height <= 0.0f)
        return;
    const float w = _freeScrollStripWidth;
    const float h = _dragScrollStripHeight;
    const Engine::Math::Color strips(0.0f, 0.6f, 1.0f, 0.2f);
    const Engine::Math::Color zones(1.0f, 0.6f, 0.0f, 0.2f);
    const std::string stripLabel = Format("Free Scroll ({0:P0})", w);
    // The colour is restored before the label is drawn, so the tint affects the rectangle alone.
    auto draw = [](const Engine::Math::Rect& rect, const Engine::Math::Color& colour, const std::string& label)
    {
        const Engine::Math::Color previous = Engine::UI::Gui::Color();
        Engine::UI::Gui::SetColor(colour);
        Engine::UI::Gui::DrawTexture(rect, &Engine::UI::UiTexture::White());
        Engine::UI::Gui::SetColor(previous);
        Engine::UI::Gui::Label(rect, label);
    };
    // Drawing positions count from the top of the screen while pointer heights count from the
    // bottom: the zone drawn at y = 0 is the one DragScrollStep finds above height - zone.
    draw(Engine::Math::Rect(0.0f, 0.0f, w * width, height), strips, stripLabel);
    draw(Engine::Math::Rect(width - w * width, 0.0f, w * width, height), strips, stripLabel);
    draw(Engine::Math::Rect(0.0f, 0.0f, width, h * height), zones, Format("Drag Scroll Top ({0:P0})", h));
    draw(Engine::Math::Rect(0.0f, height - h * height, width, h * height), zones,
         Format("Drag Scroll Bottom ({0:P0})", h));
}

// Locked books ------------------------------------------------------------------------------------------------------

void BoardInteractionController::PlayTrigger(DIVovoziDozo::Audio::QLFmodAudioTrigger* trigger) const
{
    if (trigger != nullptr)
        trigger->Play();
}

// Forgets the counted taps. With -1 as the remembered book, the next tap on a locked one starts a
// new count.
void BoardInteractionController::ResetLockedTapStreak()
{
    _lockedTapCount = 0;
    _lockedTapBookId = -1;
    _lockedTapLastTime = 0.0f;
}

// An override of 0 or less means not set. The input system's own delay is then used, raised to at
// least 0.05 seconds so that a tiny value does not make the streak impossible.
float BoardInteractionController::ResolveLockedTapWindow() const
{
    if (lockedBookTapWindowOverride > 0.0f)
        return lockedBookTapWindowOverride;
    const float delay = Engine::Input::InputSystem::Settings().multiTapDelayTime;
    if (!std::isfinite(delay))
        return kDefaultTapWindow;
    return std::max(delay, 0.05f);
}

bool BoardInteractionController::IsUnlockInProgress(int32_t bookId) const
{
    return _unlocksInProgress.count(bookId) != 0;
}

// Counts taps on one locked book and starts its unlock at the needed number. Returns true for each
// tap on a locked book, even while the count is still short, so the caller does not go on to
// select it. False means the book is not locked or cannot be checked.
bool BoardInteractionController::TryHandleLockedTap(BookView* book)
{
    BoardController* controller = boardController.Get();
    if (book == nullptr || controller == nullptr || !controller->IsBookLocked(book->BookId()))
        return false;
    const int32_t bookId = book->BookId();
    const HUDTimer* countdown = timer.Get();
    Log::Info(Format("[LOCKDBG] TapEntry bookId={0} inputLocked={1} timerPaused={2}", bookId, Bool(IsInputLocked()),
                     Bool(countdown != nullptr && countdown->IsPaused())),
              this);
    const float window = ResolveLockedTapWindow();
    const float now = Engine::World::Time::UnscaledGameTime();
    const float delta = now - _lockedTapLastTime;
    // The window runs from tap to tap, not from the first one: with a window of 0.35 and three
    // taps needed, taps at 10.0, 10.3 and 10.6 are enough. Another book or a longer gap starts
    // over, with this tap as number 1.
    if (_lockedTapBookId != bookId || delta > window)
    {
        if (_lockedTapBookId == bookId && _lockedTapCount > 0)
        {
            Log::Info(Format("[LOCKDBG] TapReset bookId={0} delta={1:F3} window={2:F3}", bookId, delta, window), this);
        }
        _lockedTapBookId = bookId;
        _lockedTapCount = 0;
    }
    _lockedTapLastTime = now;
    ++_lockedTapCount;
    ClearSelection();
    PlayTrigger(chain.Get());
    // A setting of 0 or less behaves like 1, so the first tap unlocks.
    const int32_t needed = std::max(1, lockedBookTapCount);
    Log::Info(Format("[LOCKDBG] Tap bookId={0} count={1}/{2} delta={3:F3} window={4:F3}", bookId, _lockedTapCount,
                     needed, delta, window),
              this);
    if (_lockedTapCount < needed)
        return true;
    // Further taps while the chain is still shaking begin a new count; StartUnlock turns them away
    // as long as this unlock is running.
    ResetLockedTapStreak();
    Log::Info(Format("[LOCKDBG] TapUnlockTrigger bookId={0}", bookId), this);
    StartUnlock(book);
    return true;
}

// Unlocks the locked book under the pointer without counting taps. Coins are handled as they are
// for taps, since both ways go through StartUnlock.
void BoardInteractionController::HintUnlockAtPointer()
{
    const Vector2 pointer = ReadPointer();
    BookView* book = nullptr;
    int32_t slot = -1;
    if (BoardView* view = boardView.Get(); view == nullptr || !view->TryRaycast(pointer, ResolveCamera(), book, slot))
        book = FindBookByPhysics(pointer);
    BoardController* controller = boardController.Get();
    if (book == nullptr || controller == nullptr || !controller->IsBookLocked(book->BookId()))
        return;
    Log::Info(Format("[LOCKDBG] HintDoubleTap bookId={0} pointer={1}", book->BookId(), PointText(pointer)), this);
    ResetLockedTapStreak();
    ClearSelection();
    StartUnlock(book);
}

// Allows one unlock per book at a time. The id is entered before the routine starts and leaves the
// set through the routine's guard or, once the break is scheduled, through BreakChains.
void BoardInteractionController::StartUnlock(BookView* book)
{
    BoardController* controller = boardController.Get();
    if (book == nullptr || controller == nullptr)
        return;
    const int32_t bookId = book->BookId();
    if (!controller->IsBookLocked(bookId) || IsUnlockInProgress(bookId))
        return;
    _unlocksInProgress.insert(bookId);
    StartRoutine(UnlockRoutine(Engine::World::Ref<BookView>(book), bookId));
}

namespace
{
// Ends the book's unlock unless its break was scheduled, also when the routine is stopped on the way.
struct UnlockGuard
{
    std::unordered_set<int32_t>* inProgress;
    int32_t bookId;
    bool keep = false;
    ~UnlockGuard()
    {
        if (!keep)
            inProgress->erase(bookId);
    }
};
} // namespace

// Shakes the chain, makes sure the wallet is ready, charges, and schedules the break. The book can
// vanish or be unlocked some other way during a wait, so the view is held as a Ref and the lock is
// tested again after the refresh and once more in BreakChains.
Engine::World::Routine BoardInteractionController::UnlockRoutine(Engine::World::Ref<BookView> view, int32_t bookId)
{
    UnlockGuard guard{&_unlocksInProgress, bookId};
    if (BookView* book = view.Get())
    {
        PlayTrigger(chain.Get());
        book->PlayChainShake(lockedBookChainShakeDuration, lockedBookChainShakePositionStrength,
                             lockedBookChainShakeRotationStrength, lockedBookChainShakeVibrato,
                             lockedBookChainShakeRandomness, lockedBookChainShakeFadeOut,
                             lockedBookCoinUseUnscaledTime);
    }
    // The balance cannot be judged before the wallet is ready. A failed refresh ends the unlock,
    // and the guard then frees the id so that the player can try again.
    if (!BoardWallet::IsReady())
    {
        bool refreshed = true;
        try
        {
            co_await BoardWallet::RefreshAsync();
        }
        catch (const std::exception& error)
        {
            refreshed = false;
            Log::Warning(std::string("[LOCKDBG] Wallet refresh failed: ") + error.what(), this);
        }
        if (!refreshed)
            co_return;
    }
    BoardController* controller = boardController.Get();
    if (!view || controller == nullptr || !controller->IsBookLocked(bookId))
        co_return;
    const int32_t coins = BoardWallet::GetCoins();
    // With a cost of 0 or an empty balance nothing is charged and no coin flies; the chain still
    // breaks after the same delay.
    const bool shouldCharge = lockedBookCoinCost > 0 && coins > 0;
    Log::Info(Format("[LOCKDBG] UnlockStart bookId={0} coins={1} shouldCharge={2}", bookId, coins, Bool(shouldCharge)),
              this);
    // A jump of 0.3 and a travel of 0.5 seconds give 0.8, the length of the flight in FlyCoin, so
    // the chain breaks about when the coin arrives.
    const float delay = std::max(0.05f, lockedBookCoinJumpDuration + lockedBookCoinTravelDuration);
    if (shouldCharge)
    {
        try
        {
            // The full cost, whatever the balance: the server clamps what it applies.
            co_await BoardWallet::AddCoinsAsync(-lockedBookCoinCost);
        }
        catch (const std::exception& error)
        {
            Log::Warning(std::string("[LOCKDBG] Coin charge failed: ") + error.what(), this);
        }
        // The display takes the wallet's own balance and not a subtraction made here, because the
        // amount applied can differ from the cost.
        if (auto display = BoardCoinsDisplay::Find())
        {
            if (display->setValue)
                display->setValue(BoardWallet::GetCoins());
        }
        if (BookView* book = view.Get())
            FlyCoin(book);
    }
    // Must be read before ScheduleBreak, which adds the entry itself. If no break is pending, the
    // id stays in the set and BreakChains removes it later; otherwise the guard removes it when
    // the routine ends.
    guard.keep = _lockedBookUnlockTweens.count(bookId) == 0;
    ScheduleBreak(view, bookId, delay);
}

// Breaks the chains after the delay, on the clock that lockedBookCoinUseUnscaledTime chooses,
// which the coin's flight uses too. An entry in _lockedBookUnlockTweens marks a pending break and
// turns a second request away; only its presence is tested.
void BoardInteractionController::ScheduleBreak(Engine::World::Ref<BookView> view, int32_t bookId, float delay)
{
    if (_lockedBookUnlockTweens.count(bookId) != 0)
        return;
    _lockedBookUnlockTweens[bookId] = true;
    // The sequence may outlast this component, so the callback holds a Ref and checks it.
    Engine::World::Ref<BoardInteractionController> self(this);
    Engine::Tween::Sequence sequence = Engine::Tween::Tweens::NewSequence();
    if (delay > 0.0f)
        sequence.AppendInterval(delay);
    sequence.AppendCallback(
        [self, view, bookId]
        {
            if (auto* controller = self.Get())
                controller->BreakChains(view, bookId);
        });
    sequence.UseUnscaledTime(lockedBookCoinUseUnscaledTime);
}

void BoardInteractionController::BreakChains(Engine::World::Ref<BookView> view, int32_t bookId)
{
    // Both marks are cleared before the tests, so a return below leaves the book free for another
    // try.
    _lockedBookUnlockTweens.erase(bookId);
    _unlocksInProgress.erase(bookId);
    BoardController* controller = boardController.Get();
    BookView* book = view.Get();
    if (book == nullptr || controller == nullptr || !controller->IsBookLocked(bookId))
        return;
    // UnlockBook changes the lock and raises nothing, so the look, the sound and the effects have
    // to be made here, and only after it has succeeded.
    if (!controller->UnlockBook(bookId))
    {
        Log::Info(Format("[LOCKDBG] UnlockFailed bookId={0}", bookId), this);
        return;
    }
    book->SetLocked(false);
    PlayTrigger(chainBroken.Get());
    SpawnEffect(book, lockedBookUnlockFxPrefab.Get(), lockedBookUnlockFxParent.Get());
    if (lockedBookUnlockExtraFxPrefab)
    {
        // Without a parent of its own, the extra effect goes under the parent of the main one.
        Engine::World::Transform* parent =
            lockedBookUnlockExtraFxParent ? lockedBookUnlockExtraFxParent.Get() : lockedBookUnlockFxParent.Get();
        SpawnEffect(book, lockedBookUnlockExtraFxPrefab.Get(), parent);
    }
    Log::Info(Format("[LOCKDBG] UnlockSuccess bookId={0}", bookId), this);
}

// Puts a copy of the prefab at the book's chain anchor, or at the book itself when there is none,
// and destroys it after its longest particle system has had time to finish.
void BoardInteractionController::SpawnEffect(BookView* book, Engine::World::SceneObject* prefab,
                                             Engine::World::Transform* parent)
{
    if (prefab == nullptr || book == nullptr)
        return;
    Engine::World::Transform* anchor = nullptr;
    const Vector3 place =
        book->TryGetChainAnchor(anchor) && anchor != nullptr ? anchor->Position() : book->Transform().Position();
    Engine::World::SceneObject& instance =
        Engine::World::Instantiate(*prefab, place, prefab->Transform().Rotation(), parent);
    // Set again under a parent, so that the effect stands at the chosen place in the world
    // wherever the parent is.
    if (parent != nullptr)
        instance.Transform().SetPosition(place);
    // Scene-held templates are kept inactive; their copies are the live effect.
    instance.SetActive(true);
    // A system that emits for 1 second with particles living up to 2 needs 3 seconds; shorter
    // effects still get 1.5.
    float lifetime = 1.5f;
    for (auto* particles : instance.GetAllInChildren<Engine::Anim::ParticleSystem>(Engine::World::Inactive::Include))
    {
        lifetime = std::max(lifetime, particles->Main().duration + particles->Main().startLifetime.Max());
        if (!particles->IsPlaying())
            particles->Play(true);
    }
    Engine::World::Destroy(instance, lifetime);
}

// Only shows the payment; the charge is made by the caller. Flies a copy of the coin prefab from
// the coin display to the book's chain. Without a prefab, camera or source nothing is shown and
// the unlock goes on regardless.
void BoardInteractionController::FlyCoin(BookView* book)
{
    Engine::World::SceneObject* prefab = lockedBookCoinPrefab.Get();
    Engine::Render::Camera* camera = ResolveCamera();
    if (prefab == nullptr || camera == nullptr || book == nullptr)
        return;
    // The display is searched for once per component, whether it is found or not, and
    // lockedBookCoinSource keeps the result.
    if (!lockedBookCoinSource && !_coinsDisplayLooked)
    {
        _coinsDisplayLooked = true;
        if (auto display = BoardCoinsDisplay::Find())
            lockedBookCoinSource = display->transform;
    }
    Engine::World::Transform* source = lockedBookCoinSource.Get();
    Engine::World::Transform* target = nullptr;
    if (!book->TryGetChainAnchor(target) || target == nullptr)
        target = &book->Transform();
    if (source == nullptr)
        return;

    // An interface element is placed through its canvas; anything else through the camera.
    auto screenOf = [camera](Engine::World::Transform& transform) -> Vector3
    {
        if (auto* rect = dynamic_cast<Engine::UI::UiRect*>(&transform))
        {
            if (auto* canvas = rect->Object().GetInParent<Engine::UI::Canvas>())
            {
                // The mean of the four corners is the element's centre, wherever its pivot lies.
                const auto corners = rect->WorldCorners();
                const Vector3 centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
                const Vector2 screen = Engine::UI::UiSystem::CanvasToScreen(canvas->RootCanvas(), centre);
                return Vector3(screen.x, screen.y, 0.0f);
            }
        }
        return camera->WorldToScreen(transform.Position());
    };
    const Vector3 sourceScreen = screenOf(*source);
    const float nearClip = camera->NearClip();
    // An interface element comes with depth 0, which is normally not beyond the near plane, so
    // lockedBookCoinWorldDepth is used for it. A value of 5 there with an offset of 0.5 makes the
    // coin fly at 4.5. The near plane plus 0.01 is the least, or the coin would be clipped.
    float depth = sourceScreen.z > nearClip ? sourceScreen.z : lockedBookCoinWorldDepth;
    depth -= std::max(0.0f, lockedBookCoinDepthOffset);
    depth = std::max(depth, nearClip + 0.01f);
    // Can still happen with a near plane behind the camera or a depth that is not a number.
    if (!(depth > 0.0f))
        depth = lockedBookCoinWorldDepth;
    const Vector3 targetScreen = camera->WorldToScreen(target->Position());
    // Start and end share one depth, so the coin crosses the view in a plane facing the camera and
    // does not shrink or grow with distance.
    const Vector3 start = camera->ScreenToWorld(Vector3(sourceScreen.x, sourceScreen.y, depth));
    const Vector3 end = camera->ScreenToWorld(Vector3(targetScreen.x, targetScreen.y, depth));

    Engine::World::SceneObject& flying =
        Engine::World::Instantiate(*prefab, start, prefab->Transform().Rotation(), lockedBookCoinParent.Get());
    flying.SetActive(true);
    Engine::World::Transform& coinTransform = flying.Transform();
    // The size comes from the prefab, because the copy is shrunk to zero at once and then grows
    // back to it.
    const Vector3 scale = prefab->Transform().LocalScale();
    coinTransform.SetLocalScale(Vector3::Zero());
    const float jump = std::max(0.01f, lockedBookCoinJumpDuration);
    const bool unscaled = lockedBookCoinUseUnscaledTime;
    Engine::World::Ref<Engine::World::SceneObject> handle(&flying);
    // The coin grows and jumps at the same time, then travels to the chain and is destroyed there.
    // The callback holds a Ref, since the coin can be gone before the flight ends.
    Engine::Tween::Sequence flight = Engine::Tween::Tweens::NewSequence();
    flight.Append(Engine::Tween::Tweens::Scale(coinTransform, scale, jump).SetEase(Engine::Tween::Ease::OutBack));
    flight.Join(Engine::Tween::Tweens::Move(coinTransform,
                                            start + Vector3::Up() * std::max(0.0f, lockedBookCoinJumpHeight), jump)
                    .SetEase(Engine::Tween::Ease::OutQuad));
    flight.Append(Engine::Tween::Tweens::Move(coinTransform, end, std::max(0.01f, lockedBookCoinTravelDuration))
                      .SetEase(Engine::Tween::Ease::InQuad));
    flight.AppendCallback(
        [handle]
        {
            if (auto* object = handle.Get())
                Engine::World::Destroy(*object);
        });
    flight.UseUnscaledTime(unscaled);
    // The spin repeats without end, adding its rotation on each loop, and runs beside the flight.
    // The test on the handle ties it to the coin, as nothing else here stops it.
    Engine::Tween::Tweens::Rotate(coinTransform, lockedBookCoinRotation, std::max(0.05f, lockedBookCoinRotateDuration),
                                  Engine::Tween::RotateMode::FastBeyond360)
        .SetEase(Engine::Tween::Ease::Linear)
        .SetRelative(true)
        .SetLoops(-1, Engine::Tween::LoopType::Incremental)
        .SetTarget(&coinTransform, [handle] { return handle.Get() != nullptr; })
        .UseUnscaledTime(unscaled);
    PlayTrigger(coin.Get());
}

// The unlock without taps, coins or a coin flight: a short shake, then the unlock and its effects.
// A book whose view is not found is unlocked all the same, with nothing to see.
Engine::World::Routine BoardInteractionController::UnlockBookForAutoShelfRoutine(int32_t bookId)
{
    BoardController* controller = boardController.Get();
    if (controller == nullptr || bookId < 0 || !controller->IsBookLocked(bookId))
        co_return;
    Engine::World::Ref<BookView> view(FindViewOfBook(bookId));
    if (BookView* book = view.Get())
    {
        PlayTrigger(chain.Get());
        book->PlayChainShake(lockedBookChainShakeDuration, lockedBookChainShakePositionStrength,
                             lockedBookChainShakeRotationStrength, lockedBookChainShakeVibrato,
                             lockedBookChainShakeRandomness, lockedBookChainShakeFadeOut,
                             lockedBookCoinUseUnscaledTime);
    }
    // Breaks about a third of the way into the shake: 0.4 seconds give 0.14, while 1 second would
    // give 0.35 and is cut to 0.25.
    const float wait = std::clamp(lockedBookChainShakeDuration * 0.35f, 0.05f, 0.25f);
    if (lockedBookCoinUseUnscaledTime)
        co_await Engine::World::Wait::RealSeconds(wait);
    else
        co_await Engine::World::Wait::Seconds(wait);
    // Looked up again after the wait, because a tapped unlock may have opened the book meanwhile.
    // If this one comes first, BreakChains later finds the book open and returns without effects.
    controller = boardController.Get();
    if (controller == nullptr || !controller->IsBookLocked(bookId) || !controller->UnlockBook(bookId))
        co_return;
    if (BookView* book = view.Get())
    {
        book->SetLocked(false);
        SpawnEffect(book, lockedBookUnlockFxPrefab.Get(), lockedBookUnlockFxParent.Get());
        if (lockedBookUnlockExtraFxPrefab)
        {
            Engine::World::Transform* parent =
                lockedBookUnlockExtraFxParent ? lockedBookUnlockExtraFxParent.Get() : lockedBookUnlockFxParent.Get();
            SpawnEffect(book, lockedBookUnlockExtraFxPrefab.Get(), parent);
        }
    }
}

// Searches the working layout and not the views: it returns the occupant of the first slot that
// holds the book, or null when the board does not contain it.
BookView* BoardInteractionController::FindViewOfBook(int32_t bookId) const
{
    const BoardController* controller = boardController.Get();
    const BoardView* view = boardView.Get();
    if (controller == nullptr || view == nullptr || controller->Grid() == nullptr ||
        !controller->Grid()->WorkingState())
        return nullptr;
    const auto layout = controller->Grid()->WorkingState()->Layout();
    for (size_t slot = 0; slot < layout.size(); ++slot)
    {
        if (layout[slot] == bookId)
            return view->GetOccupant(static_cast<int32_t>(slot));
    }
    return nullptr;
}

// Walks the slots in index order and stops at the first locked book. If that book has no view, the
// search does not go on; it returns false with bookId already set.
bool BoardInteractionController::FindFirstLockedBook(int32_t& bookId, BookView*& book) const
{
    bookId = -1;
    book = nullptr;
    const BoardController* controller = boardController.Get();
    const BoardView* view = boardView.Get();
    if (controller == nullptr || view == nullptr || controller->Grid() == nullptr ||
        !controller->Grid()->WorkingState())
        return false;
    const auto layout = controller->Grid()->WorkingState()->Layout();
    std::unordered_set<int32_t> seen;
    for (size_t slot = 0; slot < layout.size(); ++slot)
    {
        const int32_t id = layout[slot];
        // Negative ids are skipped, and a book that appears in several slots is asked about once.
        if (id < 0 || !seen.insert(id).second || !controller->IsBookLocked(id))
            continue;
        bookId = id;
        book = view->GetOccupant(static_cast<int32_t>(slot));
        return book != nullptr;
    }
    return false;
}

void BoardInteractionController::SimulateChainTap()
{
    int32_t bookId = -1;
    BookView* book = nullptr;
    if (!FindFirstLockedBook(bookId, book))
    {
        Log::Warning("[LOCKDBG] No locked book found for chain tap simulation.", this);
        return;
    }
    // Counts like a real tap, so when several are needed the command has to be repeated within the
    // tap window.
    TryHandleLockedTap(book);
}

void BoardInteractionController::SimulateChainDoubleTap()
{
    int32_t bookId = -1;
    BookView* book = nullptr;
    if (!FindFirstLockedBook(bookId, book))
    {
        Log::Warning("[LOCKDBG] No locked book found for chain double tap simulation.", this);
        return;
    }
    StartRoutine(SimulateDoubleTapRoutine(bookId));
}

// Waits half the tap window between two taps, for example 0.175 seconds for a window of 0.35, so
// the second one continues the streak. The view is looked up for each tap, and TryHandleLockedTap
// ignores a null one.
Engine::World::Routine BoardInteractionController::SimulateDoubleTapRoutine(int32_t bookId)
{
    TryHandleLockedTap(FindViewOfBook(bookId));
    co_await Engine::World::Wait::RealSeconds(std::clamp(ResolveLockedTapWindow() * 0.5f, 0.01f, 0.2f));
    TryHandleLockedTap(FindViewOfBook(bookId));
}

} // namespace QLX::Runtime
