/*
 * Turns the end of a level into a win or loss screen and pays out the coins a win earns. Board,
 * timer and loader events drive it: the first solved board or expired timer sets _resultFinalized,
 * which shuts out the other outcome until the next configured level clears it. A win is scored and
 * cached as a pending reward, which CollectCoinsAsync later reports, flushes to storage and shows
 * in the coin total. Scene references may be preset, found by search or bound at run time, and
 * events are handled only while the controller has something to show them on.
 */
#include "game/endscreen/EndScreenController.h"
#include "game/ads/RewardedAdButton.h"
#include "game/ads/RewardedGateButton.h"
#include "game/shared/CoinsDisplay.h"
#include "game/shared/PopupInputIsolationScope.h"
#include "game/shared/PopupSequencePlayer.h"

#include "game/board/BoardController.h"
#include "game/board/BoardInteractionController.h"
#include "game/board/BoardValidationResult.h"
#include "game/board/BoardView.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/RuleId.h"
#include "game/board/ShelfValidationResult.h"
#include "game/levels/GameplayModeToggler.h"
#include "game/levels/RuntimeLevelPlaybackWatcher.h"
#include "game/state/LevelProgressData.h"
#include "game/state/LevelProgressRuntime.h"
#include "game/state/LevelProgressStore.h"
#include "game/state/PlayerStateCache.h"

#include "framework/audio/FmodMusicPlayer.h"
#include "framework/audio/SoundComponents.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"

#include <algorithm>
#include <exception>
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

const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

void SetText(Engine::UI::TextLabel* label, const std::string& text)
{
    if (label != nullptr)
        label->SetText(text);
}

void SetActive(SceneObject* object, bool active)
{
    // Comparing with ActiveSelf first makes a repeated hide or show a no-op, so HideEverything can
    // run over objects that are already hidden.
    if (object != nullptr && object->ActiveSelf() != active)
        object->SetActive(active);
}

void SetButtonActive(Engine::UI::Button* button, bool active)
{
    if (button != nullptr)
        SetActive(&button->Object(), active);
}

// Looks at direct children only, not deeper descendants. The first match in child order wins when
// names repeat, and null comes back when there is none.
SceneObject* ChildNamed(SceneObject& parent, const std::string& name)
{
    Engine::World::Transform& transform = parent.Transform();
    for (int i = 0; i < transform.ChildCount(); ++i)
    {
        SceneObject& child = transform.GetChild(i).Object();
        if (child.Name() == name)
            return &child;
    }
    return nullptr;
}
} // namespace

EndScreenController::Services& EndScreenController::CurrentServices()
{
    // A function-local static is built on first use and shared by all controllers, so replaced
    // services affect each existing instance as well as new ones.
    static Services services;
    return services;
}

void EndScreenController::SetServices(Services services)
{
    // Replaces the whole set at once. A service left empty in the new set falls back to the
    // built-in route, as SetPermanentInputLock and CollectCoinsAsync show.
    CurrentServices() = std::move(services);
}

EndScreenController::EndScreenController() = default;
EndScreenController::~EndScreenController() = default;

const Engine::Core::FieldList& EndScreenController::Fields()
{
    using C = EndScreenController;
    // Each string is the key for the member beside it and is independent of the C++ name, so
    // renaming a member does not change its key. The list is built once, on the first call.
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<C>()
            .Add("boardController", &C::boardController)
            .Add("timer", &C::timer)
            .Add("loader", &C::loader)
            .Add("playbackWatcher", &C::playbackWatcher)
            .Add("boardView", &C::boardView)
            .Add("scoringConfig", &C::scoringConfig)
            .Add("scoreLabel", &C::scoreLabel)
            .Add("defeatScoreLabel", &C::defeatScoreLabel)
            .Add("victoryPanel", &C::victoryPanel)
            .Add("defeatPanel", &C::defeatPanel)
            .Add("victoryReturnButton", &C::victoryReturnButton)
            .Add("defeatReturnButton", &C::defeatReturnButton)
            .Add("victoryPopupRoot", &C::victoryPopupRoot)
            .Add("victoryPopupPrefab", &C::victoryPopupPrefab)
            .Add("defeatPopupRoot", &C::defeatPopupRoot)
            .Add("defeatPopupPrefab", &C::defeatPopupPrefab)
            .Add("debugVictoryFlow", &C::debugVictoryFlow)
            .Add("playVictoryShelfWave", &C::playVictoryShelfWave)
            .Add("victoryShelfWaveDuration", &C::victoryShelfWaveDuration)
            .Add("victoryShelfWaveLiftY", &C::victoryShelfWaveLiftY)
            .Add("victoryShelfWaveUseUnscaledTime", &C::victoryShelfWaveUseUnscaledTime)
            .Add("victoryPopupParent", &C::victoryPopupParent)
            .Add("defeatPopupParent", &C::defeatPopupParent)
            .Add("defeatMainButton", &C::defeatMainButton)
            .Add("defeatReplayButton", &C::defeatReplayButton)
            .Add("defeatContinueButton", &C::defeatContinueButton)
            .Add("defeatContinueSecondsLabel", &C::defeatContinueSecondsLabel)
            .Add("defeatContinueButtonName", &C::defeatContinueButtonName)
            .Add("victoryCollectX2Button", &C::victoryCollectX2Button)
            .Add("victoryMainButton", &C::victoryMainButton)
            .Add("victoryReplayButton", &C::victoryReplayButton)
            .Add("victoryNextButton", &C::victoryNextButton)
            .Add("showInterstitialOnResultActions", &C::showInterstitialOnResultActions)
            .Add("interstitialPlacementName", &C::interstitialPlacementName)
            .Add("playResultJingle", &C::playResultJingle)
            .Add("gameplayMusicCatalog", &C::gameplayMusicCatalog)
            .Add("victoryJingleId", &C::victoryJingleId)
            .Add("defeatJingleId", &C::defeatJingleId)
            .Add("jingleMusicFadeOutSeconds", &C::jingleMusicFadeOutSeconds)
            .Add("victoryCoinsAmountLabel", &C::victoryCoinsAmountLabel)
            .Add("rewardAmountStepDelay", &C::rewardAmountStepDelay)
            .Add("coinPrefab", &C::coinPrefab)
            .Add("coinExplosionPrefab", &C::coinExplosionPrefab)
            .Add("coinTarget", &C::coinTarget)
            .Add("coinStartAnchor", &C::coinStartAnchor)
            .Add("coinsDisplay", &C::coinsDisplay)
            .Add("maxCoinVisuals", &C::maxCoinVisuals)
            .Add("coinStaggerDelay", &C::coinStaggerDelay)
            .Add("coinSpawnDuration", &C::coinSpawnDuration)
            .Add("coinTravelDuration", &C::coinTravelDuration)
            .Add("coinRotationDuration", &C::coinRotationDuration)
            .Add("coinWorldDepth", &C::coinWorldDepth)
            .Add("coinDepthOffset", &C::coinDepthOffset)
            .Add("coinSpawnScatterX", &C::coinSpawnScatterX)
            .Add("coinSpawnScatterY", &C::coinSpawnScatterY)
            .Add("coinSpawnZStart", &C::coinSpawnZStart)
            .Add("coinSpawnZStep", &C::coinSpawnZStep)
            .Add("coinUseUnscaledTime", &C::coinUseUnscaledTime)
            .Add("_coinsDroppedSFX", &C::_coinsDroppedSFX)
            .Add("_coinsCollectedSFX", &C::_coinsCollectedSFX);
    return list;
}

bool EndScreenController::HasPresentationTargets() const
{
    // One panel, popup root or popup prefab is enough. Return buttons and score labels do not
    // count, since they cannot present a result by themselves.
    return victoryPanel || defeatPanel || victoryPopupRoot || defeatPopupRoot || victoryPopupPrefab ||
           defeatPopupPrefab;
}

void EndScreenController::Trace(const std::string& message) const
{
    // The flag is tested here, after the caller has already built the message, so string work in
    // the arguments is done even with tracing off.
    if (debugVictoryFlow)
        Log::Info(kTag + message, this);
}

// Creation ---------------------------------------------------------------------------------------------------------

void EndScreenController::OnCreate()
{
    // Children are searched only to fill empty references; a panel that was assigned beforehand is
    // kept.
    if (!victoryPanel)
        victoryPanel = ChildNamed(Object(), "VictoryPanel");
    if (!defeatPanel)
        defeatPanel = ChildNamed(Object(), "DefeatPanel");
    if (!_modeToggler)
        _modeToggler = Engine::World::FindFirst<GameplayModeToggler>(Inactive::Include);
    for (Engine::UI::Button* button : {victoryReturnButton.Get(), defeatReturnButton.Get()})
    {
        if (button == nullptr)
            continue;
        // Removing before adding keeps the handler registered once, even if both fields point to
        // the same button and the loop meets it twice.
        button->OnClick().RemoveListener(this, &EndScreenController::HandleReturnButtonPressed);
        SetButtonActive(button, false);
        button->OnClick().AddListener(this, &EndScreenController::HandleReturnButtonPressed);
    }
    // Cached after the child lookup above, because a panel found there may be the only target.
    // OnEnable and both result handlers rely on this value.
    _hasTargets = HasPresentationTargets();
    if (!_hasTargets)
        return;
    ResolveCollaborators();
}

void EndScreenController::ResolveCollaborators()
{
    // The board comes first because the loader and the board view below are looked up through it.
    // Each reference is searched for only when it is still empty.
    if (!boardController)
        boardController = Engine::World::FindFirst<BoardController>();
    if (!timer)
        timer = Engine::World::FindFirst<HUDTimer>();
    // The loader is taken from the board's own object, with no scene-wide search. Without a board
    // it stays empty, and TryScore then reports missing prerequisites.
    if (!loader && boardController)
        loader = boardController->GetComponent<LevelRuntimeLoader>();
    if (!boardView)
    {
        BoardView* view = nullptr;
        // The board's own children, inactive ones included, are preferred over a scene search, so
        // that with several boards loaded the view belongs to this one.
        if (BoardController* controller = boardController.Get())
            view = controller->GetInChildren<BoardView>(Inactive::Include, true);
        if (view == nullptr)
            view = Engine::World::FindFirst<BoardView>(Inactive::Include);
        boardView = view;
    }
    if (!playbackWatcher)
        playbackWatcher = Engine::World::FindFirst<RuntimeLevelPlaybackWatcher>(Inactive::Include);
}

void EndScreenController::OnEnable()
{
    // Needs _hasTargets to be set already, by OnCreate or BindPanels. With no targets the
    // controller stays unsubscribed here.
    if (_hasTargets)
        Subscribe();
}

void EndScreenController::OnDisable()
{
    // Events are cut first, so no new result can arrive while the running animations, pending
    // restore and jingle are taken down. The return button listeners are left in place and go only
    // in OnDestroy.
    Unsubscribe();
    DropStartForReturningSummary();
    ClearCoinAnimations();
    StopVictoryShelfWave(true);
    CancelPendingRestore();
    ReleasePopupInputIsolation(_victoryIsolation);
    ReleasePopupInputIsolation(_defeatIsolation);
    StopJingleRoutine();
}

void EndScreenController::OnDestroy()
{
    for (Engine::UI::Button* button : {victoryReturnButton.Get(), defeatReturnButton.Get()})
    {
        if (button != nullptr)
            button->OnClick().RemoveListener(this, &EndScreenController::HandleReturnButtonPressed);
    }
}

void EndScreenController::Subscribe()
{
    // Clearing old subscriptions first means repeated calls, such as OnEnable followed by a bind,
    // do not stack handlers and make one event run twice.
    Unsubscribe();
    if (BoardController* controller = boardController.Get())
    {
        controller->BoardEvaluated.Add(this, &EndScreenController::OnBoardEvaluated);
        // Remembers the object actually subscribed to, since the boardController field can be
        // pointed at another board later.
        _subscribedBoard = controller;
    }
    if (HUDTimer* countdown = timer.Get())
    {
        countdown->TimerExpired.Add(this, &EndScreenController::OnTimerExpired);
        _subscribedTimer = countdown;
    }
    if (LevelRuntimeLoader* levelLoader = loader.Get())
    {
        levelLoader->LevelConfigured.Add(this, &EndScreenController::OnLevelConfigured);
        _subscribedLoader = levelLoader;
    }
    _subscribed = true;
}

void EndScreenController::Unsubscribe()
{
    // Works from the remembered sources and not from the current fields, so handlers come off the
    // objects they were added to. Calling it with nothing subscribed does nothing, because the
    // references are null by then.
    if (BoardController* controller = _subscribedBoard.Get())
        controller->BoardEvaluated.Remove(this, &EndScreenController::OnBoardEvaluated);
    if (HUDTimer* countdown = _subscribedTimer.Get())
        countdown->TimerExpired.Remove(this, &EndScreenController::OnTimerExpired);
    if (LevelRuntimeLoader* levelLoader = _subscribedLoader.Get())
        levelLoader->LevelConfigured.Remove(this, &EndScreenController::OnLevelConfigured);
    _subscribedBoard = nullptr;
    _subscribedTimer = nullptr;
    _subscribedLoader = nullptr;
    _subscribed = false;
}

void EndScreenController::BindRuntime(BoardController* controller, LevelRuntimeLoader* runtimeLoader,
                                      HUDTimer* hudTimer, RuntimeLevelPlaybackWatcher* watcher)
{
    // The watcher may be null, but the other three are required. Returning before anything is
    // touched leaves the earlier binding and its subscriptions whole.
    if (controller == nullptr || runtimeLoader == nullptr || hudTimer == nullptr)
        return;
    // Read once, so the unsubscribe and the later subscribe are done as a pair. A disabled
    // controller only stores the references.
    const bool live = IsActiveAndEnabled();
    if (live)
        Unsubscribe();
    boardController = controller;
    loader = runtimeLoader;
    timer = hudTimer;
    playbackWatcher = watcher;
    // A view that is already set is kept; only an empty one is looked up, in the new board's
    // children first and then in the scene.
    if (!boardView)
    {
        BoardView* view = controller->GetInChildren<BoardView>(Inactive::Include, true);
        if (view == nullptr)
            view = Engine::World::FindFirst<BoardView>(Inactive::Include);
        boardView = view;
    }
    // A bound end screen follows its level whatever its presentation targets say.
    if (live)
        Subscribe();
}

void EndScreenController::BindPanels(SceneObject* victory, SceneObject* defeat, Engine::UI::Button* victoryButton,
                                     Engine::UI::Button* defeatButton, RuntimeLevelPlaybackWatcher* watcher)
{
    // The arguments overwrite the fields even when null, unlike OnCreate, which only fills gaps. A
    // null watcher can still be found again by ResolveCollaborators below.
    victoryPanel = victory;
    defeatPanel = defeat;
    victoryReturnButton = victoryButton;
    defeatReturnButton = defeatButton;
    playbackWatcher = watcher;
    for (Engine::UI::Button* button : {victoryButton, defeatButton})
    {
        if (button == nullptr)
            continue;
        button->OnClick().RemoveListener(this, &EndScreenController::HandleReturnButtonPressed);
        // Return buttons start hidden, just as after OnCreate, until a result is presented.
        SetButtonActive(button, false);
        button->OnClick().AddListener(this, &EndScreenController::HandleReturnButtonPressed);
    }
    const bool had = _hasTargets;
    _hasTargets = HasPresentationTargets();
    // Only the step from no targets to some targets needs this, because OnCreate and OnEnable
    // skipped lookup and subscription then. Later rebinds leave the existing subscriptions alone.
    if (_hasTargets && !had)
    {
        ResolveCollaborators();
        if (IsActiveAndEnabled())
            Subscribe();
    }
}

// Level start ------------------------------------------------------------------------------------------------------

void EndScreenController::OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>&)
{
    // Work left over from the previous level is stopped before any state is reset, so it does not
    // run on against the fields of the new level.
    DropStartForReturningSummary();
    StopVictoryShelfWave(true);
    CancelPendingRestore();
    _victoryNextTransitionPending = false;
    _resultPersisted = false;
    // Reopens the controller for one new result. Until this is cleared, both OnBoardEvaluated and
    // OnTimerExpired return early.
    _resultFinalized = false;
    // Zero means no known level: ResolveStoredBestCoins then gives 0, and CollectCoinsAsync does
    // not swap the pending level.
    _playedLevelId = 0;
    ResetRewardState();
    HideEverything();
    // Undoes the lock taken when the previous result came in. It comes last, after the result
    // screens are hidden, so the board opens only once they are gone.
    SetPermanentInputLock(false);
}

void EndScreenController::SetPermanentInputLock(bool locked)
{
    // An installed service replaces the scene lookup entirely; the interaction controller is not
    // called as well.
    if (const auto& lock = CurrentServices().setPermanentInputLock)
    {
        lock(locked);
        return;
    }
    // Looked up on first use and then kept, so later calls search the scene again only if the
    // reference has become empty.
    if (!_interaction)
        _interaction = Engine::World::FindFirst<BoardInteractionController>(Inactive::Include);
    if (BoardInteractionController* interaction = _interaction.Get())
        interaction->SetPermanentInputLock(locked);
}

void EndScreenController::ResetRewardState()
{
    _coinsCollected = false;
    _coinsCollecting = false;
    _pendingCoins = 0;
    _pendingBestCoins = 0;
    _pendingStars = 0;
    _hasRewardResult = false;
    _rewardX2Applied = false;
    _rewardCoinsTarget = 0;
    _rewardCoinsDisplayed = 0;
    _rewardedRequestInFlight = false;
    _defeatContinueRequestInFlight = false;
    _defeatContinueUses = 0;
    _coinsDisplayValue = -1;
    _activeCoinVisuals = 0;
    StopRewardAmountRoutine();
    ClearCoinAnimations();
    // The label and button refreshes come after the fields above are cleared, so they work from
    // the new level's state and not the old reward.
    UpdateRewardAmountLabel(0);
    UpdateRewardButtonsState();
    UpdateDefeatContinueButtonState();
}

void EndScreenController::ResetState()
{
    // This only hides the screens. Unlike OnLevelConfigured, it does not itself clear
    // _resultFinalized or the cached reward, so it does not by itself make way for another result.
    HideEverything();
}

void EndScreenController::HideEverything()
{
    StopVictoryShelfWave(true);
    SetActive(victoryPanel.Get(), false);
    SetActive(defeatPanel.Get(), false);
    SetButtonActive(victoryReturnButton.Get(), false);
    SetButtonActive(defeatReturnButton.Get(), false);
    HideVictoryPopup();
    HideDefeatPopup();
    ReleasePopupInputIsolation(_victoryIsolation);
    ReleasePopupInputIsolation(_defeatIsolation);
    SetText(scoreLabel.Get(), "");
    SetText(defeatScoreLabel.Get(), "");
    ClearCoinAnimations();
    // These flags mark a button action under way. Once the screens are hidden no such action
    // should still count as running, or it would carry over to the next result.
    _victoryActionInProgress = false;
    _victoryNextTransitionPending = false;
    _defeatActionInProgress = false;
    _defeatContinueRequestInFlight = false;
}

// The win and the loss ---------------------------------------------------------------------------------------------

void EndScreenController::OnBoardEvaluated(const BoardValidationResult& result)
{
    // Evaluations also arrive for unsolved boards and are dropped here. The last test ignores a
    // repeated solve, and a solve that comes after time has run out.
    if (!_hasTargets || !result.IsSolved() || _resultFinalized)
        return;
    // Set before scoring and presentation, so an evaluation raised while those run cannot start a
    // second result.
    _resultFinalized = true;
    _defeatActionInProgress = false;
    _defeatContinueRequestInFlight = false;
    // The result belongs to the level being played now, whatever a later Next parks.
    _playedLevelId = std::max(LevelProgressRuntime::PendingLevelId(), 0);
    WriteValidationLog(result, "EndScreen.OnBoardEvaluated");
    SetPermanentInputLock(true);

    ScoringResult scoring;
    // A failed score does not cancel the win: victory is still presented, with 0 stars and an
    // empty score label.
    const bool scored = TryScore(true, scoring);
    int32_t stars = 0;
    if (scored)
    {
        SetText(scoreLabel.Get(), std::to_string(scoring.Score));
        CacheReward(scoring);
        // The clamp covers the stars shown and kept in _lastStars. CacheReward has already stored
        // the unclamped result.Stars for reporting.
        stars = std::clamp(scoring.Stars, 0, 3);
    }
    else
    {
        SetText(scoreLabel.Get(), "");
        // This leaves _hasRewardResult false, so CollectCoinsAsync will skip its report for an
        // unscored win.
        ClearReward();
    }
    _lastStars = stars;
    Trace("Board solved. stars=" + std::to_string(stars) + " scoringOk=" + TrueFalse(scored));
    SetText(defeatScoreLabel.Get(), "");
    PresentVictory(stars);
    TryPlayResultJingle(true);
}

void EndScreenController::OnTimerExpired()
{
    // Mirrors the test in OnBoardEvaluated: an expiry that follows a win is ignored.
    if (!_hasTargets || _resultFinalized)
        return;
    _resultFinalized = true;
    _defeatActionInProgress = false;
    _defeatContinueRequestInFlight = false;
    _playedLevelId = std::max(LevelProgressRuntime::PendingLevelId(), 0);
    SetPermanentInputLock(true);
    _lastStars = 0;
    ScoringResult scoring;
    // The return value is not needed. TryScore resets its output first, so after a failure the
    // label shows the score of a default ScoringResult.
    TryScore(false, scoring);
    SetText(defeatScoreLabel.Get(), std::to_string(scoring.Score));
    SetText(scoreLabel.Get(), "");
    // A loss carries no coins and no result to report, so values from an earlier reward must not
    // reach the collect step.
    ClearReward();
    ShowDefeat();
    TryPlayResultJingle(false);
}

void EndScreenController::ClearReward()
{
    _pendingCoins = 0;
    _hasRewardResult = false;
    _rewardCoinsTarget = 0;
    // The counting routine is stopped before the displayed amount and label are zeroed, so it
    // cannot write an older amount over them.
    StopRewardAmountRoutine();
    _rewardCoinsDisplayed = 0;
    UpdateRewardAmountLabel(0);
}

bool EndScreenController::TryScore(bool win, ScoringResult& result)
{
    // Cleared up front so that callers get a default result, not stale values, on each path that
    // returns false.
    result = ScoringResult();
    HUDTimer* countdown = timer.Get();
    if (!loader || countdown == nullptr || !scoringConfig)
    {
        Log::Warning(std::string(kTag) + "Scoring prerequisites missing.", this);
        return false;
    }
    const float remaining = countdown->TimeRemaining();
    int32_t shelves = 1;
    int32_t rules = 1;
    // These are the values used when no level is configured: one shelf, one rule and a limit equal
    // to the time left, but at least 1 second. With 20 seconds left, the limit is 20 and the time
    // spent is 0.
    float t0 = std::max(remaining, 1.0f);
    if (const auto& config = loader->CurrentConfig())
    {
        shelves = config->Dimensions().Shelves();
        rules = config->SecondaryRule() != RuleId::None ? 2 : 1;
        t0 = static_cast<float>(config->TimeSeconds());
    }
    // Time the countdown gained (an extension, a continue) lowers the time spent; extensions are not counted.
    const float spent = std::max(t0 - remaining, 0.0f);
    // With a 120 second limit and 45 left, 75 seconds were spent. If added time leaves 130 on the
    // clock, 120 - 130 = -10 is raised to 0.
    const ScoringInput input(shelves, rules, t0, spent, 0, win);
    ScoringService* service = ScoringService::Instance();
    if (service == nullptr)
    {
        Log::Warning(std::string(kTag) + "ScoringService instance missing.", this);
        return false;
    }
    // The service is a shared instance, so this controller's configuration is set just before
    // computing and not assumed from earlier use.
    service->Configure(scoringConfig.Get());
    result = service->Compute(input, false);
    return true;
}

int32_t EndScreenController::ResolveStoredBestCoins(int32_t levelId)
{
    // Without a valid level id no best can be looked up, so 0 is returned and CacheReward treats
    // the whole win as new.
    if (levelId <= 0)
        return 0;
    int32_t cached = 0;
    // The cache is asked first and local storage is read only on a miss. Negative values from
    // either source count as 0.
    if (PlayerStateCache::TryGetLevelBestCoins(levelId, cached))
        return std::max(cached, 0);
    // Unreadable progress counts as no stored best. The exception stops here, so the victory flow
    // goes on and the win is paid in full.
    try
    {
        const LevelProgressData local = LevelProgressStore::LoadLocalOnly();
        return std::max(local.GetBestCoins(levelId), 0);
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

void EndScreenController::CacheReward(const ScoringResult& result)
{
    // With 50 coins won and a stored best of 30, 20 are pending and 50 is reported as the best.
    // With 25 won, 25 - 30 is raised to 0 and nothing is paid, though the result is still
    // reported.
    const int32_t won = std::max(result.CoinsWin, 0);
    // Depends on _playedLevelId, which OnBoardEvaluated must set before calling this.
    const int32_t stored = ResolveStoredBestCoins(_playedLevelId);
    _pendingBestCoins = won;
    _hasRewardResult = true;
    _rewardX2Applied = false;
    _pendingStars = result.Stars;
    // A win pays only what it adds to the best already earned on this level.
    _pendingCoins = std::max(won - stored, 0);
    // The target is the amount CollectCoinsAsync pays out, while _pendingCoins keeps the base
    // amount. They start equal.
    _rewardCoinsTarget = _pendingCoins;
    StopRewardAmountRoutine();
    // The full amount is displayed at once, with no count-up at this point.
    _rewardCoinsDisplayed = _pendingCoins;
    UpdateRewardAmountLabel(_pendingCoins);
}

void EndScreenController::WriteValidationLog(const BoardValidationResult& result, const std::string& source) const
{
    const std::string tag(BoardController::SessionDebugTag);
    const LevelRuntimeLoader* levelLoader = loader.Get();
    const auto config = levelLoader != nullptr ? levelLoader->CurrentConfig() : nullptr;
    // The log lines need the level's dimensions and rules, so without a configuration a single
    // warning is written in their place. The win itself is unaffected.
    if (!config)
    {
        Log::Warning(tag + " Validation log skipped (config missing). source=" + source, this);
        return;
    }
    const BoardDimensions& dims = config->Dimensions();
    std::string cols;
    if (dims.HasVariableColumns())
    {
        // Shelves with different widths are listed in order, so widths of 4, 5 and 4 print as
        // 4,5,4. A uniform board prints one number.
        for (int32_t shelf = 0; shelf < dims.Shelves(); ++shelf)
            cols += (shelf > 0 ? "," : "") + std::to_string(dims.GetColumns(shelf));
    }
    else
    {
        cols = std::to_string(dims.Columns());
    }
    Log::Info(tag + " SOLVED source=" + source + " rules=" + RuleIdName(config->PrimaryRule()) + "->" +
                  RuleIdName(config->SecondaryRule()) + " shelves=" + std::to_string(dims.Shelves()) +
                  " rows=" + std::to_string(dims.RowsPerShelf()) + " cols=" + cols + " bands=" +
                  std::to_string(config->LogicalBandsPerShelf()) + " primaryOk=" + TrueFalse(result.PrimaryValid()) +
                  " secondaryOk=" + TrueFalse(result.SecondaryValid()),
              this);
    // One line per shelf result, so a failing rule can be traced to its shelf and row.
    for (const ShelfValidationResult& row : result.ShelfResults())
    {
        Log::Info(tag + " Shelf=" + std::to_string(row.Shelf) + " Row=" + std::to_string(row.Row) +
                      " primaryOk=" + TrueFalse(row.PrimaryValid) + " secondaryOk=" + TrueFalse(row.SecondaryValid) +
                      " primaryIssue=" + ShelfRuleIssueName(row.PrimaryIssue) +
                      " secondaryIssue=" + ShelfRuleIssueName(row.SecondaryIssue),
                  this);
    }
}

// Collecting the coins ---------------------------------------------------------------------------------------------

Engine::World::Task<bool> EndScreenController::CollectCoinsAsync(Engine::UI::Button* sourceButton, bool animate)
{
    // Blocks a second payout. The flag is set by CollectCoinsCore and dropped again if the flush
    // there fails, so a retry gets past this test.
    if (_coinsCollected)
    {
        Log::Warning(std::string(kTag) + "CollectCoinsAsync skipped: coins already collected.", this);
        co_return false;
    }
    // Copied before the first suspension. A level configured during the wait resets the field, but
    // this call goes on with the amount it started with.
    const int32_t coinsToAward = std::max(_rewardCoinsTarget, 0);
    if (_hasRewardResult && !_resultPersisted)
    {
        // Set before the wait, so another call arriving meanwhile, or a retry after a failed
        // flush, does not report the same result twice.
        _resultPersisted = true;
        // The result is reported for the level it was won on, even when something else has been parked since.
        const int32_t pending = LevelProgressRuntime::PendingLevelId();
        // If level 12 was played and 13 is now pending, 12 is put back for the report and 13 is
        // restored afterwards. When the ids match, or the played level is unknown, nothing is
        // swapped.
        const bool restore = _playedLevelId > 0 && pending != _playedLevelId;
        if (restore)
            LevelProgressRuntime::SetPendingLevel(_playedLevelId);
        try
        {
            const auto& report = CurrentServices().reportResult;
            // Both routes give a task with the same arguments: stars, coins to pay now, and the
            // full win as the new best.
            Engine::World::Task<> reporting =
                report ? report(_pendingStars, coinsToAward, _pendingBestCoins)
                       : LevelProgressRuntime::ReportResultAsync(_pendingStars, coinsToAward, _pendingBestCoins);
            co_await reporting;
        }
        catch (...)
        {
            // The swap has to be undone on failure too, or the level just played would stay
            // pending in place of the one chosen since. The exception then goes on to the caller.
            if (restore)
                LevelProgressRuntime::SetPendingLevel(pending);
            throw;
        }
        if (restore)
            LevelProgressRuntime::SetPendingLevel(pending);
    }
    // The controller may have been destroyed during the wait, so this test must come before any
    // further use of its members.
    if (!IsAlive())
        co_return false;
    const bool flight = co_await CollectCoinsCore(sourceButton, animate, coinsToAward);
    co_return flight;
}

// Returns true when there was nothing to pay or a coin animation started. False covers a payout
// shown without animation as well as a failed flush, so it does not mean the coins were lost;
// _coinsCollected tells those two apart.
Engine::World::Task<bool> EndScreenController::CollectCoinsCore(Engine::UI::Button* sourceButton, bool animate,
                                                                int32_t coinsToAward)
{
    // Held as a Ref because the button may go away during the wait below; it is read again with
    // Get only when the animation starts.
    Engine::World::Ref<Engine::UI::Button> source = sourceButton;
    if (coinsToAward <= 0)
    {
        Trace("CollectCoinsAsync skipped: coinsToAward=" + std::to_string(coinsToAward) +
              " pending=" + std::to_string(_pendingCoins) + " target=" + std::to_string(_rewardCoinsTarget) + ".");
        // A zero payout still counts as collected. The match is flushed and the event raised with
        // 0 coins, so listeners hear of a replay that did not beat the stored best.
        _coinsCollected = true;
        _coinsCollecting = false;
        UpdateRewardButtonsState();
        co_await LevelProgressRuntime::FlushPendingMatchAsync();
        if (IsAlive())
            VictoryRewardsPersisted.Raise(_pendingStars, 0);
        co_return true;
    }
    // Both flags are set before the flush suspends, so a second press during the wait is turned
    // away by CollectCoinsAsync.
    _coinsCollected = true;
    _coinsCollecting = true;
    UpdateRewardButtonsState();
    std::string failure;
    try
    {
        co_await LevelProgressRuntime::FlushPendingMatchAsync();
        if (!IsAlive())
            co_return false;
        // Read after the flush and taken to include the award already. With 120 in the wallet and
        // 20 awarded, the label starts at 100, leaving the last 20 for the animation to add.
        const int32_t wallet = PlayerStateCache::GetCoins();
        _coinsDisplayValue = std::max(wallet - coinsToAward, 0);
        UpdateCoinsLabel(_coinsDisplayValue);
        VictoryRewardsPersisted.Raise(_pendingStars, coinsToAward);
        const bool canAnimate = CanAnimateCoins();
        // On this path nothing here clears _coinsCollecting or moves the label to the full total,
        // unlike the path below.
        if (animate && canAnimate && PlayCoinAnimation(source.Get(), coinsToAward))
            co_return true;
        Trace("Coin animation skipped: animate=" + std::string(TrueFalse(animate)) +
              " canAnimate=" + TrueFalse(canAnimate) + " prefab=" + TrueFalse(static_cast<bool>(coinPrefab)) +
              " target=" + TrueFalse(static_cast<bool>(coinTarget)) +
              " camera=" + TrueFalse(Engine::Render::Camera::Main() != nullptr) + ".");
        // With no coins in flight, the label goes straight to the wallet total, undoing the
        // reduced amount set above.
        _coinsDisplayValue = wallet;
        UpdateCoinsLabel(wallet);
        _coinsCollecting = false;
        co_return false;
    }
    catch (const std::exception& error)
    {
        // The text is copied out because the exception object ends with its handler, and both
        // handlers share the recovery below.
        failure = error.what();
    }
    catch (...)
    {
        failure = "unknown error";
    }
    Log::Warning(std::string(kTag) + "AddCoinsAsync failed: " + failure, this);
    // Reopens collection so the player can try again. _resultPersisted stays set, so the retry
    // goes straight to the flush without another report.
    _coinsCollected = false;
    _coinsCollecting = false;
    UpdateRewardButtonsState();
    co_return false;
}

} // namespace QLX::Playground
