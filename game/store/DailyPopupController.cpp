/*
 * Drives the daily-reward popup from the cached daily state to the day cells and from a click to
 * the server. Creation binds the cells with claiming still off; start refreshes the profile,
 * computes the UI state from the cache and pushes it into the cells. A claim goes to the server,
 * its answer goes into the cache, and the UI state is computed again from there, so the cache must
 * be updated before each recompute. One flag blocks further claims and closing while a claim is
 * running. Destruction cancels the pending refresh and unhooks the gates.
 */
#include "game/store/DailyPopupController.h"

#include "framework/audio/SoundComponents.h"
#include "game/ads/RewardedGateButton.h"
#include "game/home/HomeScreenController.h"
#include "game/shared/StorePurchaseEvents.h"
#include "game/state/CloudCodeApi.h"
#include "game/state/PlayerStateCache.h"
#include "game/store/DailyItemView.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/anim/ParticleSystemRenderer.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/CancellationTokenSource.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/KitPopup.h"

#include <algorithm>
#include <optional>

namespace QLX::Playground::UI::Daily
{
namespace
{

using Engine::Core::Log;
using QLX::Playground::UI::Store::StorePurchaseEvents;
using QLX::Playground::UI::Store::StorePurchaseUpdate;

constexpr const char* kDateFormat = "yyyy-MM-dd";
// Days 0 to 30 fit in the masks; stopping there keeps the shifts below the sign bit of a 32-bit
// int.
constexpr int kMaskDays = 31;

std::string TodayUtc()
{
    return Engine::Core::Clock::UtcNow().ToString(kDateFormat);
}

// Days since 1970-01-01 of a strict "yyyy-MM-dd" date; none for anything else.
std::optional<int64_t> DayNumber(const std::string& text)
{
    Engine::Core::DateTime date;
    // The length check comes first, so text of another length is rejected before parsing.
    if (text.size() != 10 ||
        !Engine::Core::DateTime::TryParseExact(text, kDateFormat, date, Engine::Core::DateTimeKind::Utc))
        return std::nullopt;
    // The parsed date carries no time of day, so the division is exact: "1970-01-02" gives 86400 /
    // 86400 = 1.
    return date.ToUnixSeconds() / 86400;
}

// An index outside the mask reads as not set, so callers may pass any day without checking it.
bool Bit(int mask, int index)
{
    return index >= 0 && index < kMaskDays && (mask & (1 << index)) != 0;
}

// Keeps just the items that were really gained, leaving out zero and negative deltas, so the map
// may be empty.
StorePurchaseUpdate::ItemMap Positive(const DailyRewardGrant& grant)
{
    StorePurchaseUpdate::ItemMap deltas;
    if (grant.timeExtendDelta > 0)
        deltas[CloudItemIds::TimeExtend] = grant.timeExtendDelta;
    if (grant.timeStopDelta > 0)
        deltas[CloudItemIds::TimeStop] = grant.timeStopDelta;
    if (grant.autoShelfDelta > 0)
        deltas[CloudItemIds::AutoShelf] = grant.autoShelfDelta;
    return deltas;
}

} // namespace

DailyPopupController::DailyPopupController() = default;
DailyPopupController::~DailyPopupController() = default;

// ---- day list

void DailyPopupController::OnCreate()
{
    BuildDayList();
}

void DailyPopupController::DropBindings()
{
    // The subscriptions needed for Remove live in the bindings, so the handlers must go before the
    // list is cleared. A gate that no longer exists is passed over.
    for (auto& binding : _bindings)
        if (auto* gate = binding.X2RewardedGate.Get())
            gate->Authorized.Remove(binding.RewardAuthorizedHandler);
    _bindings.clear();
}

void DailyPopupController::BuildDayList()
{
    DropBindings();
    for (const auto& root : dayItemRoots)
    {
        auto* object = root.Get();
        if (object == nullptr)
            continue;
        auto* view = object->GetComponent<DailyItemView>();
        if (view == nullptr)
            continue;
        // The same view listed under two roots would hook its gate twice, and one authorised ad
        // would then start two claims.
        const bool taken = std::any_of(_bindings.begin(), _bindings.end(),
                                       [view](const DailyItemBinding& b) { return b.View.Get() == view; });
        if (taken)
            continue;
        DailyItemBinding binding;
        // Views count from 1 and bindings from 0: view day 1 becomes index 0, the bit position
        // used in the masks.
        binding.DayIndex = std::max(view->DayIndex() - 1, 0);
        binding.View = view;
        binding.X2RewardedGate = view->EnsureX2RewardedGate();
        const int day = binding.DayIndex;
        // The handlers hold this reference and not a raw pointer, so a click or an ad result that
        // arrives after the popup is gone finds null and does nothing.
        const Engine::World::Ref<DailyPopupController> self(this);
        view->BindClaim(
            [self, day]
            {
                if (auto* popup = self.Get())
                    popup->ClaimAsync(day, 1).ForgetLogged();
            });
        // The doubled claim starts from the gate's authorisation, not from the button's click,
        // which is left to the gate.
        if (auto* gate = binding.X2RewardedGate.Get())
            binding.RewardAuthorizedHandler = gate->Authorized.Add(
                [self, day]
                {
                    if (auto* popup = self.Get())
                        popup->ClaimAsync(day, 2).ForgetLogged();
                });
        _bindings.push_back(std::move(binding));
    }
    // Cells of the same day keep their order in dayItemRoots.
    std::stable_sort(_bindings.begin(), _bindings.end(),
                     [](const DailyItemBinding& a, const DailyItemBinding& b) { return a.DayIndex < b.DayIndex; });
    if (_bindings.empty())
        Log::Warning("[DAILY_GIFT] No daily items bound. Configure dayItemRoots in the prefab.");
    // The profile is not ready yet at this point, so this leaves the bound cells without an active
    // claim button until the refresh finishes.
    ApplyUiState();
}

int DailyPopupController::DayCount() const
{
    int count = 0;
    // The highest day counts, not the number of cells: cells for days 1, 2 and 7 give 7, so a gap
    // does not shorten the cycle. Without bindings the result is 0.
    for (const auto& binding : _bindings)
        count = std::max(count, binding.DayIndex + 1);
    return count;
}

// ---- state

DailyPopupController::DailyUiState DailyPopupController::ComputeUiState(int dayCount, const CloudDailyState* daily,
                                                                        bool profileReady, const std::string& todayUtc)
{
    if (dayCount <= 0)
        return {};
    // With no cached daily state the first day is offered, provided the profile is ready.
    if (daily == nullptr)
        return {0, 0, 0, profileReady};
    // A claimable day within the row is taken from the server as it stands, together with its
    // visible masks; the date arithmetic below runs when that index is out of range. Negative
    // masks become 0.
    if (daily->claimableDayIndex >= 0 && daily->claimableDayIndex < dayCount)
        return {daily->claimableDayIndex, std::max(daily->visibleClaimMask, 0), std::max(daily->visibleMissedMask, 0),
                daily->canClaimToday};
    const auto start = DayNumber(daily->cycleStartDateUtc);
    const auto today = DayNumber(todayUtc);
    // Without two readable dates the cycle position is unknown, so the row falls back to its first
    // day.
    if (!start || !today)
        return {0, 0, 0, true};
    // A start date later than today counts as day 0 and not as a negative day.
    int64_t days = std::max<int64_t>(*today - *start, 0);
    // Past the end of the row a new cycle begins with empty masks: with 7 days, a start on
    // 2024-01-01 and today 2024-01-10, 9 days have passed and 9 % 7 = 2, the third day.
    if (days >= dayCount)
        return {static_cast<int>(days % dayCount), 0, 0, true};
    const int claim = std::max(daily->claimMask, 0);
    const int missed = std::max(daily->missedMask, 0);
    const int day = static_cast<int>(std::min<int64_t>(days, dayCount - 1));
    // A day marked both claimed and missed is shown as claimed. Earlier days marked as neither are
    // then added as missed: on day 3 with claim mask 5 (days 0 and 2) and no missed days, bit 1 is
    // added, giving 2.
    int visibleMissed = missed & ~claim;
    for (int i = 0; i < day && i < kMaskDays; ++i)
        if (!Bit(claim, i) && !Bit(missed, i))
            visibleMissed |= 1 << i;
    // Today is closed when it is already claimed or missed. A day beyond bit 30 has no mask bit
    // and so counts as open.
    const bool blocked = day <= 30 && (Bit(claim, day) || Bit(visibleMissed, day));
    return {day, claim, visibleMissed, !blocked};
}

void DailyPopupController::RecomputeUiState()
{
    CloudDailyState daily;
    // A failed read is passed on as null, so that the default record is not mistaken for a real
    // cycle.
    const bool hasDaily = PlayerStateCache::TryGetDaily(daily);
    _uiState = ComputeUiState(DayCount(), hasDaily ? &daily : nullptr, _profileReady, TodayUtc());
}

void DailyPopupController::ApplyUiState()
{
    for (const auto& binding : _bindings)
    {
        auto* view = binding.View.Get();
        if (view == nullptr)
            continue;
        const int d = binding.DayIndex;
        const bool claimed = Bit(_uiState.VisibleClaimMask, d);
        const bool missed = !claimed && Bit(_uiState.VisibleMissedMask, d);
        // The button needs a ready profile, no claim under way, and the state's permission for
        // exactly this day. The claim flag is part of the test, so ApplyUiState has to run after
        // each change of that flag.
        const bool claimable =
            _profileReady && !_claimInProgress && _uiState.CanClaimToday && d == _uiState.ClaimableDayIndex;
        view->SetResolutionState(claimed, missed);
        view->SetInteractable(claimable);
        view->SetClaimableHighlight(claimable);
    }
}

// ---- start and refresh

void DailyPopupController::OnStart()
{
    // Must exist before the refresh starts, because RefreshAsync takes its token from here.
    _lifetime = std::make_shared<Engine::World::CancellationTokenSource>();
    RefreshAsync().ForgetLogged();
}

Engine::World::Task<> DailyPopupController::RefreshAsync()
{
    // When no online profile is required the server is not asked, and the popup works from the
    // cache as it is.
    bool ready = !requireOnlineProfile;
    if (requireOnlineProfile)
    {
        // RefreshAsync is public and may run before OnStart; it then goes on with a default token.
        const Engine::World::CancellationToken token =
            _lifetime ? _lifetime->Token() : Engine::World::CancellationToken{};
        bool answered = false;
        try
        {
            answered = co_await PlayerStateCache::RefreshAsync({}, false, token, true);
        }
        catch (const Engine::Core::OperationCanceledError&)
        {
            // A cancelled refresh leaves the UI state as it was.
            co_return;
        }
        // The popup can be destroyed during the wait, so this is checked before its members are
        // used again.
        if (!IsAlive())
            co_return;
        // An answer alone is not enough: the cache must also report being online, or claiming
        // stays off.
        ready = answered && PlayerStateCache::IsOnline();
        if (!ready)
            Log::Warning("[DAILY_GIFT] Player profile is offline; daily claim disabled.");
    }
    _profileReady = ready;
    RecomputeUiState();
    ApplyUiState();
    if (verboseLogs)
        Log::Info(Engine::Core::Format("{0} Refresh online={1} canClaim={2} claimableDay={3} claimMask={4} "
                                       "missedMask={5}",
                                       LogTag, _profileReady, _uiState.CanClaimToday, _uiState.ClaimableDayIndex + 1,
                                       _uiState.VisibleClaimMask, _uiState.VisibleMissedMask));
}

// ---- claim

Engine::World::Task<> DailyPopupController::ClaimAsync(int dayIndex, int multiplier)
{
    // A second click or ad result during the wait ends here, because the flag is set before the
    // call is awaited.
    if (_claimInProgress)
        co_return;
    if (!_profileReady)
    {
        Log::Warning("[DAILY_GIFT] Claim ignored: profile offline.");
        co_return;
    }
    // Checked again although the buttons follow the same state, since ClaimAsync is public and an
    // ad may finish after the claimable day has changed.
    if (dayIndex != _uiState.ClaimableDayIndex || !_uiState.CanClaimToday)
    {
        if (verboseLogs)
            Log::Info(Engine::Core::Format("{0} Claim ignored day={1} claimable={2} canClaim={3}", LogTag, dayIndex + 1,
                                           _uiState.ClaimableDayIndex + 1, _uiState.CanClaimToday));
        co_return;
    }
    // Anything below 2 is sent as 1 and anything above as 2, so 0 gives 1 and 5 gives 2.
    const int sent = multiplier >= 2 ? 2 : 1;
    _claimInProgress = true;
    ApplyUiState();
    std::optional<ClaimDailyRewardResponse> answer;
    try
    {
        answer = co_await CloudCodeApi::ClaimDailyRewardAsync(dayIndex, sent);
    }
    catch (...)
    {
        // The flag has to drop before the cells are updated, or their buttons would stay off after
        // a failed call. The exception then goes on to the task's caller.
        _claimInProgress = false;
        if (IsAlive())
            ApplyUiState();
        throw;
    }
    _claimInProgress = false;
    if (!IsAlive())
        co_return;
    if (!answer)
    {
        Log::Warning("[DAILY_GIFT] Claim failed: cloud response null.");
        ApplyUiState();
        co_return;
    }
    if (!answer->success)
    {
        Log::Warning("[DAILY_GIFT] Claim rejected reason='" + (answer->reason.empty() ? "unknown" : answer->reason) +
                     "'.");
        // A rejection is handed to the cache too, so the cells are recomputed from what it holds
        // afterwards and not from the state that led to the refused claim.
        PlayerStateCache::ApplyClaimDailyResponse(answer);
        RecomputeUiState();
        ApplyUiState();
        co_return;
    }
    // The cache comes first: both the recompute and the totals in the event below are read from
    // it.
    PlayerStateCache::ApplyClaimDailyResponse(answer);
    HomeScreenController::MarkDailyPopupSeenTodayLocal();
    RecomputeUiState();
    ApplyUiState();
    PlayCollectFeedback();
    const DailyRewardGrant grant = answer->reward.value_or(DailyRewardGrant{});
    // Carries new totals and gains side by side: the totals come from the cache after the claim,
    // the gains from the reward. Without a reward the gains are 0 and an empty map, while the
    // totals are still sent.
    StorePurchaseEvents::Raise(
        StorePurchaseUpdate(StorePurchaseUpdate::DailyPurchaseId(dayIndex), std::max(PlayerStateCache::GetCoins(), 0),
                            answer->reward ? std::max(grant.coinsDelta, 0) : 0,
                            StorePurchaseUpdate::ItemMap{
                                {CloudItemIds::TimeExtend, PlayerStateCache::GetItemCount(CloudItemIds::TimeExtend)},
                                {CloudItemIds::TimeStop, PlayerStateCache::GetItemCount(CloudItemIds::TimeStop)},
                                {CloudItemIds::AutoShelf, PlayerStateCache::GetItemCount(CloudItemIds::AutoShelf)}},
                            answer->reward ? Positive(grant) : StorePurchaseUpdate::ItemMap{}));
    Log::Info(Engine::Core::Format("{0} Claimed day={1} x{2}", LogTag, dayIndex < 0 ? 1 : dayIndex + 1, sent));
}

// ---- feedback

void DailyPopupController::PlayCollectFeedback()
{
    if (auto* sound = _collectedSFX.Get())
        sound->Play();
    // The effect is looked for under the configured parent, or under the popup itself when none is
    // set.
    Engine::World::SceneObject& searchRoot = collectSuccessVfxParent ? *collectSuccessVfxParent.Get() : Object();
    Engine::World::SceneObject* effect = nullptr;
    if (!collectSuccessVfxPrefab.empty())
    {
        // Inactive objects are included because the effect may be switched off until it is played.
        // The first object with the configured name is taken.
        for (auto* system : searchRoot.GetAllInChildren<Engine::World::Component>(Engine::World::Inactive::Include))
            if (system->Object().Name() == collectSuccessVfxPrefab)
            {
                effect = &system->Object();
                break;
            }
    }
    // With no name configured, or no match for it, the first particle system found stands in.
    if (effect == nullptr)
        if (auto* system =
                searchRoot.GetInChildren<Engine::Anim::ParticleSystem>(Engine::World::Inactive::Include, false))
        {
            // The object below the search root that holds the system.
            Engine::World::Transform* at = &system->Transform();
            // Climbs to the child directly under the search root, so the whole effect is switched
            // on and not just one part: for root/Burst/Sparks it ends at Burst.
            while (at->Parent() != nullptr && at->Parent() != &searchRoot.Transform())
                at = at->Parent();
            effect = &at->Object();
        }
    if (effect == nullptr)
    {
        Log::Warning("[DAILY_GIFT] Collect VFX instance not found in popup hierarchy.");
        return;
    }
    // Sorting is set before the effect is switched on, so it does not first show at its old order.
    AlignSorting(*effect);
    effect->SetActive(true);
    const auto systems = effect->GetAllInChildren<Engine::Anim::ParticleSystem>(Engine::World::Inactive::Include);
    for (auto* system : systems)
    {
        // Clearing leftover particles first makes a repeated claim play the effect from its
        // beginning.
        system->Stop(true, Engine::Anim::ParticleSystemStopBehavior::StopEmittingAndClear);
        system->Play(true);
    }
    if (verboseLogs)
        Log::Info(
            Engine::Core::Format("{0} Collect VFX played systems={1}.", LogTag, static_cast<int>(systems.size())));
}

void DailyPopupController::AlignSorting(Engine::World::SceneObject& effect)
{
    Engine::UI::Canvas* best = nullptr;
    Engine::UI::Canvas* nearest = nullptr;
    // Walks from the popup up to the top of the hierarchy. `nearest` keeps the first canvas met;
    // `best` takes the highest order among canvases that sort on their own or have an order other
    // than 0.
    for (Engine::World::Transform* at = &Transform(); at != nullptr; at = at->Parent())
    {
        auto* canvas = at->Object().GetComponent<Engine::UI::Canvas>();
        if (canvas == nullptr)
            continue;
        if (nearest == nullptr)
            nearest = canvas;
        // On a tie the canvas further up wins: later (higher) ones replace earlier ones.
        if ((canvas->OwnSorting() || canvas->SortingOrder() != 0) &&
            (best == nullptr || canvas->SortingOrder() >= best->SortingOrder()))
            best = canvas;
    }
    Engine::UI::Canvas* canvas = best != nullptr ? best : nearest;
    if (canvas == nullptr)
    {
        Log::Warning("[DAILY_GIFT] Collect VFX sorting alignment skipped: popup canvas not found.");
        return;
    }
    // Inactive renderers are included, since the effect may still be switched off when this runs.
    const auto renderers =
        effect.GetAllInChildren<Engine::Anim::ParticleSystemRenderer>(Engine::World::Inactive::Include);
    if (renderers.empty())
    {
        if (verboseLogs)
            Log::Info("[DAILY_GIFT] Collect VFX sorting alignment skipped: no particle renderers found.");
        return;
    }
    // The offset is at least 1, so the effect sorts above the canvas whatever is configured:
    // canvas order 20 gives 30 with offset 10, and 21 with offset 0 or below.
    const int order = canvas->SortingOrder() + std::max(collectSuccessVfxSortingOffset, 1);
    for (auto* renderer : renderers)
    {
        renderer->SetSortingLayer(canvas->SortingLayer());
        renderer->SetSortingOrder(order);
    }
    if (verboseLogs)
        Log::Info(Engine::Core::Format("{0} Collect VFX sorting aligned layerId={1} order={2} renderers={3}.", LogTag,
                                       canvas->SortingLayer(), order, static_cast<int>(renderers.size())));
}

// ---- close

void DailyPopupController::RequestClose()
{
    // Closing waits until the claim has ended; the request is dropped, not queued.
    if (_claimInProgress)
        return;
    // The local mark is set before the server is told, so it holds even if that call gets no
    // answer.
    HomeScreenController::MarkDailyPopupSeenTodayLocal();
    MarkSeenOnServerAsync().ForgetLogged();
    // A KitPopup on the same object does its own closing; without one the object is destroyed
    // directly.
    if (auto* kit = GetComponent<Engine::UI::KitPopup>())
    {
        kit->Close();
        return;
    }
    Engine::World::Destroy(Object());
}

Engine::World::Task<> DailyPopupController::MarkSeenOnServerAsync()
{
    const std::optional<MarkDailyPopupSeenResponse> answer = co_await CloudCodeApi::MarkDailyPopupSeenAsync();
    if (!answer)
    {
        if (verboseLogs)
            Log::Warning("[DAILY_GIFT] Popup seen sync skipped: cloud response null.");
        co_return;
    }
    // The cache takes the answer even if the popup has been closed meanwhile; just the popup's own
    // state needs it alive.
    PlayerStateCache::ApplyMarkDailyPopupSeenResponse(answer);
    if (IsAlive())
        RecomputeUiState();
}

void DailyPopupController::OnDestroy()
{
    if (_lifetime)
    {
        // Cancelling comes before disposing, so a refresh still waiting on the token is told to
        // stop. It then leaves through its cancellation branch.
        _lifetime->Cancel();
        _lifetime->Dispose();
    }
    // The gates must not keep handlers of a popup that is going away.
    DropBindings();
}

const Engine::Core::FieldList& DailyPopupController::Fields()
{
    using D = DailyPopupController;
    // RequestClose is listed along with the fields, so it can be reached by that name as well as
    // by direct call.
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<D>()
            .Add("dayItemRoots", &D::dayItemRoots)
            .Add("requireOnlineProfile", &D::requireOnlineProfile)
            .Add("collectSuccessVfxPrefab", &D::collectSuccessVfxPrefab)
            .Add("collectSuccessVfxParent", &D::collectSuccessVfxParent)
            .Add("collectSuccessVfxSortingOffset", &D::collectSuccessVfxSortingOffset)
            .Add("_collectedSFX", &D::_collectedSFX)
            .Add("verboseLogs", &D::verboseLogs)
            .Method("RequestClose", &D::RequestClose);
    return list;
}

} // namespace QLX::Playground::UI::Daily
