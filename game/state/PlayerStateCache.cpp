/*
 * Holds the signed-in player's server state in one process-wide CacheState, which the methods here
 * reach through S(). An applied server answer first passes ResetForPlayer, then has its parts
 * cleaned and stored, and finally goes to the device through WriteMirror. RefreshAsync works out
 * what is missing and requests it, with a one-slot gate keeping refreshes apart.
 * TryHydrateFromLocalMirror runs the path backwards, from mirror to cache, and leaves the cache
 * offline so that the next refresh still asks the server. The ApplyLocal methods change memory
 * alone, and a later answer overwrites the values it carries.
 */
#include "game/state/PlayerStateCache.h"

#include "game/state/PlayerStateLocalMirror.h"
#include "platform/cloud/Auth.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/AsyncSemaphore.h"
#include "platform/io/JsonValue.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>

namespace QLX::Playground
{

using Engine::Core::Log;

namespace
{

struct CacheState
{
    // Shared so that a refresh can keep its own reference: ResetForTests may replace this state
    // while a coroutine still waits on or holds the gate.
    std::shared_ptr<Engine::World::AsyncSemaphore> gate = std::make_shared<Engine::World::AsyncSemaphore>(1, 1);
    std::map<int32_t, int32_t> levelStars;
    std::map<int32_t, int32_t> levelBestCoins;
    // Ids present in levelStars or levelBestCoins. While online, RefreshAsync does not request
    // these again, so each place that fills either map must add the id here too.
    std::set<int32_t> loadedLevels;
    std::optional<CloudWallet> wallet;
    std::optional<CloudProgressSummary> summary;
    std::optional<CloudDailyState> daily;
    // True after an applied answer, false after a failed or signed-out refresh and after
    // hydration. While false, RefreshAsync treats cached values as stale and fetches them again.
    bool isOnline = false;
    std::string cachedPlayerId;
};

CacheState& S()
{
    static CacheState state;
    return state;
}

int32_t ClampStars(int32_t stars)
{
    return std::clamp(stars, 0, 3);
}

int32_t Floor0(int32_t value)
{
    return std::max(value, 0);
}

CloudWallet Clean(CloudWallet w)
{
    w.coins = Floor0(w.coins);
    w.timeExtend = Floor0(w.timeExtend);
    w.timeStop = Floor0(w.timeStop);
    w.autoShelf = Floor0(w.autoShelf);
    return w;
}

CloudProgressSummary Clean(CloudProgressSummary s)
{
    s.totalStars = Floor0(s.totalStars);
    s.lastCompletedLevelId = Floor0(s.lastCompletedLevelId);
    return s;
}

// The claim masks must be cleaned before the missed masks, which drop the days already claimed:
// claimMask 5 (101) and missedMask 7 (111) leave missedMask 2 (010). A negative mask becomes 0.
// The last claim may go down to -1, the value ResetProgressCache uses for a fresh cycle, and the
// cycle length is at least 1.
CloudDailyState Clean(CloudDailyState d)
{
    d.claimableDayIndex = Floor0(d.claimableDayIndex);
    d.claimMask = Floor0(d.claimMask);
    d.visibleClaimMask = Floor0(d.visibleClaimMask);
    d.lastClaimDayIndex = std::max(d.lastClaimDayIndex, -1);
    d.missedMask = Floor0(d.missedMask) & ~d.claimMask;
    d.visibleMissedMask = Floor0(d.visibleMissedMask) & ~d.visibleClaimMask;
    d.cycleLength = std::max(d.cycleLength, 1);
    return d;
}

// An empty result stands for "no player", whether signed out or because the lookup threw; callers
// then leave the cache and mirror alone.
std::string CurrentPlayerId()
{
    try
    {
        if (!Engine::Cloud::Auth::IsSignedIn())
            return {};
        return Engine::Core::Strings::Trim(Engine::Cloud::Auth::PlayerId());
    }
    catch (...)
    {
        return {};
    }
}

// A signed-in player other than the one the cache holds: start again empty. A signed-out moment keeps the last
// player's state.
void ResetForPlayer()
{
    CacheState& s = S();
    const std::string id = CurrentPlayerId();
    // The first sign-in also passes this check, since cachedPlayerId starts empty, and so the
    // cache takes on its first owner.
    if (id.empty() || id == s.cachedPlayerId)
        return;
    s.levelStars.clear();
    s.levelBestCoins.clear();
    s.loadedLevels.clear();
    s.wallet.reset();
    s.summary.reset();
    s.daily.reset();
    s.isOnline = false;
    s.cachedPlayerId = id;
}

// An absent wallet means the answer did not carry one, not that the player has none, so the cached
// value stays. StoreSummary and StoreDaily follow the same rule.
void StoreWallet(const std::optional<CloudWallet>& wallet)
{
    if (wallet)
        S().wallet = Clean(*wallet);
}

void StoreSummary(const std::optional<CloudProgressSummary>& summary)
{
    if (summary)
        S().summary = Clean(*summary);
}

void StoreDaily(const std::optional<CloudDailyState>& daily)
{
    if (daily)
        S().daily = Clean(*daily);
}

// Adds or overwrites the levels in the answer and leaves the others in place, so partial answers
// build up the cache. The clamp differs by map: ClampStars for stars, Floor0 for coins.
template <class Clamp> void MergeLevels(const CloudLevelMap& from, std::map<int32_t, int32_t>& into, Clamp clamp)
{
    CacheState& s = S();
    // Answers list their levels in ascending order, so each entry lands right at the hint: a full state of a
    // thousand levels merges in linear time.
    auto mapHint = into.begin();
    auto setHint = s.loadedLevels.begin();
    for (const auto& [key, value] : from)
    {
        int64_t id = 0;
        // Keys arrive as text. They are parsed into 64 bits and range-checked before narrowing, so
        // "3000000000" is skipped instead of wrapping to another level's id.
        if (!Engine::IO::JsonValue::TryParseIntKey(key, id) || id < INT32_MIN || id > INT32_MAX)
            continue;
        // The hint for the next key is the position just after this one. A key out of order is
        // still stored correctly and merely costs a normal search.
        mapHint = std::next(into.insert_or_assign(mapHint, static_cast<int32_t>(id), clamp(value)));
        setHint = std::next(s.loadedLevels.insert(setHint, static_cast<int32_t>(id)));
    }
}

void ApplyStateAnswer(const PlayerStateAnswer& answer)
{
    StoreWallet(answer.wallet);
    StoreSummary(answer.progressSummary);
    MergeLevels(answer.levels, S().levelStars, ClampStars);
    MergeLevels(answer.levelBestCoins, S().levelBestCoins, Floor0);
    StoreDaily(answer.daily);
}

void WriteMirror()
{
    CacheState& s = S();
    // TryHydrateFromLocalMirror rejects a snapshot without a wallet, so there is no use in writing
    // one.
    if (!s.wallet)
        return;
    const std::string id = CurrentPlayerId();
    if (id.empty())
        return;
    PlayerStateSnapshot snapshot;
    snapshot.wallet = s.wallet;
    snapshot.progressSummary = s.summary;
    snapshot.daily = s.daily;
    // upper_bound(0) starts at the first positive id, leaving out zero and negative ids that
    // MergeLevels lets through. The source map is ascending, so each insertion belongs at the end.
    for (auto it = s.levelStars.upper_bound(0); it != s.levelStars.end(); ++it)
        snapshot.levels.emplace_hint(snapshot.levels.end(), it->first, ClampStars(it->second));
    for (auto it = s.levelBestCoins.upper_bound(0); it != s.levelBestCoins.end(); ++it)
        snapshot.levelBestCoins.emplace_hint(snapshot.levelBestCoins.end(), it->first, Floor0(it->second));
    PlayerStateLocalMirror::Save(id, snapshot);
}

// Gives the gate back however the refresh ends (answer, error or a frame dropped by an engine reset).
struct GateHold
{
    std::shared_ptr<Engine::World::AsyncSemaphore> gate;
    ~GateHold()
    {
        if (gate)
            gate->Release();
    }
};

} // namespace

bool PlayerStateCache::IsReady()
{
    return S().wallet.has_value();
}

bool PlayerStateCache::IsOnline()
{
    return S().isOnline;
}

Engine::World::Task<bool> PlayerStateCache::RefreshAsync(std::vector<int32_t> levelIds, bool includeProgressSummary,
                                                         Engine::World::CancellationToken cancellationToken,
                                                         bool forceRemote)
{
    // Checked before the gate, so a signed-out call returns at once, and reports false even with a
    // wallet cached.
    if (!CloudCodeApi::IsSignedIn())
    {
        S().isOnline = false;
        co_return false;
    }
    // A local reference keeps the semaphore alive across the waits below.
    std::shared_ptr<Engine::World::AsyncSemaphore> gate = S().gate;
    co_await gate->WaitAsync(cancellationToken);
    // Created only after the wait has succeeded: a cancelled wait throws before this line and must
    // not release a slot it never took.
    GateHold hold{gate};

    // The needs are worked out after the gate, because an earlier refresh may have fetched
    // everything this call was going to ask for.
    ResetForPlayer();
    CacheState& s = S();
    const bool needSummary = includeProgressSummary && (!s.summary || !s.isOnline || forceRemote);
    const bool needDaily = !s.daily || !s.isOnline;

    std::vector<int32_t> ids;
    // Offline or forced, the loaded levels are requested again as well. The set removes repeats
    // while keeping the order: 3, 3, 0, 5 becomes 3, 5.
    if (!s.isOnline || forceRemote)
    {
        std::set<int32_t> seen;
        for (const int32_t id : levelIds)
            if (id > 0 && seen.insert(id).second)
                ids.push_back(id);
    }
    else
    {
        // Online, only levels not yet loaded are requested.
        for (const int32_t id : levelIds)
            if (id > 0 && !s.loadedLevels.contains(id))
                ids.push_back(id);
    }

    // Nothing is missing, so no request is made. Being offline rules this out, which is how a
    // hydrated cache still gets its first real answer.
    if (s.wallet && s.isOnline && !needSummary && !forceRemote && !needDaily && ids.empty())
        co_return true;

    const std::optional<GetPlayerStateResponse> answer =
        co_await CloudCodeApi::GetPlayerStateAsync(std::move(ids), needSummary);
    if (answer)
    {
        ResetForPlayer();
        ApplyStateAnswer(*answer);
        S().isOnline = true;
        WriteMirror();
        co_return true;
    }
    // Cached values survive a failed request; the flag alone marks them as stale, and a cached
    // wallet still counts as a usable result.
    S().isOnline = false;
    co_return S().wallet.has_value();
}

bool PlayerStateCache::TryHydrateFromLocalMirror()
{
    if (!CloudCodeApi::IsSignedIn())
        return false;
    ResetForPlayer();
    const std::string id = CurrentPlayerId();
    if (id.empty())
        return false;
    PlayerStateSnapshot snapshot;
    // The cache has not been filled at this point, so a missing or wallet-less mirror leaves its
    // values as they were.
    if (!PlayerStateLocalMirror::TryLoad(id, snapshot) || !snapshot.wallet)
        return false;

    CacheState& s = S();
    StoreWallet(snapshot.wallet);
    StoreSummary(snapshot.progressSummary);
    StoreDaily(snapshot.daily);
    // Levels are replaced as a whole, unlike the merge for server answers, so the maps and
    // loadedLevels match the mirror exactly.
    s.levelStars.clear();
    s.levelBestCoins.clear();
    s.loadedLevels.clear();
    for (const auto& [level, stars] : snapshot.levels)
        if (level > 0)
        {
            s.levelStars[level] = ClampStars(stars);
            s.loadedLevels.insert(level);
        }
    for (const auto& [level, coins] : snapshot.levelBestCoins)
        if (level > 0)
        {
            s.levelBestCoins[level] = Floor0(coins);
            // Inserted here as well, since a level may have best coins without a stars entry.
            s.loadedLevels.insert(level);
        }
    // A copy from the device, not an answer: features that need fresh state still wait for the server.
    s.isOnline = false;
    return s.wallet.has_value();
}

// The output is reset first, so after false the caller holds a default wallet and not an old
// value. The other TryGet methods work the same way.
bool PlayerStateCache::TryGetWallet(CloudWallet& wallet)
{
    wallet = {};
    if (!S().wallet)
        return false;
    wallet = *S().wallet;
    return true;
}

bool PlayerStateCache::TryGetProgressSummary(CloudProgressSummary& summary)
{
    summary = {};
    if (!S().summary)
        return false;
    summary = *S().summary;
    return true;
}

bool PlayerStateCache::TryGetDaily(CloudDailyState& daily)
{
    daily = {};
    if (!S().daily)
        return false;
    daily = *S().daily;
    return true;
}

bool PlayerStateCache::TryGetLevelStars(int32_t levelId, int32_t& stars)
{
    stars = 0;
    const auto it = S().levelStars.find(levelId);
    if (it == S().levelStars.end())
        return false;
    stars = ClampStars(it->second);
    return true;
}

bool PlayerStateCache::TryGetLevelBestCoins(int32_t levelId, int32_t& bestCoins)
{
    bestCoins = 0;
    const auto it = S().levelBestCoins.find(levelId);
    if (it == S().levelBestCoins.end())
        return false;
    bestCoins = Floor0(it->second);
    return true;
}

std::optional<CloudWallet> PlayerStateCache::Wallet()
{
    return S().wallet;
}

std::optional<CloudProgressSummary> PlayerStateCache::ProgressSummary()
{
    return S().summary;
}

std::optional<CloudDailyState> PlayerStateCache::Daily()
{
    return S().daily;
}

int32_t PlayerStateCache::GetCoins()
{
    return S().wallet ? Floor0(S().wallet->coins) : 0;
}

// Returns 0 both for an unknown id and when no wallet is cached; IsReady tells the second case
// apart.
int32_t PlayerStateCache::GetItemCount(std::string_view itemId)
{
    const auto& wallet = S().wallet;
    if (!wallet)
        return 0;
    if (itemId == CloudItemIds::TimeExtend)
        return Floor0(wallet->timeExtend);
    if (itemId == CloudItemIds::TimeStop)
        return Floor0(wallet->timeStop);
    if (itemId == CloudItemIds::AutoShelf)
        return Floor0(wallet->autoShelf);
    return 0;
}

bool PlayerStateCache::IsLevelLoaded(int32_t levelId)
{
    return S().loadedLevels.contains(levelId);
}

size_t PlayerStateCache::LoadedLevelCount()
{
    return S().loadedLevels.size();
}

std::string PlayerStateCache::CachedPlayerId()
{
    return S().cachedPlayerId;
}

void PlayerStateCache::ApplyMatchResponse(const std::optional<ApplyMatchDeltasResponse>& response)
{
    if (!response)
        return;
    // Runs before the warning so that hasCachedDaily describes the current player, not a previous
    // one.
    ResetForPlayer();
    if (!response->daily)
        Log::Warning(std::string("[PlayerStateCache] ApplyMatchResponse missing daily payload. Keeping cached daily "
                                 "state. hasCachedDaily=") +
                     (S().daily ? "True" : "False") + " hasWalletPayload=" + (response->wallet ? "True" : "False") +
                     " hasSummaryPayload=" + (response->progressSummary ? "True" : "False") +
                     " levelsCount=" + std::to_string(response->levels.size()) + ".");
    ApplyStateAnswer(*response);
    S().isOnline = true;
    WriteMirror();
}

// A purchase answer is used for its wallet alone. Without one nothing changes, and the online flag
// keeps its value because summary, daily state and levels were not refreshed.
void PlayerStateCache::ApplyPurchaseResponse(const std::optional<PurchaseVirtualResponse>& response)
{
    if (!response || !response->wallet)
        return;
    ResetForPlayer();
    StoreWallet(response->wallet);
    WriteMirror();
}

// Same rule as ApplyPurchaseResponse: wallet or nothing, online flag untouched.
void PlayerStateCache::ApplyIapResponse(const std::optional<PurchaseIapResponse>& response)
{
    if (!response || !response->wallet)
        return;
    ResetForPlayer();
    StoreWallet(response->wallet);
    WriteMirror();
}

// Wallet and daily state are each optional. An answer lacking both still marks the cache online.
void PlayerStateCache::ApplyClaimDailyResponse(const std::optional<ClaimDailyRewardResponse>& response)
{
    if (!response)
        return;
    ResetForPlayer();
    StoreWallet(response->wallet);
    StoreDaily(response->daily);
    S().isOnline = true;
    WriteMirror();
}

void PlayerStateCache::ApplyMarkDailyPopupSeenResponse(const std::optional<MarkDailyPopupSeenResponse>& response)
{
    if (!response)
        return;
    ResetForPlayer();
    StoreDaily(response->daily);
    S().isOnline = true;
    WriteMirror();
}

// Does nothing until a wallet is cached, as there is no base to add to. A null itemDeltas means a
// coins-only change, and unknown item ids are ignored.
void PlayerStateCache::ApplyLocalWalletDelta(int32_t coinsDelta, const std::map<std::string, int32_t>* itemDeltas)
{
    auto& wallet = S().wallet;
    if (!wallet)
        return;
    // Adds in 64 bits and then limits the result, so neither end can overflow: 5 with -8 gives 0,
    // and INT32_MAX with 1 stays INT32_MAX.
    const auto add = [](int32_t count, int32_t delta)
    { return static_cast<int32_t>(std::clamp<int64_t>(int64_t{count} + delta, 0, INT32_MAX)); };
    if (coinsDelta != 0)
        wallet->coins = add(wallet->coins, coinsDelta);
    if (itemDeltas == nullptr)
        return;
    for (const auto& [id, delta] : *itemDeltas)
    {
        if (id == CloudItemIds::TimeExtend)
            wallet->timeExtend = add(wallet->timeExtend, delta);
        else if (id == CloudItemIds::TimeStop)
            wallet->timeStop = add(wallet->timeStop, delta);
        else if (id == CloudItemIds::AutoShelf)
            wallet->autoShelf = add(wallet->autoShelf, delta);
    }
}

// Sets the level's stars to the given count, which may also be lower, and moves the total by the
// difference. Without a cached summary there is no total to adjust and nothing is stored.
void PlayerStateCache::ApplyLocalProgressDelta(int32_t levelId, int32_t stars)
{
    CacheState& s = S();
    if (!s.summary)
        return;
    const int32_t next = ClampStars(stars);
    const auto it = s.levelStars.find(levelId);
    const int32_t previous = it == s.levelStars.end() ? 0 : ClampStars(it->second);
    if (next == previous)
        return;
    s.levelStars[levelId] = next;
    s.loadedLevels.insert(levelId);
    // Replacing the level's old share avoids counting it twice: a total of 20 with the level going
    // from 1 to 3 stars becomes 22.
    s.summary->totalStars =
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{s.summary->totalStars} + next - previous, 0, INT32_MAX));
    // The last completed level only moves forward, so replaying an earlier one leaves it alone.
    if (stars > 0 && s.summary->lastCompletedLevelId < levelId)
        s.summary->lastCompletedLevelId = levelId;
}

void PlayerStateCache::ApplyLocalBestCoinsDelta(int32_t levelId, int32_t bestCoins)
{
    if (levelId <= 0)
        return;
    CacheState& s = S();
    const int32_t value = Floor0(bestCoins);
    const auto it = s.levelBestCoins.find(levelId);
    // Best coins only go up. A level not yet in the map is stored even with 0 and counts as loaded
    // from then on.
    if (it != s.levelBestCoins.end() && it->second >= value)
        return;
    s.levelBestCoins[levelId] = value;
    s.loadedLevels.insert(levelId);
}

void PlayerStateCache::ResetProgressCache(int32_t lastSelectedLevelId)
{
    CacheState& s = S();
    s.levelStars.clear();
    s.levelBestCoins.clear();
    s.loadedLevels.clear();
    // Starts from the cached summary so that fields not reset below survive; with none cached, a
    // default one is used.
    CloudProgressSummary summary = s.summary.value_or(CloudProgressSummary{});
    summary.totalStars = 0;
    // The selected level is at least 1, so passing 0 selects level 1.
    summary.lastSelectedLevelId = std::max(1, lastSelectedLevelId);
    summary.lastCompletedLevelId = 0;
    summary.version = std::max(summary.version, 0);
    s.summary = summary;
    CloudDailyState daily;
    daily.lastClaimDayIndex = -1;
    daily.claimableDayIndex = 0;
    daily.canClaimToday = true;
    daily.cycleLength = 8;
    s.daily = daily;
}

void PlayerStateCache::ResetForTests()
{
    // Also installs a new gate. A refresh still running holds the old one and releases that, so
    // the new gate's count stays right.
    S() = CacheState{};
}

} // namespace QLX::Playground
