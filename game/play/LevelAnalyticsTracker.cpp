/*
 * Collects the facts of one level run and turns the first ending into a single analytics event.
 * The loader's configured event starts a run by resetting the counters and flags, which board,
 * interaction, booster and ad callbacks then fill. Timer expiry, victory and quit all go through
 * Finalize, where `_sent` lets just the first one through until the next configuration. Listeners
 * are attached on enable and detached on disable, and the objects actually subscribed to are
 * remembered apart from the public references, so those can be rebound in between.
 */
#include "game/play/LevelAnalyticsTracker.h"

#include "game/board/BoardController.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/RuleId.h"
#include "game/play/ScoringConfig.h"
#include "game/play/ScoringService.h"
#include "game/state/LevelProgressRuntime.h"

#include "framework/core/ServicesLocator.h"
#include "framework/services/analytics/IAnalyticsService.h"

#include "platform/app/App.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/Find.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace QLX::Playground
{

using namespace QLX::Runtime;
using DIVovoziDozo::Services::Analytics::AnalyticsParameters;
using DIVovoziDozo::Services::Analytics::IAnalyticsService;
using Engine::World::Inactive;

namespace
{
LevelAnalyticsTracker::InteractionHooks& Hooks()
{
    // Being a function-local static, the hooks are built on first use, so another module can
    // register them without depending on static initialization order.
    static LevelAnalyticsTracker::InteractionHooks hooks;
    return hooks;
}

const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

bool IsBlank(const std::string& text)
{
    // An empty string counts as blank too, since the search finds no character and returns npos.
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}
} // namespace

void LevelAnalyticsTracker::SetInteractionHooks(InteractionHooks hooks)
{
    // Replaces both hooks at once. Trackers already running notice nothing until their next lookup
    // or subscription, so registration should come before they are created.
    Hooks() = std::move(hooks);
}

LevelAnalyticsTracker::LevelAnalyticsTracker() = default;
LevelAnalyticsTracker::~LevelAnalyticsTracker() = default;

const Engine::Core::FieldList& LevelAnalyticsTracker::Fields()
{
    using T = LevelAnalyticsTracker;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<T>()
                                                    .Add("eventName", &T::eventName)
                                                    .Add("sendInReleaseOnly", &T::sendInReleaseOnly)
                                                    .Add("loader", &T::loader)
                                                    .Add("boardController", &T::boardController)
                                                    .Add("interactionController", &T::interactionController)
                                                    .Add("timer", &T::timer)
                                                    .Add("endScreen", &T::endScreen);
    return list;
}

void LevelAnalyticsTracker::OnCreate()
{
    // References that are already set win; the scene is searched only for those left empty.
    if (!loader)
        loader = Engine::World::FindFirst<LevelRuntimeLoader>();
    if (!boardController)
        boardController = Engine::World::FindFirst<BoardController>();
    if (!timer)
        timer = Engine::World::FindFirst<HUDTimer>();
    if (!interactionController && Hooks().find)
        interactionController = Hooks().find();
}

void LevelAnalyticsTracker::OnEnable()
{
    Subscribe();
}

void LevelAnalyticsTracker::OnDisable()
{
    Unsubscribe();
}

void LevelAnalyticsTracker::Bind(BoardController* controller, LevelRuntimeLoader* runtimeLoader, HUDTimer* hudTimer,
                                 Engine::World::Component* endScreenController)
{
    // These three sources and the end screen are overwritten even with null, unlike the
    // interaction controller below, which is looked up only while it is unset.
    boardController = controller;
    loader = runtimeLoader;
    timer = hudTimer;
    endScreen = endScreenController;
    if (!interactionController && Hooks().find)
        interactionController = Hooks().find();
    if (IsActiveAndEnabled())
    {
        // Unsubscribing after the references have changed still detaches from the old objects,
        // because it works from the `_subscribed` copies. Without this step the old sources would
        // keep reporting into this run.
        Unsubscribe();
        Subscribe();
    }
}

void LevelAnalyticsTracker::Subscribe()
{
    // Each source is optional: a missing one is skipped, and its part of the event keeps its reset
    // value.
    if (auto* target = loader.Get())
    {
        target->LevelConfigured.Add(this, &LevelAnalyticsTracker::OnLevelConfigured);
        _subscribedLoader = target;
    }
    if (auto* board = boardController.Get())
    {
        board->SwapCountChanged.Add(this, &LevelAnalyticsTracker::OnSwapCountChanged);
        _subscribedBoard = board;
    }
    if (auto* countdown = timer.Get())
    {
        countdown->TimerExpired.Add(this, &LevelAnalyticsTracker::OnTimerExpired);
        _subscribedTimer = countdown;
    }
    // The callback captures this tracker by raw pointer, so the returned function is kept and has
    // to run before the tracker goes away.
    if (auto* interaction = interactionController.Get(); interaction != nullptr && Hooks().subscribeSwapFailed)
        _unsubscribeInteraction = Hooks().subscribeSwapFailed(*interaction, [this] { NotifySwapFailed(); });
}

void LevelAnalyticsTracker::Unsubscribe()
{
    if (auto* target = _subscribedLoader.Get())
        target->LevelConfigured.Remove(this, &LevelAnalyticsTracker::OnLevelConfigured);
    if (auto* board = _subscribedBoard.Get())
        board->SwapCountChanged.Remove(this, &LevelAnalyticsTracker::OnSwapCountChanged);
    if (auto* countdown = _subscribedTimer.Get())
        countdown->TimerExpired.Remove(this, &LevelAnalyticsTracker::OnTimerExpired);
    if (_unsubscribeInteraction)
        _unsubscribeInteraction();
    // Clearing the function and the references makes a second call harmless, which Bind relies on
    // when nothing is subscribed yet.
    _unsubscribeInteraction = nullptr;
    _subscribedLoader = nullptr;
    _subscribedBoard = nullptr;
    _subscribedTimer = nullptr;
}

void LevelAnalyticsTracker::OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>&)
{
    // With the default setting, a run in the editor or a debug build is inactive: it is still
    // tracked, but Finalize stops before building the event.
    _active = !sendInReleaseOnly || (!Engine::App::App::IsEditor() && !Engine::App::App::IsDebugBuild());
    // Reopens the tracker for a new result; without this reset a replayed level would never report
    // again.
    _sent = false;
    _levelId = LevelProgressRuntime::PendingLevelId();
    _swapsUsed = 0;
    _swapFailures = 0;
    _timeExtendUsed = _timePauseUsed = _autoShelfUsed = _adsRewardedUsed = false;
}

void LevelAnalyticsTracker::OnSwapCountChanged(int32_t count)
{
    // The board reports a running count, so it replaces the stored value instead of being added to
    // it.
    _swapsUsed = count;
}

void LevelAnalyticsTracker::NotifySwapFailed()
{
    ++_swapFailures;
}

void LevelAnalyticsTracker::NotifyBoosterUsed(Booster booster)
{
    // Boosters are kept as flags, not counts, so using the same one twice in a run reports the
    // same as using it once.
    switch (booster)
    {
    case Booster::TimeExtend:
        _timeExtendUsed = true;
        break;
    case Booster::TimeStop:
        _timePauseUsed = true;
        break;
    case Booster::AutoShelf:
        _autoShelfUsed = true;
        break;
    }
}

void LevelAnalyticsTracker::NotifyRewardedAdCompleted()
{
    _adsRewardedUsed = true;
}

void LevelAnalyticsTracker::OnTimerExpired()
{
    Finalize("lose", 0, 0);
}

void LevelAnalyticsTracker::NotifyVictoryRewardsPersisted(int32_t stars, int32_t coins)
{
    // Out-of-range values are bounded before sending: 5 stars become 3, and -10 coins become 0.
    Finalize("win", std::clamp(stars, 0, 3), std::max(coins, 0));
}

void LevelAnalyticsTracker::NotifyVictoryReplayRequested(int32_t stars, int32_t coins)
{
    // Sends the same "win" as the persisted rewards do; if both arrive in one run, the first one's
    // stars and coins are reported.
    Finalize("win", std::clamp(stars, 0, 3), std::max(coins, 0));
}

void LevelAnalyticsTracker::NotifyQuit()
{
    Finalize("quit", 0, 0);
}

float LevelAnalyticsTracker::ResolveStarBudgetSeconds(float totalSeconds, float speedThreshold)
{
    const float total = std::max(totalSeconds, 0.0f);
    // A threshold is the share of time that must be left over. With 120 seconds and a threshold of
    // 0.25, the budget is 120 * 0.75 = 90 seconds.
    return std::max(total * (1.0f - std::clamp(speedThreshold, 0.0f, 1.0f)), 0.0f);
}

int32_t LevelAnalyticsTracker::DurationMilliseconds(float timeSeconds, float timeRemaining)
{
    // With 60 seconds allotted and 42.5 remaining, 17.5 are used, giving 17500. If more time
    // remains than was allotted, say 75 of 60, the result is 0 rather than negative.
    const float used = std::max(std::max(timeSeconds, 0.0f) - std::max(timeRemaining, 0.0f), 0.0f);
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(used) * 1000.0));
}

void LevelAnalyticsTracker::Finalize(const std::string& result, int32_t stars, int32_t coins)
{
    if (_sent)
        return;
    // Set before the activity check, so an inactive run is closed by its first ending as well.
    _sent = true;

    const LevelRuntimeLoader* source = loader.Get();
    const std::shared_ptr<const LevelRuntimeConfig> config = source != nullptr ? source->CurrentConfig() : nullptr;
    const HUDTimer* countdown = timer.Get();
    // Falls back to 0 when either the configuration or the timer is missing.
    const int32_t duration =
        config && countdown != nullptr
            ? DurationMilliseconds(static_cast<float>(config->TimeSeconds()), countdown->TimeRemaining())
            : 0;
    // The id captured at configuration is preferred, as the pending one may have changed since; it
    // is read again only if the captured id is not positive.
    const int32_t levelId = _levelId > 0 ? _levelId : LevelProgressRuntime::PendingLevelId();
    if (!_active)
        return;

    AnalyticsParameters parameters;
    parameters.emplace_back("level_id", levelId);
    parameters.emplace_back("result", result);
    parameters.emplace_back("duration_ms", duration);
    parameters.emplace_back("stars", stars);
    parameters.emplace_back("moves_used", _swapsUsed);
    parameters.emplace_back("errors_count", _swapFailures);
    parameters.emplace_back("coins_delta", coins);
    // Flags go out as the integers 0 and 1, not as booleans.
    parameters.emplace_back("booster_time_extend_used", int32_t{_timeExtendUsed ? 1 : 0});
    parameters.emplace_back("booster_time_pause_used", int32_t{_timePauseUsed ? 1 : 0});
    parameters.emplace_back("auto_shelf_used", int32_t{_autoShelfUsed ? 1 : 0});
    parameters.emplace_back("ads_rewarded_used", int32_t{_adsRewardedUsed ? 1 : 0});
    parameters.emplace_back("time_system_version", std::string(TimeSystemVersion));
    const std::string version = Engine::App::App::Version();
    parameters.emplace_back("level_batch_version", IsBlank(version) ? std::string("unknown") : version);
    // Without a configuration these parameters are left out entirely, so the event still goes out
    // with the run's own facts.
    if (config)
    {
        parameters.emplace_back("primary_rule", std::string(RuleIdName(config->PrimaryRule())));
        parameters.emplace_back("secondary_rule", std::string(RuleIdName(config->SecondaryRule())));
        parameters.emplace_back("shelves", config->Dimensions().Shelves());
        parameters.emplace_back("rows_per_shelf", config->Dimensions().RowsPerShelf());
        parameters.emplace_back("groups_per_shelf", config->LogicalBandsPerShelf());
        parameters.emplace_back("time_allocated_s", config->TimeSeconds());
        parameters.emplace_back("estimated_min_swaps", std::max(config->EstimatedMinSwaps(), 0.0f));
        const ScoringService* scoring = ScoringService::Instance();
        // The star budgets need the scoring service and its configuration; if either is absent,
        // both are omitted.
        if (const ScoringConfig* tuning = scoring != nullptr ? scoring->CurrentConfig() : nullptr)
        {
            const float total = static_cast<float>(config->TimeSeconds());
            parameters.emplace_back("star3_budget_s", ResolveStarBudgetSeconds(total, tuning->star3Speed));
            parameters.emplace_back("star2_budget_s", ResolveStarBudgetSeconds(total, tuning->star2Speed));
        }
    }

    std::shared_ptr<IAnalyticsService> service;
    std::ostringstream line;
    if (DIVovoziDozo::ServicesLocator::TryGet(service) && service)
    {
        // The returned flag only feeds the log line. A refused event is not retried, because
        // `_sent` is already set.
        const bool accepted = service->SendEvent(eventName, &parameters);
        line << LevelResultLogTag << " event='" << eventName << "' result='" << result
             << "' sent=" << TrueFalse(accepted) << " level_id=" << levelId << " coins_delta=" << coins << " provider='"
             << service->ProviderName() << "' available=" << TrueFalse(service->IsAvailable())
             << " initialized=" << TrueFalse(service->IsInitialized());
    }
    else
    {
        line << LevelResultLogTag << " event='" << eventName << "' result='" << result
             << "' sent=false level_id=" << levelId << " coins_delta=" << coins << " reason='service_missing'";
    }
    Engine::Core::Log::Info(line.str(), this);
}

} // namespace QLX::Playground
