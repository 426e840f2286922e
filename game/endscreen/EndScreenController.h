#pragma once

#include "game/levels/ILevelEndScreen.h"
#include "game/play/ScoringService.h"

#include "framework/records/AppState.h"
#include "platform/assets/AssetRef.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"
#include "platform/engine/Task.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::UI
{
class Button;
class TextLabel;
class UiRaycaster;
} // namespace Engine::UI

namespace Engine::World
{
class SceneObject;
class Transform;
} // namespace Engine::World

namespace DIVovoziDozo::Audio
{
class FmodMusicCatalog;
class QLFmodAudioTrigger;
} // namespace DIVovoziDozo::Audio

namespace QLX::Runtime
{
class BoardController;
class BoardInteractionController;
class BoardValidationResult;
class BoardView;
class BookView;
class HUDTimer;
class LevelRuntimeConfig;
class LevelRuntimeLoader;
class LevelProgressData;
class GameplayModeToggler;
} // namespace QLX::Runtime

namespace QLX::Playground::UI
{
class PopupInputIsolationScope;
class PopupSequencePlayer;
} // namespace QLX::Playground::UI

namespace QLX::Playground
{

class CoinsDisplay;
class RewardedGateButton;
class RuntimeLevelPlaybackWatcher;

// Ends a level: the first solved board is the win, the countdown's expiry the loss. The first result locks the
// board's input; later results of the run are ignored until a granted continue or a new level. A win shows the
// shelf wave and the victory popup (or the editor's victory panel), a loss the defeat popup with its rewarded
// continue. The win's coins (only what it adds to the level's best) are paid when the player leaves through Home,
// Next or Replay, flying to the wallet display.
class EndScreenController : public Engine::World::Component, public ILevelEndScreen
{
  public:
    // What the end screen needs from neighbours that live in modules above or beside it. The composition fills
    // them at start-up; an empty one takes the branch of a missing collaborator.
    struct Services
    {
        // Instead of the scene's board interaction: the lock that keeps the player's swaps out once a result is
        // taken.
        std::function<void(bool locked)> setPermanentInputLock;
        // Instead of the interstitial orchestrator: shows an interstitial when one is due; completes after the ad,
        // or at once.
        std::function<Engine::World::Task<>(const std::string& context, const std::string& placement, bool force)>
            showInterstitial;
        // Opens the pre-level summary of a parked level; false when none can show.
        struct PreLevelRequest
        {
            int32_t levelId = 0;
            int32_t timeSeconds = 0;
            int32_t primaryRule = 0;
            int32_t secondaryRule = 0;
            int32_t timeExtendCount = 0;
            int32_t timeStopCount = 0;
            int32_t autoShelfCount = 0;
        };
        enum class PreLevelShown
        {
            None,
            // The popup manager shows it and calls back when it closes (0 confirm, 1 cancel, 2 custom).
            Popup,
            // Shown straight on a canvas: no close callback.
            Fallback,
        };
        std::function<PreLevelShown(const PreLevelRequest&, std::function<void(int32_t result)> onClosed)>
            showPreLevelSummary;
        // Records the win in the pending match; the level progress runtime's report when empty.
        std::function<Engine::World::Task<>(int32_t stars, int32_t coinsDelta, int32_t bestCoins)> reportResult;
    };
    static void SetServices(Services services);
    static Services& CurrentServices();

    static constexpr const char* RewardedX2KeyPrefix = "zqtm.scoring.rewarded_x2.used.level.";

    EndScreenController();
    ~EndScreenController() override;

    // ---- outcome and rewards ----
    Engine::World::Ref<Runtime::BoardController> boardController;
    Engine::World::Ref<Runtime::HUDTimer> timer;
    Engine::World::Ref<Runtime::LevelRuntimeLoader> loader;
    Engine::World::Ref<RuntimeLevelPlaybackWatcher> playbackWatcher;
    Engine::World::Ref<Runtime::BoardView> boardView;
    Engine::Assets::AssetRef<ScoringConfig> scoringConfig;
    Engine::World::Ref<Engine::UI::TextLabel> scoreLabel;
    Engine::World::Ref<Engine::UI::TextLabel> defeatScoreLabel;
    Engine::World::Ref<Engine::World::SceneObject> victoryPanel;
    Engine::World::Ref<Engine::World::SceneObject> defeatPanel;
    Engine::World::Ref<Engine::UI::Button> victoryReturnButton;
    Engine::World::Ref<Engine::UI::Button> defeatReturnButton;
    Engine::World::Ref<Engine::World::SceneObject> victoryPopupRoot;
    Engine::World::Ref<Engine::World::SceneObject> victoryPopupPrefab;
    Engine::World::Ref<Engine::World::SceneObject> defeatPopupRoot;
    Engine::World::Ref<Engine::World::SceneObject> defeatPopupPrefab;
    bool debugVictoryFlow = false;

    // ---- victory popup and shelf wave ----
    bool playVictoryShelfWave = true;
    float victoryShelfWaveDuration = 1.2f;
    float victoryShelfWaveLiftY = 0.08f;
    Engine::Tween::Ease victoryShelfWaveRiseEase = Engine::Tween::Ease::OutSine;
    Engine::Tween::Ease victoryShelfWaveFallEase = Engine::Tween::Ease::InSine;
    bool victoryShelfWaveUseUnscaledTime = true;
    Engine::World::Ref<Engine::World::Transform> victoryPopupParent;

    // ---- defeat popup, continue and double coins ----
    Engine::World::Ref<Engine::World::Transform> defeatPopupParent;
    Engine::World::Ref<Engine::UI::Button> defeatMainButton;
    Engine::World::Ref<Engine::UI::Button> defeatReplayButton;
    Engine::World::Ref<Engine::UI::Button> defeatContinueButton;
    Engine::World::Ref<Engine::UI::TextLabel> defeatContinueSecondsLabel;
    std::string defeatContinueButtonName = "ExtraTimeButton";
    Engine::World::Ref<Engine::UI::Button> victoryCollectX2Button;

    // ---- Home, Replay, Next ----
    Engine::World::Ref<Engine::UI::Button> victoryMainButton;
    Engine::World::Ref<Engine::UI::Button> victoryReplayButton;
    Engine::World::Ref<Engine::UI::Button> victoryNextButton;
    DIVovoziDozo::SceneFlow::AppState victoryMainState = DIVovoziDozo::SceneFlow::AppState::Home;
    DIVovoziDozo::SceneFlow::AppState victoryGameplayState = DIVovoziDozo::SceneFlow::AppState::Gameplay;
    bool showInterstitialOnResultActions = true;
    std::string interstitialPlacementName = "end_screen";

    // ---- result jingle ----
    bool playResultJingle = true;
    Engine::Assets::AssetRef<DIVovoziDozo::Audio::FmodMusicCatalog> gameplayMusicCatalog;
    std::string victoryJingleId = "Jingle_Vicotry";
    std::string defeatJingleId = "Jingle_Loosing";
    float jingleMusicFadeOutSeconds = 0.1f;

    // ---- reward count-up and coin flight ----
    Engine::World::Ref<Engine::UI::TextLabel> victoryCoinsAmountLabel;
    float rewardAmountStepDelay = 0.02f;
    Engine::World::Ref<Engine::World::SceneObject> coinPrefab;
    Engine::World::Ref<Engine::World::SceneObject> coinExplosionPrefab;
    Engine::World::Ref<Engine::World::Transform> coinTarget;
    Engine::World::Ref<Engine::World::Transform> coinStartAnchor;
    Engine::World::Ref<CoinsDisplay> coinsDisplay;
    int32_t maxCoinVisuals = 0;
    float coinStaggerDelay = 0.04f;
    float coinSpawnDuration = 0.5f;
    float coinTravelDuration = 0.2f;
    Engine::Tween::Ease coinTravelEase = Engine::Tween::Ease::InCubic;
    float coinRotationDuration = 0.8f;
    float coinWorldDepth = 8.0f;
    float coinDepthOffset = 0.5f;
    float coinSpawnScatterX = 0.6f;
    float coinSpawnScatterY = 0.7f;
    float coinSpawnZStart = 0.0f;
    float coinSpawnZStep = -0.02f;
    bool coinUseUnscaledTime = true;
    Engine::World::Ref<DIVovoziDozo::Audio::QLFmodAudioTrigger> _coinsDroppedSFX;
    Engine::World::Ref<DIVovoziDozo::Audio::QLFmodAudioTrigger> _coinsCollectedSFX;

    // ---- operations ----
    void BindRuntime(Runtime::BoardController* controller, Runtime::LevelRuntimeLoader* runtimeLoader,
                     Runtime::HUDTimer* hudTimer, RuntimeLevelPlaybackWatcher* watcher);
    void BindPanels(Engine::World::SceneObject* victory, Engine::World::SceneObject* defeat,
                    Engine::UI::Button* victoryButton, Engine::UI::Button* defeatButton,
                    RuntimeLevelPlaybackWatcher* watcher);
    void ResetState() override;
    void NotifyVictoryRewardedAdCompleted();
    bool DebugVictoryFlow() const { return debugVictoryFlow; }
    void SetDebugVictoryFlow(bool enabled) { debugVictoryFlow = enabled; }

    Engine::Core::Event<int32_t, int32_t> VictoryRewardsPersisted;
    Engine::Core::Event<int32_t, int32_t> VictoryReplayRequested;
    Engine::Core::Event<> RewardedAdCompleted;

    // The gate handlers of the two rewarded offers; the bound gates raise them.
    void OnContinueShowStarted();
    void OnContinueAuthorized();
    void OnContinueShowFinished();
    void OnDoubleShowStarted();
    void OnDoubleAuthorized();
    void OnDoubleShowFinished();

    // Read-outs of the run, for the HUD and tests.
    bool ResultFinalized() const { return _resultFinalized; }
    bool ResultPersisted() const { return _resultPersisted; }
    bool CoinsCollected() const { return _coinsCollected; }
    bool CoinsCollecting() const { return _coinsCollecting; }
    bool RewardX2Applied() const { return _rewardX2Applied; }
    bool HasRewardResult() const { return _hasRewardResult; }
    bool JinglePlaying() const { return _jinglePlaying; }
    bool VictoryActionInProgress() const { return _victoryActionInProgress; }
    bool VictoryNextTransitionPending() const { return _victoryNextTransitionPending; }
    bool DefeatActionInProgress() const { return _defeatActionInProgress; }
    bool ShelfWaveRunning() const;
    int32_t LastStars() const { return _lastStars; }
    int32_t PendingStars() const { return _pendingStars; }
    int32_t PendingCoins() const { return _pendingCoins; }
    int32_t PendingBestCoins() const { return _pendingBestCoins; }
    int32_t RewardCoinsTarget() const { return _rewardCoinsTarget; }
    int32_t RewardCoinsDisplayed() const { return _rewardCoinsDisplayed; }
    int32_t CoinsDisplayValue() const { return _coinsDisplayValue; }
    int32_t ActiveCoinVisuals() const { return _activeCoinVisuals; }
    int32_t DefeatContinueUses() const { return _defeatContinueUses; }
    // The level the result belongs to, taken when the result is (0 for none).
    int32_t PlayedLevelId() const { return _playedLevelId; }
    Engine::World::SceneObject* VictoryPopupInstance() const { return _victoryPopup.Get(); }
    Engine::World::SceneObject* DefeatPopupInstance() const { return _defeatPopup.Get(); }
    // Coin objects still alive.
    size_t LiveCoinObjects() const;
    bool HasPresentationTargets() const;

    // The pieces of Home, Next and the collection, reachable for the composition's automation and tests.
    Engine::World::Task<bool> CollectCoinsAsync(Engine::UI::Button* sourceButton, bool animate);
    // Collects as above; a report that throws is logged and left for a later report. Answers whether it threw.
    Engine::World::Task<bool> CollectCoinsNotingFailureAsync(Engine::UI::Button* sourceButton, bool animate,
                                                             bool& flight);
    Engine::World::Task<> WaitForCoinAnimationCompleteAsync();

    // Which level Next goes to: the one after the current in [start, end]; outside the room the first not
    // completed one; 0 for none.
    static int32_t ResolveNextLevel(int32_t current, int32_t start, int32_t end,
                                    const std::function<bool(int32_t)>& isCompleted);
    // The coin counts of a collection: `visuals` values that add up to `coins`.
    static std::vector<int32_t> SplitCoinValues(int32_t coins, int32_t maxVisuals);
    // The stored best coins of a level: cache first, then local progress; 0 for none.
    static int32_t ResolveStoredBestCoins(int32_t levelId);

    // ---- developer diagnostics ----
    // Trace lines for a developer chasing a stuck popup or an unexpected Next; no flow of the end screen writes
    // them by itself. Each line is the channel's tag, this end screen described, a blank and the message.
    enum class TraceChannel
    {
        EndScreen,
        NextLevel,
        PopupIo,
    };
    void WriteTrace(TraceChannel channel, const std::string& message) const;
    // "Type('name',scene='scene',active=True,id=N)", or "<null>" for nothing.
    static std::string DescribeObject(const std::string& typeName, const Engine::World::SceneObject* object,
                                      int64_t instanceId);
    std::string DescribeSelf() const;
    std::string DescribeTargets() const;
    std::string DescribeRuntime() const;
    std::string DescribeNextRuntime() const;
    static std::string DescribeProgressWindow(const Runtime::LevelProgressData& progress, int32_t start, int32_t end);
    // The interface raycasters of the loaded scenes, at most twelve of them named.
    static std::string DescribeUiRaycasters();

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    struct ShelfWaveBookEntry
    {
        int32_t Shelf = 0;
        int32_t Slot = 0;
        Engine::World::Ref<Runtime::BookView> Book;
    };

    // outcome
    void ResolveCollaborators();
    void Subscribe();
    void Unsubscribe();
    void OnBoardEvaluated(const Runtime::BoardValidationResult& result);
    void OnTimerExpired();
    void OnLevelConfigured(const std::shared_ptr<const Runtime::LevelRuntimeConfig>& config);
    bool TryScore(bool win, ScoringResult& result);
    void CacheReward(const ScoringResult& result);
    void ClearReward();
    void ResetRewardState();
    void HideEverything();
    void WriteValidationLog(const Runtime::BoardValidationResult& result, const std::string& source) const;
    void SetPermanentInputLock(bool locked);
    void Trace(const std::string& message) const;
    Engine::World::Task<bool> CollectCoinsCore(Engine::UI::Button* sourceButton, bool animate, int32_t coinsToAward);

    // victory
    void PresentVictory(int32_t stars);
    bool TryPlayVictoryShelfWave(int32_t stars);
    Engine::World::Routine VictoryShelfWaveRoutine(int32_t stars);
    void StopVictoryShelfWave(bool restoreVisualState);
    void ShowVictory(int32_t stars);
    bool TryShowVictoryPopup(int32_t stars);
    void HideVictoryPopup();
    Engine::World::Transform* ResolvePopupParent(Engine::World::Transform* configured);
    void ApplyPopupInputIsolation(Engine::World::Ref<UI::PopupInputIsolationScope>& scope,
                                  Engine::World::SceneObject* popup);
    static void ReleasePopupInputIsolation(Engine::World::Ref<UI::PopupInputIsolationScope>& scope);

    // defeat and rewarded offers
    void ShowDefeat();
    bool TryShowDefeatPopup();
    void HideDefeatPopup();
    void WireDefeatButtons();
    void UnwireDefeatButtons();
    void ResolveContinueReferences();
    void BindGate(Engine::UI::Button* button, bool continueOffer);
    void UnbindGate(bool continueOffer);
    RewardedGateButton* RefreshGate(Engine::UI::Button* button, bool continueOffer);
    void UpdateDefeatContinueButtonState();
    void UpdateRewardButtonsState();
    float ContinueSeconds() const;
    int32_t ContinueUsesPerRun() const;
    bool ContinueAllowed() const;
    bool HasRemainingRewardedX2Quota() const;
    bool CanApplyDouble() const;
    void ApplyRewardedDouble();
    static bool RewardedAdsAvailable();

    // leaving
    void WireVictoryButtons();
    void UnwireVictoryButtons();
    void HandleVictoryMain();
    void HandleVictoryReplay();
    void HandleVictoryNext();
    void HandleDefeatMain();
    void HandleDefeatReplay();
    void HandleReturnButtonPressed();
    Engine::World::Task<> VictoryMainAsync();
    Engine::World::Task<> VictoryReplayAsync();
    Engine::World::Task<> VictoryNextAsync();
    Engine::World::Task<> VictoryNextAfterCollectAsync();
    Engine::World::Task<> DefeatMainAsync();
    Engine::World::Task<> ReturnButtonAsync();
    Engine::World::Task<> TryShowInterstitialAsync(const std::string& context, bool forceShow);
    Engine::World::Task<> PersistSelectionAfterRoomCompleteAsync(int32_t roomEndId);
    void ReturnToMainMenu();
    bool TryRequestReplay();
    void ResetAfterRestart();
    void PrepareVictoryPopupForTransition();
    void HandlePreLevelPopupClosedAfterVictoryNext(int32_t result);
    Engine::World::Routine RestoreVictoryPopupRoutine();
    void CancelPendingRestore();
    // A summary closed for a store visit comes back by itself and starts the next level with its own Play: the
    // level context still has to move on then.
    void KeepStartForReturningSummary(std::function<void()> start);
    void DropStartForReturningSummary();
    void StartTask(Engine::World::Task<> task);

    // jingle
    void TryPlayResultJingle(bool victory);
    Engine::World::Routine JingleRoutine(std::string eventPath, float baseVolume);
    void CaptureMusic();
    void ResumeSceneMusic();
    void StopJingleRoutine();
    DIVovoziDozo::Audio::FmodMusicCatalog* ResolveJingleCatalog();

    // reward label and coin flight
    void UpdateRewardAmountLabel(int32_t amount);
    void StopRewardAmountRoutine();
    void StartRewardAmountIncrement(int32_t targetAmount);
    Engine::World::Routine RewardAmountRoutine(int32_t target);
    void FinalizeRewardAmount();
    void DecreaseRewardAmount(int32_t value);
    bool CanAnimateCoins() const;
    bool PlayCoinAnimation(Engine::UI::Button* sourceButton, int32_t coinsToAward);
    void SpawnCoinTween(Engine::UI::Button* sourceButton, int32_t value, float delay, float zOffset);
    void OnCoinLanded(Engine::World::Ref<Engine::World::SceneObject> coin, int32_t value);
    void PlayCoinExplosion(const Engine::Math::Vector3& position, int32_t layer);
    void UpdateCoinsLabel(int32_t value);
    Engine::World::Routine CoinSoundsRoutine();
    void ClearCoinAnimations();

    // run state
    bool _hasTargets = false;
    bool _subscribed = false;
    bool _resultFinalized = false;
    bool _resultPersisted = false;
    int32_t _lastStars = 0;
    bool _hasRewardResult = false;
    int32_t _pendingStars = 0;
    int32_t _pendingBestCoins = 0;
    int32_t _pendingCoins = 0;
    int32_t _rewardCoinsTarget = 0;
    int32_t _rewardCoinsDisplayed = 0;
    bool _rewardX2Applied = false;
    bool _rewardedRequestInFlight = false;
    bool _coinsCollected = false;
    bool _coinsCollecting = false;
    int32_t _coinsDisplayValue = -1;
    int32_t _activeCoinVisuals = 0;
    bool _victoryActionInProgress = false;
    bool _victoryNextTransitionPending = false;
    bool _defeatActionInProgress = false;
    bool _defeatContinueRequestInFlight = false;
    int32_t _defeatContinueUses = 0;
    int32_t _playedLevelId = 0;
    bool _victoryButtonsWired = false;
    bool _defeatButtonsWired = false;

    Engine::World::Ref<Runtime::BoardController> _subscribedBoard;
    Engine::World::Ref<Runtime::HUDTimer> _subscribedTimer;
    Engine::World::Ref<Runtime::LevelRuntimeLoader> _subscribedLoader;
    Engine::World::Ref<Runtime::GameplayModeToggler> _modeToggler;
    Engine::World::Ref<Runtime::BoardInteractionController> _interaction;

    std::vector<ShelfWaveBookEntry> _waveBooks;
    Engine::World::Ref<Runtime::BoardView> _waveBoardView;
    Engine::World::RoutineHandle _waveRoutine;
    Engine::Tween::Tween _waveTween;

    Engine::World::Ref<Engine::World::SceneObject> _victoryPopup;
    Engine::World::Ref<UI::PopupSequencePlayer> _victorySequence;
    Engine::World::Ref<UI::PopupInputIsolationScope> _victoryIsolation;
    Engine::World::Ref<Engine::World::SceneObject> _defeatPopup;
    Engine::World::Ref<UI::PopupInputIsolationScope> _defeatIsolation;
    Engine::World::RoutineHandle _restoreRoutine;
    std::function<void()> _startForReturningSummary;
    Engine::Core::Subscription _returningSummaryWatch;

    Engine::World::Ref<RewardedGateButton> _continueGate;
    Engine::World::Ref<RewardedGateButton> _doubleGate;

    Engine::World::RoutineHandle _jingleRoutine;
    bool _jinglePlaying = false;
    bool _hasCapturedMusic = false;
    Engine::Assets::AssetRef<DIVovoziDozo::Audio::FmodMusicCatalog> _capturedCatalog;
    std::string _capturedTrackId;
    Engine::Assets::AssetRef<DIVovoziDozo::Audio::FmodMusicCatalog> _jingleCatalog;

    Engine::World::RoutineHandle _rewardAmountRoutine;
    std::vector<Engine::Tween::Tween> _coinTweens;
    std::vector<Engine::World::Ref<Engine::World::SceneObject>> _coinObjects;
    Engine::World::RoutineHandle _coinSoundsRoutine;
};

} // namespace QLX::Playground
