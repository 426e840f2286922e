// Leaving a finished level: Home, Replay, Next and the editor's return button.
#include "game/ads/InterstitialOrchestrator.h"
#include "game/ads/RewardedAdButton.h"
#include "game/ads/RewardedGateButton.h"
#include "game/endscreen/EndScreenController.h"
#include "game/shared/CoinsDisplay.h"
#include "game/shared/PopupInputIsolationScope.h"
#include "game/shared/PopupSequencePlayer.h"

#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/RuntimeLevelConfigStore.h"
#include "game/levels/LevelBakeUtility.h"
#include "game/levels/LevelBlobStatic.h"
#include "game/levels/RuntimeLevelPlaybackWatcher.h"
#include "game/state/LevelProgressData.h"
#include "game/state/LevelProgressRuntime.h"
#include "game/state/LevelProgressStore.h"

#include "framework/core/EventBus.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/sceneflow/SceneFlowInterludeContext.h"
#include "game/shared/SceneFlowInterludeRequester.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Wait.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiGroup.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

namespace QLX::Playground
{

using namespace QLX::Runtime;
using DIVovoziDozo::SceneFlow::AppState;
using Engine::Core::Log;
using Engine::World::Inactive;
using Engine::World::SceneObject;

namespace
{
const char* kTag = "[EndScreenController] ";
// Contexts handed on with an interstitial request. The first goes with ordinary exits, the second
// with the forced one after the last level of a room.
constexpr const char* kMatchFinished = "match_finished_timeout";
constexpr const char* kEnvironmentComplete = "environment_complete_return_to_main";

void RequestInterludeThen(AppState target)
{
    SceneFlowInterludeRequester::RequestInterludeThen(target);
}

// An exception_ptr can only be read by throwing it again. A null pointer or an exception not
// derived from std::exception ends up as "unknown error", so the callers have text to log in every
// case.
std::string DescribeError(std::exception_ptr error)
{
    try
    {
        if (error)
            std::rethrow_exception(error);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    catch (...)
    {
    }
    return "unknown error";
}
} // namespace

// Picks the level after a win, or 0 when there is none. A current level inside the room leads to
// its successor, completed or not: in a room of 1 to 10, level 7 gives 8 and level 10 gives 0. A
// current level outside the room gives the first uncompleted one, and without a callback that is
// the start. Bounds below 1 or in the wrong order give 0.
int32_t EndScreenController::ResolveNextLevel(int32_t current, int32_t start, int32_t end,
                                              const std::function<bool(int32_t)>& isCompleted)
{
    if (start < 1 || end < start)
        return 0;
    if (current >= start && current <= end)
        return current + 1 <= end ? current + 1 : 0;
    for (int32_t level = start; level <= end; ++level)
    {
        if (!isCompleted || !isCompleted(level))
            return level;
    }
    return 0;
}

// Button handlers return void and cannot await, so the task is let go here and runs on by itself.
void EndScreenController::StartTask(Engine::World::Task<> task)
{
    task.ForgetLogged();
}

// Connects the victory buttons once until UnwireVictoryButtons clears the flag. A missing button
// is logged and skipped, and the others still work.
void EndScreenController::WireVictoryButtons()
{
    if (_victoryButtonsWired)
        return;
    struct Wiring
    {
        Engine::UI::Button* button;
        void (EndScreenController::*handler)();
        const char* missing;
    };
    for (const Wiring& w :
         {Wiring{victoryMainButton.Get(), &EndScreenController::HandleVictoryMain, "Victory main button not found."},
          Wiring{victoryReplayButton.Get(), &EndScreenController::HandleVictoryReplay,
                 "Victory replay button not found."},
          Wiring{victoryNextButton.Get(), &EndScreenController::HandleVictoryNext, "Victory next button not found."}})
    {
        if (w.button == nullptr)
        {
            Log::Warning(std::string(kTag) + w.missing, this);
            continue;
        }
        // Removing first keeps the handler from being registered twice if it was already on the
        // button, which would run the action twice per click.
        w.button->OnClick().RemoveListener(this, w.handler);
        w.button->OnClick().AddListener(this, w.handler);
    }
    // The doubling button is not in the table because the gate binding handles its clicks;
    // UnbindGate with the same false undoes it.
    if (Engine::UI::Button* x2 = victoryCollectX2Button.Get())
        BindGate(x2, false);
    _victoryButtonsWired = true;
}

void EndScreenController::UnwireVictoryButtons()
{
    if (!_victoryButtonsWired)
        return;
    if (Engine::UI::Button* button = victoryMainButton.Get())
        button->OnClick().RemoveListener(this, &EndScreenController::HandleVictoryMain);
    if (Engine::UI::Button* button = victoryReplayButton.Get())
        button->OnClick().RemoveListener(this, &EndScreenController::HandleVictoryReplay);
    if (Engine::UI::Button* button = victoryNextButton.Get())
        button->OnClick().RemoveListener(this, &EndScreenController::HandleVictoryNext);
    UnbindGate(false);
    _victoryButtonsWired = false;
}

// The click handlers for the coroutines hold no checks of their own. Each coroutine tests the busy
// flags before its first suspension, so a second click finds the first one's flag set.
void EndScreenController::HandleVictoryMain()
{
    StartTask(VictoryMainAsync());
}

void EndScreenController::HandleVictoryReplay()
{
    StartTask(VictoryReplayAsync());
}

void EndScreenController::HandleVictoryNext()
{
    StartTask(VictoryNextAsync());
}

void EndScreenController::HandleDefeatMain()
{
    StartTask(DefeatMainAsync());
}

void EndScreenController::HandleReturnButtonPressed()
{
    StartTask(ReturnButtonAsync());
}

// Runs in one go without awaiting anything, so the busy flag covers just this call. The continue
// button's state is refreshed after each change of the flag. When the replay cannot start, only a
// warning is logged and the defeat screen stays usable.
void EndScreenController::HandleDefeatReplay()
{
    if (_defeatActionInProgress || _defeatContinueRequestInFlight)
        return;
    _defeatActionInProgress = true;
    UpdateDefeatContinueButtonState();
    if (!TryRequestReplay())
        Log::Warning(std::string(kTag) + "Replay requested but level config is missing.", this);
    _defeatActionInProgress = false;
    UpdateDefeatContinueButtonState();
}

// Collects the coins and turns an exception into a return value of true, so the callers can choose
// how to go on. `flight` receives the result of the collection, which callers use to decide
// whether to wait for the coin animation; after a failure it keeps the caller's value. It is a
// reference into the caller's coroutine frame, so the call has to be awaited while that frame
// lives.
Engine::World::Task<bool> EndScreenController::CollectCoinsNotingFailureAsync(Engine::UI::Button* sourceButton,
                                                                              bool animate, bool& flight)
{
    std::exception_ptr failure;
    try
    {
        flight = co_await CollectCoinsAsync(sourceButton, animate);
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    if (!failure)
        co_return false;
    // The result that could not be recorded is tried again by a later report; leaving the level goes on.
    _resultPersisted = false;
    Log::Warning(std::string(kTag) + "Reporting the result failed: " + DescribeError(failure), this);
    co_return true;
}

Engine::World::Task<> EndScreenController::VictoryMainAsync()
{
    if (_victoryActionInProgress || _victoryNextTransitionPending)
        co_return;
    // Blocks the other victory actions until this one ends. An exit that goes on with the screen
    // alive has to clear it, or the buttons stay dead.
    _victoryActionInProgress = true;
    DropStartForReturningSummary();
    FinalizeRewardAmount();
    bool flight = false;
    // The player still gets home when the result could not be recorded.
    co_await CollectCoinsNotingFailureAsync(victoryMainButton.Get(), true, flight);
    // The screen can be destroyed while the coroutine is suspended, and its members must not be
    // touched after that.
    if (!IsAlive())
        co_return;
    if (flight)
        co_await WaitForCoinAnimationCompleteAsync();
    co_await TryShowInterstitialAsync(kMatchFinished, false);
    if (!IsAlive())
        co_return;
    ReturnToMainMenu();
    _victoryActionInProgress = false;
}

Engine::World::Task<> EndScreenController::VictoryReplayAsync()
{
    if (_victoryActionInProgress || _victoryNextTransitionPending)
        co_return;
    _victoryActionInProgress = true;
    DropStartForReturningSummary();
    // The config is checked before anything is announced or collected, so a replay that cannot
    // start leaves the result as it was.
    const LevelRuntimeLoader* levelLoader = loader.Get();
    if (levelLoader == nullptr || !levelLoader->CurrentConfig())
    {
        Log::Warning(std::string(kTag) + "Replay requested but level config is missing.", this);
        _victoryActionInProgress = false;
        co_return;
    }
    // Raised before FinalizeRewardAmount, so listeners get the pending stars and coins as they
    // stood at the click, with negative values lifted to 0.
    VictoryReplayRequested.Raise(std::max(_pendingStars, 0), std::max(_pendingCoins, 0));
    // The won stars, best coins and any doubled reward are kept before the level starts again.
    FinalizeRewardAmount();
    bool flight = false;
    // Nothing flies and no interstitial is asked for on a replay, so `flight` is not read
    // afterwards.
    co_await CollectCoinsNotingFailureAsync(victoryReplayButton.Get(), false, flight);
    if (!IsAlive())
        co_return;
    // The config is looked up again inside, since the loader or its config may have changed while
    // the coins were being collected.
    if (!TryRequestReplay())
        Log::Warning(std::string(kTag) + "Replay requested but level config is missing.", this);
    _victoryActionInProgress = false;
}

// Collects the reward, then leaves the choice of level to VictoryNextAfterCollectAsync. If the
// result could not be recorded, the player goes home instead of on to the next level.
Engine::World::Task<> EndScreenController::VictoryNextAsync()
{
    if (_victoryActionInProgress || _victoryNextTransitionPending)
        co_return;
    _victoryActionInProgress = true;
    DropStartForReturningSummary();
    FinalizeRewardAmount();
    bool flight = false;
    const bool reportFailed = co_await CollectCoinsNotingFailureAsync(victoryNextButton.Get(), true, flight);
    if (!IsAlive())
        co_return;
    if (reportFailed)
    {
        co_await TryShowInterstitialAsync(kMatchFinished, false);
        if (!IsAlive())
            co_return;
        ReturnToMainMenu();
        _victoryActionInProgress = false;
        co_return;
    }
    if (flight)
        co_await WaitForCoinAnimationCompleteAsync();
    std::exception_ptr failure;
    try
    {
        co_await VictoryNextAfterCollectAsync();
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    // Any exception from the second half ends on the main menu. Both flags are cleared because the
    // failure may have come after PrepareVictoryPopupForTransition had set the pending one.
    if (failure && IsAlive())
    {
        Log::Warning(std::string(kTag) + "Next level failed: " + DescribeError(failure), this);
        ReturnToMainMenu();
        _victoryActionInProgress = false;
        _victoryNextTransitionPending = false;
    }
}

// Finds the next level, loads its config, then shows the pre-level summary or starts the level
// directly. Missing bounds, a finished room, a missing file name and a failed load all lead to the
// main menu with the busy flag cleared.
Engine::World::Task<> EndScreenController::VictoryNextAfterCollectAsync()
{
    int32_t start = 0;
    int32_t end = 0;
    if (!LevelProgressRuntime::TryGetRoomBounds(start, end))
    {
        co_await TryShowInterstitialAsync(kMatchFinished, false);
        if (!IsAlive())
            co_return;
        ReturnToMainMenu();
        _victoryActionInProgress = false;
        co_return;
    }
    // Both bounds belong to the room, so 11 to 13 loads progress for 11, 12 and 13.
    std::vector<int32_t> ids;
    for (int32_t level = start; level <= end; ++level)
        ids.push_back(level);
    LevelProgressData progress = co_await LevelProgressStore::LoadAsync(ids, Engine::World::CancellationToken());
    if (!IsAlive())
        co_return;
    // The level actually played goes first; the pending one can have moved on since and serves
    // only when no played level is known.
    const int32_t current = _playedLevelId > 0 ? _playedLevelId : LevelProgressRuntime::PendingLevelId();
    const int32_t next =
        ResolveNextLevel(current, start, end, [&progress](int32_t level) { return progress.IsCompleted(level); });
    // No level is left in the room. The selection is stored past the room's end, and the
    // interstitial is requested with force, unlike on the other ways out.
    if (next <= 0)
    {
        co_await PersistSelectionAfterRoomCompleteAsync(end);
        co_await TryShowInterstitialAsync(kEnvironmentComplete, true);
        if (!IsAlive())
            co_return;
        ReturnToMainMenu();
        _victoryActionInProgress = false;
        co_return;
    }
    co_await TryShowInterstitialAsync(kMatchFinished, false);
    if (!IsAlive())
        co_return;
    const std::string name = LevelProgressRuntime::ResolveRoomLevelFileName(next);
    if (Engine::Core::Strings::IsNullOrWhiteSpace(name))
    {
        Log::Warning(std::string(kTag) + "Next level file name missing.", this);
        ReturnToMainMenu();
        _victoryActionInProgress = false;
        co_return;
    }
    LevelBakeUtility::LoadResult loaded =
        co_await LevelBakeUtility::TryLoadAsync(LevelBakeUtility::ResolveRuntimeLevelPath(name));
    if (!IsAlive())
        co_return;
    if (!loaded.ok || !loaded.config)
    {
        Log::Warning(std::string(kTag) + "Failed to load next level: " + loaded.error, this);
        ReturnToMainMenu();
        _victoryActionInProgress = false;
        co_return;
    }
    // The config is stored before the summary opens, so it is already in place if the player
    // starts the level from there.
    RuntimeLevelConfigStore::Set(loaded.config);
    // The level context moves on only when the next level really starts: a cancelled summary leaves it on the
    // level just won, so Replay and a second Next still mean that level.
    auto commit = [next, progress]() mutable
    {
        LevelProgressRuntime::SetPendingLevel(next);
        progress.lastSelectedLevelId = next;
        LevelProgressStore::SaveAsync(progress, Engine::World::CancellationToken(), false).ForgetLogged();
    };
    // Comes before the summary is shown, so the victory buttons beneath it can no longer start an
    // action.
    PrepareVictoryPopupForTransition();
    Services::PreLevelRequest request;
    request.levelId = next;
    request.timeSeconds = std::max(loaded.config->TimeSeconds(), 0);
    request.primaryRule = static_cast<int32_t>(loaded.config->PrimaryRule());
    request.secondaryRule = static_cast<int32_t>(loaded.config->SecondaryRule());
    request.timeExtendCount = std::max(progress.timeExtendCount, 0);
    request.timeStopCount = std::max(progress.timeStopCount, 0);
    request.autoShelfCount = std::max(progress.autoShelfCount, 0);
    // Stays None when no summary service is set, which leads to the direct start below.
    Services::PreLevelShown shown = Services::PreLevelShown::None;
    if (const auto& show = CurrentServices().showPreLevelSummary)
    {
        // The callback may come after the screen is gone, so it holds a Ref and asks again. The
        // commit for result 0 touches nothing of the screen and therefore runs either way.
        Engine::World::Ref<EndScreenController> self = this;
        shown = show(request,
                     [self, commit](int32_t result) mutable
                     {
                         if (result == 0)
                             commit();
                         // Result 2 parks the commit before the victory popup is restored, since
                         // the level may still be started later from a summary that returns. Other
                         // non-zero results only restore the popup.
                         EndScreenController* screen = self.Get();
                         if (screen != nullptr && result == 2)
                             screen->KeepStartForReturningSummary(commit);
                         if (screen != nullptr)
                             screen->HandlePreLevelPopupClosedAfterVictoryNext(result);
                     });
    }
    switch (shown)
    {
    // The outcome arrives through the callback. The busy flag is released here, while the pending
    // flag goes on blocking the victory actions.
    case Services::PreLevelShown::Popup:
        _victoryActionInProgress = false;
        break;
    case Services::PreLevelShown::Fallback:
        // The fall-back summary gives no close call: its play button is the only way on.
        commit();
        HideVictoryPopup();
        _victoryActionInProgress = false;
        break;
    // Nothing will ask the player, so the level starts at once. The new config is pushed to the
    // loader before the interlude to the gameplay state is requested.
    case Services::PreLevelShown::None:
        HideVictoryPopup();
        commit();
        LevelRuntimeLoader::PushPreview(loaded.config);
        ResetAfterRestart();
        RequestInterludeThen(victoryGameplayState);
        _victoryActionInProgress = false;
        break;
    }
}

// A defeat has no reward to collect, so only the interstitial comes before the main menu. An open
// continue request blocks it, as the two would decide the same screen differently.
Engine::World::Task<> EndScreenController::DefeatMainAsync()
{
    if (_defeatActionInProgress || _defeatContinueRequestInFlight)
        co_return;
    _defeatActionInProgress = true;
    UpdateDefeatContinueButtonState();
    co_await TryShowInterstitialAsync(kMatchFinished, false);
    if (!IsAlive())
        co_return;
    ReturnToMainMenu();
    _defeatActionInProgress = false;
    UpdateDefeatContinueButtonState();
}

Engine::World::Task<> EndScreenController::ReturnButtonAsync()
{
    RuntimeLevelPlaybackWatcher* watcher = playbackWatcher.Get();
    if (watcher == nullptr)
    {
        Log::Warning(std::string(kTag) + "Playback watcher missing, cannot return to config.", this);
        co_return;
    }
    // Only a result with stars has a reward to record; without one the return is requested
    // straight away.
    if (_lastStars > 0)
    {
        FinalizeRewardAmount();
        bool flight = false;
        co_await CollectCoinsNotingFailureAsync(victoryReturnButton.Get(), false, flight);
        if (!IsAlive())
            co_return;
    }
    // Read again because the watcher may have gone while the coins were being collected. The
    // pointer from the start served only to find out whether a return is possible at all.
    if (RuntimeLevelPlaybackWatcher* live = playbackWatcher.Get())
        live->RequestReturnToMenu();
}

// Passes the request on only when the screen's setting allows it and the local progress does not
// say ads were removed. If that progress cannot be read, the request goes on as if they were not.
Engine::World::Task<> EndScreenController::TryShowInterstitialAsync(const std::string& context, bool forceShow)
{
    if (!showInterstitialOnResultActions)
        co_return;
    try
    {
        if (LevelProgressStore::LoadLocalOnly().adsRemoved)
            co_return;
    }
    catch (const std::exception&)
    {
    }
    // Trimmed, and compared in lower case only: " End_Screen " becomes an empty placement, while
    // any other name keeps its own casing. The cast to unsigned char is needed because
    // std::tolower is undefined for negative values other than EOF.
    std::string placement = Engine::Core::Strings::Trim(interstitialPlacementName);
    std::string lowered = placement;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lowered == "end_screen")
        placement.clear();
    // An installed service takes the place of the orchestrator completely; the orchestrator is
    // used directly only when none is set.
    if (const auto& show = CurrentServices().showInterstitial)
    {
        co_await show(context, placement, forceShow);
        co_return;
    }
    InterstitialOrchestrator* orchestrator = InterstitialOrchestrator::GetOrCreate();
    if (orchestrator == nullptr)
        co_return;
    Engine::World::Task<> showing = orchestrator->TryShowIfDueAsync(context, placement, forceShow);
    co_await showing;
}

// Stores the level after the room as selected, so a room ending at 10 gives 11, and never less
// than 1. It works on local progress and touches no member of the screen.
Engine::World::Task<> EndScreenController::PersistSelectionAfterRoomCompleteAsync(int32_t roomEndId)
{
    LevelProgressData progress = LevelProgressStore::LoadLocalOnly();
    progress.lastSelectedLevelId = std::max(roomEndId + 1, 1);
    co_await LevelProgressStore::SaveAsync(progress, Engine::World::CancellationToken(), false);
}

// Hides the end screen, then asks for the main state directly, with no interlude between. Defeat
// uses the same target state as victory.
void EndScreenController::ReturnToMainMenu()
{
    HideEverything();
    DIVovoziDozo::EventBus::Publish(DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent(victoryMainState));
}

// Starts the played level again and returns true, or returns false with nothing changed when the
// loader has no config.
bool EndScreenController::TryRequestReplay()
{
    const LevelRuntimeLoader* levelLoader = loader.Get();
    const auto config = levelLoader != nullptr ? levelLoader->CurrentConfig() : nullptr;
    if (!config)
        return false;
    // Replay means the level just played, whatever was parked since.
    if (_playedLevelId > 0)
        LevelProgressRuntime::SetPendingLevel(_playedLevelId);
    // Falls back to the config's seed when no level is pending, so the copy still gets a number.
    const int32_t pending = LevelProgressRuntime::PendingLevelId();
    const int32_t levelNumber = pending > 0 ? pending : config->Seed();
    std::shared_ptr<const LevelRuntimeConfig> copy;
    try
    {
        // The trip through the blob builds a separate config instead of handing on the one just
        // played. If it throws or gives nothing, the old config is used, so the replay still
        // starts.
        copy = LevelBlobStatic::FromRuntimeConfig(config.get(), levelNumber, 1).ToRuntimeConfig();
    }
    catch (const std::exception& error)
    {
        Log::Warning(std::string(kTag) + "Replay copy failed: " + error.what(), this);
    }
    if (!copy)
        copy = config;
    // Store and loader both get the config before the transition is requested, because the
    // gameplay state is entered with it.
    RuntimeLevelConfigStore::Set(copy);
    LevelRuntimeLoader::PushPreview(copy);
    ResetAfterRestart();
    RequestInterludeThen(victoryGameplayState);
    return true;
}

void EndScreenController::ResetAfterRestart()
{
    HideEverything();
    RuntimeLevelPlaybackWatcher* watcher = playbackWatcher.Get();
    // Without an assigned watcher the scene is searched, inactive objects included, so a
    // switched-off watcher is reset too.
    if (watcher == nullptr)
        watcher = Engine::World::FindFirst<RuntimeLevelPlaybackWatcher>(Inactive::Include);
    if (watcher != nullptr)
        watcher->ResetReturnAvailability();
}

// Takes input away from the victory popup without hiding it, so it can come back if the summary is
// closed. RestoreVictoryPopupRoutine undoes each step except the pending flag, which is cleared
// before that routine starts.
void EndScreenController::PrepareVictoryPopupForTransition()
{
    _victoryNextTransitionPending = true;
    UnwireVictoryButtons();
    if (SceneObject* popup = _victoryPopup.Get())
    {
        auto* group = popup->GetComponent<Engine::UI::UiGroup>();
        if (group == nullptr)
            group = popup->AddComponent<Engine::UI::UiGroup>();
        group->SetInteractable(false);
        group->SetBlocksRaycasts(false);
    }
    ReleasePopupInputIsolation(_victoryIsolation);
}

// Result 0 means the level starts, so the popup stays as it is. For the others both flags are
// cleared, and an earlier restore is cancelled so that only one is running.
void EndScreenController::HandlePreLevelPopupClosedAfterVictoryNext(int32_t result)
{
    if (result == 0)
        return;
    _victoryActionInProgress = false;
    _victoryNextTransitionPending = false;
    CancelPendingRestore();
    _restoreRoutine = StartRoutine(RestoreVictoryPopupRoutine());
}

Engine::World::Routine EndScreenController::RestoreVictoryPopupRoutine()
{
    co_await Engine::World::Wait::NextFrame();
    // Cleared once the wait is over, so a later CancelPendingRestore does not try to stop a
    // routine that is already finishing.
    _restoreRoutine = {};
    SceneObject* popup = _victoryPopup.Get();
    if (popup == nullptr)
        co_return;
    if (auto* group = popup->GetComponent<Engine::UI::UiGroup>())
    {
        group->SetInteractable(true);
        group->SetBlocksRaycasts(true);
    }
    // Works because PrepareVictoryPopupForTransition unwired the buttons and so cleared the flag
    // that would make this return early.
    WireVictoryButtons();
    ApplyPopupInputIsolation(_victoryIsolation, popup);
}

// Parks the commit until a start of the level is seen on the bus. An earlier one is dropped first,
// so at most one is waiting.
void EndScreenController::KeepStartForReturningSummary(std::function<void()> start)
{
    DropStartForReturningSummary();
    _startForReturningSummary = std::move(start);
    Engine::World::Ref<EndScreenController> self = this;
    _returningSummaryWatch = DIVovoziDozo::EventBus::Subscribe<DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent>(
        [self](const DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent& request)
        {
            EndScreenController* screen = self.Get();
            if (screen == nullptr || request.TargetState() != AppState::Interlude)
                return;
            using DIVovoziDozo::SceneFlow::SceneFlowInterludeContext;
            // A request for the interlude does not say where it leads, so the context is asked
            // too. Only an interlude on its way to gameplay counts as a start; one leading
            // elsewhere leaves the commit parked.
            if (!SceneFlowInterludeContext::HasPendingTarget() ||
                SceneFlowInterludeContext::PendingTarget() != AppState::Gameplay)
                return;
            // Moved into a local first, because the drop empties the field. The subscription is
            // gone before the commit runs, so it runs once.
            std::function<void()> start = std::move(screen->_startForReturningSummary);
            screen->DropStartForReturningSummary();
            if (start)
                start();
        });
}

// Can be called with nothing parked. The victory actions call it first: a replay also goes through
// an interlude, and a commit still waiting could then move the progress on to the next level.
void EndScreenController::DropStartForReturningSummary()
{
    _startForReturningSummary = nullptr;
    if (_returningSummaryWatch.IsValid())
        DIVovoziDozo::EventBus::Unsubscribe<DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent>(
            _returningSummaryWatch);
    _returningSummaryWatch = {};
}

void EndScreenController::CancelPendingRestore()
{
    if (_restoreRoutine.IsRunning())
        StopRoutine(_restoreRoutine);
    _restoreRoutine = {};
}

} // namespace QLX::Playground
