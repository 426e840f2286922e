#pragma once

#include "game/board/BoardController.h"

#include "platform/assets/AssetRef.h"
#include "platform/core/DebugCommands.h"
#include "platform/core/Event.h"
#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Engine::Input
{
class Action;
struct CallbackContext;
} // namespace Engine::Input
namespace Engine::Render
{
class Camera;
}
namespace Engine::World
{
class SceneObject;
class Transform;
} // namespace Engine::World
namespace DIVovoziDozo::Audio
{
class QLFmodAudioTrigger;
}

namespace QLX::Runtime
{

class BoardView;
class BookView;
class GameMasterSettings;
class HUDTimer;
class LevelRuntimeConfig;
class LevelRuntimeLoader;
class QLXGameplayInput;

// Turns the player's pointer into moves on the board: picks books up and drags them in front of their shelf, finds
// the book a dragged one is dropped onto, selects two books tapped in turn, and hands each finished gesture to the
// board controller behind the smart-swap veto. It also takes the input locks other code asks for (the boosters,
// the end of a level), scrolls the camera over boards taller than the screen, and frees locked books.
class BoardInteractionController final : public Engine::World::Component
{
  public:
    struct DragConfig
    {
        float Threshold;
        float HoldTime;
    };
    // A press becomes a drag after this long, or once it has moved this far (pixels).
    static constexpr DragConfig DragSettings{8.0f, 0.08f};
    static constexpr const char* TimeStopInputLockReason = "TimeStop";
    static constexpr const char* SimulateChainTapCommand = "Debug/Locked Books/Simulate Chain Tap";
    static constexpr const char* SimulateChainDoubleTapCommand = "Debug/Locked Books/Simulate Chain Double Tap";

    struct BookDragContext
    {
        BookDragContext() = default;
        BookDragContext(int32_t slotIndex, Engine::World::Transform* anchor, BookView* view);
        int32_t SlotIndex = -1;
        Engine::World::Ref<Engine::World::Transform> Anchor;
        Engine::World::Ref<BookView> View;
    };

    BoardInteractionController();
    ~BoardInteractionController() override;

    // References; each empty one is found when the component is created.
    Engine::World::Ref<Engine::Render::Camera> targetCamera;
    Engine::World::Ref<BoardController> boardController;
    Engine::World::Ref<LevelRuntimeLoader> loader;
    Engine::World::Ref<BoardView> boardView;
    Engine::World::Ref<HUDTimer> timer;
    Engine::World::Ref<QLXGameplayInput> gameplayInput;
    Engine::Assets::AssetRef<GameMasterSettings> gameMasterSettings;

    bool debugDragFlow = false;
    bool debugSwapIssues = false;
    bool debugScrollZones = false;
    bool debugTimeStopScroll = false;
    // Drag depth when the view has no settings asset.
    float dragDepthOffset = -1.0f;

    // Locked books.
    bool useHintDoubleTapUnlock = true;
    int32_t lockedBookTapCount = 2;
    float lockedBookTapWindowOverride = -1.0f;
    int32_t lockedBookCoinCost = 1;
    Engine::World::Ref<Engine::World::SceneObject> lockedBookUnlockFxPrefab;
    Engine::World::Ref<Engine::World::Transform> lockedBookUnlockFxParent;
    Engine::World::Ref<Engine::World::SceneObject> lockedBookUnlockExtraFxPrefab;
    Engine::World::Ref<Engine::World::Transform> lockedBookUnlockExtraFxParent;
    Engine::World::Ref<Engine::World::SceneObject> lockedBookCoinPrefab;
    Engine::World::Ref<Engine::World::Transform> lockedBookCoinParent;
    Engine::World::Ref<Engine::World::Transform> lockedBookCoinSource;
    float lockedBookCoinJumpHeight = 0.4f;
    float lockedBookCoinJumpDuration = 0.26f;
    float lockedBookCoinTravelDuration = 0.455f;
    float lockedBookCoinRotateDuration = 0.78f;
    Engine::Math::Vector3 lockedBookCoinRotation{0.0f, 360.0f, 0.0f};
    float lockedBookCoinWorldDepth = 8.0f;
    float lockedBookCoinDepthOffset = 0.5f;
    bool lockedBookCoinUseUnscaledTime = true;
    float lockedBookChainShakeDuration = 0.7f;
    float lockedBookChainShakePositionStrength = 0.08f;
    float lockedBookChainShakeRotationStrength = 12.0f;
    int32_t lockedBookChainShakeVibrato = 20;
    float lockedBookChainShakeRandomness = 90.0f;
    bool lockedBookChainShakeFadeOut = true;
    Engine::World::Ref<DIVovoziDozo::Audio::QLFmodAudioTrigger> chain;
    Engine::World::Ref<DIVovoziDozo::Audio::QLFmodAudioTrigger> coin;
    Engine::World::Ref<DIVovoziDozo::Audio::QLFmodAudioTrigger> chainBroken;

    // The gameplay driver binds every interaction in the scene once the board objects exist.
    void BindRuntime(BoardController* controller, LevelRuntimeLoader* runtimeLoader, BoardView* view);

    // A swap the player asked for, not vetoed, that the controller refused.
    Engine::Core::Event<BoardController::SwapFailureReason> SwapFailed;

    bool DebugDragFlow() const { return debugDragFlow; }
    void SetDebugDragFlow(bool on) { debugDragFlow = on; }

    // Input locks: named ones (the boosters) and the permanent one (the end of a level).
    bool IsInputLocked() const;
    int32_t AcquireInputLock(const std::string& reason);
    void ReleaseInputLock(int32_t id);
    void SetPermanentInputLock(bool locked);
    bool IsPermanentInputLocked() const { return _permanentInputLock; }
    // Held named locks, id → reason.
    const std::map<int32_t, std::string>& InputLocks() const { return _inputLocks; }
    // "<none>", or "#id:reason" entries joined by ",".
    std::string DescribeInputLocks() const;
    // Input reaches the board: no lock is held and the countdown runs.
    bool ShouldProcessInput() const;
    // Open only while every held lock is a time stop and scrolling is possible; the reason names why (for logs).
    bool TryGetTimeStopFreePanGate(std::string& reason) const;

    // The camera scroll range is computed again (after a re-skin, and by the environment preview).
    void RequestScrollBoundsRefresh();
    void RecalculateScrollBounds();
    bool ScrollEnabled() const { return _scrollEnabled; }
    float MinCameraY() const { return _minCameraY; }
    float MaxCameraY() const { return _maxCameraY; }

    // The pointer state (the level-play code, tests and tools read it).
    bool IsDragging() const { return _dragActive; }
    bool IsPointerDown() const { return _pointerDown; }
    bool IsFreePanning() const { return _isFreePanning; }
    bool HasPendingDrag() const { return _hasPendingDrag; }
    bool IsCompletingDrag() const { return _isCompletingDrag; }
    bool UsesLegacyPolling() const { return _useLegacyPolling; }
    BookView* Selected() const { return _selected.Get(); }
    BookView* Hovered() const { return _hoveredView.Get(); }
    BookView* DraggedBook() const { return _dragActive ? _activeDrag.View.Get() : nullptr; }
    int32_t DragTargetSlot() const { return _dragTargetSlot; }
    float FreeScrollVelocity() const { return _freeScrollVelocity; }
    Engine::Math::Vector3 DragPositionOffset() const { return _dragPositionOffset; }

    // A swap may not spoil a row that is one book away from its goal arrangement.
    bool ShouldRejectSmartSwap(int32_t a, int32_t b) const;
    // Pixels of the lateral free-scroll strips at `fraction` of the screen width.
    static bool IsInLateralStrip(const Engine::Math::Vector2& pointer, float fraction);

    // Locked books: the auto-shelf booster frees a book with this before moving it.
    Engine::World::Routine UnlockBookForAutoShelfRoutine(int32_t bookId);
    // The window in which taps on one locked book count as a streak.
    float ResolveLockedTapWindow() const;
    bool IsUnlockInProgress(int32_t bookId) const;
    int32_t LockedTapCount() const { return _lockedTapCount; }
    int32_t LockedTapBookId() const { return _lockedTapBookId; }
    // Developer actions, also registered as the engine's debug commands while the component is enabled.
    void SimulateChainTap();
    void SimulateChainDoubleTap();

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnImmediateGui() override;

  private:
    struct ActionHook;

    // Wiring.
    void SubscribeBoard();
    void UnsubscribeBoard();
    void EnsureTimerSubscription();
    void UnsubscribeTimer();
    void SubscribeInput();
    void UnsubscribeInput();
    void RegisterDebugCommands();
    void UnregisterDebugCommands();

    // Input callbacks.
    void OnPointPerformed(const Engine::Input::CallbackContext& context);
    void OnPrimaryPressPerformed(const Engine::Input::CallbackContext& context);
    void OnPrimaryReleasePerformed(const Engine::Input::CallbackContext& context);
    void OnHintPerformed(const Engine::Input::CallbackContext& context);
    void OnUndoPerformed(const Engine::Input::CallbackContext& context);
    void OnSmartSwapTogglePerformed(const Engine::Input::CallbackContext& context);
    Engine::Math::Vector2 ReadPointer() const;

    // Board and countdown events.
    void OnBoardEvaluated(const BoardValidationResult& result);
    void OnBoardReset();
    void OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>& config);
    void OnTimerExpired();
    void HandleLevelConfigured();

    // Pointer state machine.
    void CacheCandidate(const Engine::Math::Vector2& pointer);
    void TryPromote(const Engine::Math::Vector2& pointer);
    void BeginDrag(const BookDragContext& context, const Engine::Math::Vector2& pointer);
    bool TryGetPointerPose(const Engine::Math::Vector2& pointer, Engine::Math::Vector3& position,
                           Engine::Math::Quaternion& rotation) const;
    void UpdateDrag(const Engine::Math::Vector2& pointer);
    void UpdateDropTarget();
    void UpdateDragHover();
    void CompleteDrag(const Engine::Math::Vector2& pointer);
    void CancelDrag();
    void HandleTapSelection(BookView* view);
    void Select(BookView* view);
    void ClearSelection();
    void UpdateHover(const Engine::Math::Vector2& pointer);
    void SetHover(BookView* view);
    void PollLegacy();
    bool IsPointerOverUi(const Engine::Math::Vector2& pointer) const;
    Engine::Render::Camera* ResolveCamera() const;
    BookView* FindBookByPhysics(const Engine::Math::Vector2& pointer) const;

    // Locks.
    void StopInteraction();
    void ApplyPermanentInputLock();
    void FinishDropLock();
    void LogScroll(const std::string& message) const;

    // Scroll.
    GameMasterSettings* ResolveSettings() const;
    void EndFreePan();
    void AutoScroll();
    bool FreePanStep(const Engine::Math::Vector2& pointer, float stripFraction);
    bool DragScrollStep(const Engine::Math::Vector2& pointer);
    bool PanVertical(float deltaY);

    // Locked books.
    void ResetLockedTapStreak();
    bool TryHandleLockedTap(BookView* view);
    void HintUnlockAtPointer();
    void StartUnlock(BookView* view);
    Engine::World::Routine UnlockRoutine(Engine::World::Ref<BookView> view, int32_t bookId);
    void ScheduleBreak(Engine::World::Ref<BookView> view, int32_t bookId, float delay);
    void BreakChains(Engine::World::Ref<BookView> view, int32_t bookId);
    void SpawnEffect(BookView* view, Engine::World::SceneObject* prefab, Engine::World::Transform* parent);
    void FlyCoin(BookView* view);
    bool FindFirstLockedBook(int32_t& bookId, BookView*& view) const;
    BookView* FindViewOfBook(int32_t bookId) const;
    Engine::World::Routine SimulateDoubleTapRoutine(int32_t bookId);
    void PlayTrigger(DIVovoziDozo::Audio::QLFmodAudioTrigger* trigger) const;

    // Pointer and drag state.
    Engine::World::Ref<BookView> _selected;
    Engine::World::Ref<BookView> _hoveredView;
    bool _useLegacyPolling = true;
    bool _pointerDown = false;
    bool _dragActive = false;
    bool _isCompletingDrag = false;
    bool _hasPendingDrag = false;
    BookDragContext _pendingDrag;
    BookDragContext _activeDrag;
    Engine::Math::Vector3 _dragPlaneNormal;
    float _dragPlaneDistance = 0.0f;
    Engine::Math::Vector3 _dragPositionOffset;
    Engine::Math::Quaternion _dragRotationOffset;
    int32_t _dragTargetSlot = -1;
    Engine::Math::Vector2 _lastPointerPosition;
    Engine::Math::Vector2 _pressPosition;
    double _pressTime = 0.0;
    Engine::Input::Action* _pointAction = nullptr;
    Engine::Input::Action* _primaryPressAction = nullptr;
    Engine::Input::Action* _primaryReleaseAction = nullptr;
    Engine::Input::Action* _dragDeltaAction = nullptr;
    Engine::Input::Action* _holdAction = nullptr;
    Engine::Input::Action* _secondaryTapAction = nullptr;
    Engine::Input::Action* _hintAction = nullptr;
    Engine::Input::Action* _undoAction = nullptr;
    Engine::Input::Action* _smartSwapToggleAction = nullptr;
    std::vector<std::unique_ptr<ActionHook>> _actionHooks;

    // Subscriptions.
    Engine::World::Ref<BoardController> _subscribedController;
    Engine::World::Ref<LevelRuntimeLoader> _subscribedLoader;
    Engine::World::Ref<HUDTimer> _subscribedTimer;
    bool _timerSubscribed = false;
    int _timerSearchFrames = 0;
    std::vector<Engine::Core::DebugCommands::Id> _debugCommands;

    // Locks.
    bool _permanentInputLock = false;
    std::map<int32_t, std::string> _inputLocks;
    int32_t _inputLockNextId = 1;
    bool _pendingPermanentInputLockAfterDrag = false;

    // Scroll.
    bool _scrollEnabled = false;
    float _minCameraY = 0.0f;
    float _maxCameraY = 0.0f;
    float _scrollBaseSpeed = 6.0f;
    float _scrollAcceleration = 1.5f;
    float _freeScrollStripWidth = 0.10f;
    float _dragScrollStripHeight = 0.12f;
    bool _isFreePanning = false;
    float _lastPanPointerY = 0.0f;
    float _freeScrollVelocity = 0.0f;
    bool _scrollRefreshNextFrame = false;

    // Locked books.
    int32_t _lockedTapCount = 0;
    int32_t _lockedTapBookId = -1;
    float _lockedTapLastTime = 0.0f;
    std::unordered_set<int32_t> _unlocksInProgress;
    std::unordered_map<int32_t, bool> _lockedBookUnlockTweens;
    bool _coinsDisplayLooked = false;
};

} // namespace QLX::Runtime
