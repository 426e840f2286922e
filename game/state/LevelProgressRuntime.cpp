/*
 * Keeps the level context and the pending match in one process-wide state reached through S(). The
 * recording calls add a change to the pending match and show it in PlayerStateCache;
 * FlushPendingMatchAsync then moves the match out, sends it, and either applies the answer or
 * merges the match back under the same id. SetPendingLevel has to come before ReportResultAsync,
 * which records nothing without a positive level. There are no locks, so other calls may change
 * the state at a co_await, and code after one must not rely on what it read before.
 */
#include "game/state/LevelProgressRuntime.h"

#include "game/levels/LevelBakeUtility.h"
#include "game/state/CloudCodeApi.h"
#include "game/state/PlayerStateCache.h"
#include "platform/core/Guid.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace QLX::Runtime
{

using QLX::Playground::CloudCodeApi;
using QLX::Playground::ItemDelta;
using QLX::Playground::PlayerStateCache;
using QLX::Playground::ProgressDelta;
namespace Strings = Engine::Core::Strings;

namespace
{

using PendingProgressState = LevelProgressRuntime::PendingProgressState;

// Adds in 64 bits and then clamps, so 2147483647 + 1 stays 2147483647 instead of overflowing.
int32_t SaturatingAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

// The changes of one match. A key present in `items` or `progress` counts as pending even when its sum is 0.
struct MatchChanges
{
    int32_t coins = 0;
    std::map<std::string, int32_t> items;
    std::map<int32_t, PendingProgressState> progress;

    bool Empty() const { return coins == 0 && items.empty() && progress.empty(); }

    // Adds `other` in as if both had been recorded into one match.
    void Absorb(const MatchChanges& other)
    {
        coins = SaturatingAdd(coins, other.coins);
        // A missing id starts at 0. An id whose changes cancel out, such as +1 and -1, keeps its
        // key.
        for (const auto& [id, delta] : other.items)
            items[id] = SaturatingAdd(items[id], delta);
        for (const auto& [level, result] : other.progress)
        {
            // Results take the better value of each kind instead of adding up, so it does not
            // matter which match is absorbed into which.
            PendingProgressState& kept = progress[level];
            kept.stars = std::max(kept.stars, result.stars);
            kept.bestCoins = std::max(kept.bestCoins, result.bestCoins);
        }
    }
};

// The defaults here are the state of a fresh process, which ResetForTests restores by assigning a
// new value.
struct RuntimeState
{
    int32_t pendingLevelId = 0;
    std::string currentEnvironmentId;
    int32_t roomSceneId = 0;
    int32_t roomStartId = 0;
    int32_t roomEndId = 0;
    std::map<int32_t, std::string> roomLevelFiles;
    // Recorded and not in flight. While a flush waits, new changes gather here under the in-flight match id; they
    // are not part of its request.
    MatchChanges pending;
    std::string pendingMatchId;
    bool flushInProgress = false;
};

RuntimeState& S()
{
    // One object for the whole process, so a reference to it stays valid across a co_await even
    // though its contents may change.
    static RuntimeState state;
    return state;
}

std::string NewMatchId()
{
    return Engine::Core::Guid::New().ToString("D");
}

// The id is created with the first change and kept while it is not blank, so changes recorded
// before a flush share one id.
void EnsureMatchId()
{
    if (Strings::IsNullOrWhiteSpace(S().pendingMatchId))
        S().pendingMatchId = NewMatchId();
}

// A level result goes into the cache only where it raises what the cache shows: a worse replay must not lower the
// stars (and relock later levels) before the server has answered.
void ShowResultInCache(int32_t levelId, const PendingProgressState& result)
{
    int32_t cachedStars = 0;
    PlayerStateCache::TryGetLevelStars(levelId, cachedStars);
    if (result.stars > cachedStars)
        PlayerStateCache::ApplyLocalProgressDelta(levelId, result.stars);
    PlayerStateCache::ApplyLocalBestCoinsDelta(levelId, result.bestCoins);
}

// Clears the flag on each way out of the flush: a co_return, an exception, or the coroutine being
// destroyed while suspended.
struct FlushFlag
{
    ~FlushFlag() { S().flushInProgress = false; }
};

} // namespace

int32_t LevelProgressRuntime::PendingLevelId()
{
    return S().pendingLevelId;
}

void LevelProgressRuntime::SetPendingLevel(int32_t levelId)
{
    S().pendingLevelId = levelId;
}

const std::string& LevelProgressRuntime::CurrentEnvironmentId()
{
    return S().currentEnvironmentId;
}

void LevelProgressRuntime::SetEnvironmentId(std::string_view envId)
{
    S().currentEnvironmentId = Strings::Trim(envId);
    Engine::Core::Log::Info("[ENV_LIB] SetEnvironmentId='" + S().currentEnvironmentId + "'.");
}

void LevelProgressRuntime::SetRoomContext(int32_t sceneId, int32_t startId, int32_t endId,
                                          const std::map<int32_t, std::string>* levelFiles)
{
    RuntimeState& s = S();
    s.roomSceneId = std::max(sceneId, 1);
    s.roomStartId = startId;
    s.roomEndId = endId;
    // Cleared before the null check, so passing no files also drops those of the previous room.
    s.roomLevelFiles.clear();
    if (levelFiles == nullptr)
        return;
    for (const auto& [levelId, fileName] : *levelFiles)
        if (levelId >= 1 && !Strings::IsNullOrWhiteSpace(fileName))
            s.roomLevelFiles.emplace(levelId, fileName);
}

bool LevelProgressRuntime::TryGetRoomBounds(int32_t& startId, int32_t& endId)
{
    // Both outputs are written even when the result is false. Bounds 11 to 20 are valid; 0 to 0,
    // the initial state, and 5 to 4 are not.
    startId = S().roomStartId;
    endId = S().roomEndId;
    return startId > 0 && endId >= startId;
}

std::string LevelProgressRuntime::ResolveRoomLevelFileName(int32_t levelId)
{
    if (levelId <= 0)
        return {};
    const RuntimeState& s = S();
    if (const auto it = s.roomLevelFiles.find(levelId);
        it != s.roomLevelFiles.end() && !Strings::IsNullOrWhiteSpace(it->second))
        return it->second;
    // The scene id is 0 until SetRoomContext has run and then counts as 1.
    return LevelBakeUtility::ComposeFileName(s.roomSceneId <= 0 ? 1 : s.roomSceneId, levelId);
}

const std::map<int32_t, std::string>& LevelProgressRuntime::RoomLevelFiles()
{
    return S().roomLevelFiles;
}

Engine::World::Task<> LevelProgressRuntime::ReportResultAsync(int32_t stars, int32_t coinsDelta, int32_t bestCoins)
{
    RuntimeState& s = S();
    // Copied before any co_await, so selecting another level during the refresh does not redirect
    // this result.
    const int32_t levelId = s.pendingLevelId;
    if (levelId <= 0)
        co_return;

    EnsureMatchId();
    PendingProgressState& recorded = s.pending.progress[levelId];
    // Limits the new stars to 0..3 and keeps the best so far: with 2 recorded, a 5 gives 3 and a 1
    // leaves 2.
    recorded.stars = std::max(std::max(recorded.stars, std::min(stars, 3)), 0);
    recorded.bestCoins = std::max(std::max(recorded.bestCoins, bestCoins), 0);
    // A copy, because a flush started during the refresh below moves the map away that the
    // reference points into.
    const PendingProgressState result = recorded;

    if (coinsDelta != 0)
    {
        s.pending.coins = SaturatingAdd(s.pending.coins, coinsDelta);
        PlayerStateCache::ApplyLocalWalletDelta(coinsDelta, nullptr);
    }

    // The cache needs the level's stars before the result can be compared with them, so they are
    // loaded first if anything is missing. The result is already in the pending match by then and
    // is not lost if the refresh throws.
    int32_t cachedStars = 0;
    if (!PlayerStateCache::IsReady() || !PlayerStateCache::ProgressSummary() ||
        !PlayerStateCache::TryGetLevelStars(levelId, cachedStars))
    {
        std::vector<int32_t> ids(1, levelId);
        co_await PlayerStateCache::RefreshAsync(std::move(ids), true, Engine::World::CancellationToken{}, false);
    }

    ShowResultInCache(levelId, result);
}

Engine::World::Task<int32_t> LevelProgressRuntime::AddCoinsAsync(int32_t coinsDelta)
{
    if (!PlayerStateCache::IsReady())
        co_await PlayerStateCache::RefreshAsync(std::vector<int32_t>{}, false, Engine::World::CancellationToken{},
                                                false);
    // A zero change opens no match and flushes nothing, even if other changes are pending.
    if (coinsDelta == 0)
        co_return PlayerStateCache::GetCoins();

    EnsureMatchId();
    S().pending.coins = SaturatingAdd(S().pending.coins, coinsDelta);
    PlayerStateCache::ApplyLocalWalletDelta(coinsDelta, nullptr);
    // The outcome is not passed on: after a false the coins are still pending and already shown in
    // the cache. An exception does reach the caller.
    co_await FlushPendingMatchAsync();
    co_return PlayerStateCache::GetCoins();
}

void LevelProgressRuntime::AddItemDelta(std::string_view itemId, int32_t delta)
{
    if (delta == 0 || Strings::IsNullOrWhiteSpace(itemId))
        return;
    EnsureMatchId();
    const std::string id(itemId);
    S().pending.items[id] = SaturatingAdd(S().pending.items[id], delta);
    // The cache gets this change alone, not the pending sum: with 2 pending and 1 more added, it
    // receives 1.
    const std::map<std::string, int32_t> change{{id, delta}};
    PlayerStateCache::ApplyLocalWalletDelta(0, &change);
}

Engine::World::Task<bool> LevelProgressRuntime::FlushPendingMatchAsync()
{
    RuntimeState& s = S();
    // Checked before the empty test, so a call during another flush yields false even with nothing
    // new pending.
    if (s.flushInProgress)
        co_return false;
    if (s.pending.Empty())
        co_return true;

    s.flushInProgress = true;
    // Created only after the early returns, so a refused call cannot clear the flag of the flush
    // that is running.
    FlushFlag clearFlagOnExit;
    EnsureMatchId();
    const std::string matchId = s.pendingMatchId;
    MatchChanges sent = std::move(s.pending);
    // Moving leaves the coins in place and the maps in an unspecified state, so the pending match
    // is reset explicitly; otherwise the coins would be sent twice.
    s.pending = MatchChanges{};

    std::optional<QLX::Playground::ApplyMatchDeltasResponse> answer;
    try
    {
        std::vector<ItemDelta> items;
        // Sums of 0 are left out of the request, though their keys still made the match count as
        // pending.
        for (const auto& [id, delta] : sent.items)
            if (delta != 0)
                items.push_back({id, delta});
        std::vector<ProgressDelta> progress;
        for (const auto& [levelId, result] : sent.progress)
            if (levelId > 0)
                progress.push_back({levelId, std::clamp(result.stars, 0, 3), std::max(result.bestCoins, 0)});
        answer =
            co_await CloudCodeApi::ApplyMatchDeltasAsync(matchId, sent.coins, std::move(items), std::move(progress));
    }
    catch (...)
    {
        // Nothing was taken: the match, id included, is pending again with whatever was recorded meanwhile.
        sent.Absorb(s.pending);
        // With 50 coins sent and -20 recorded meanwhile, 30 are pending again. pendingMatchId was
        // not touched, so the next attempt uses the same id.
        s.pending = std::move(sent);
        throw;
    }

    // A missing answer is handled like an exception, except that the caller gets false.
    if (!answer)
    {
        sent.Absorb(s.pending);
        s.pending = std::move(sent);
        co_return false;
    }

    PlayerStateCache::ApplyMatchResponse(answer);
    // The sent match is closed. What was recorded while it travelled opens the next match, and stays visible in
    // the cache on top of the server's answer until it is sent itself.
    s.pendingMatchId = s.pending.Empty() ? std::string() : NewMatchId();
    if (!s.pending.Empty())
    {
        // Only the new changes are applied again; the sent ones are covered by the answer.
        PlayerStateCache::ApplyLocalWalletDelta(s.pending.coins, &s.pending.items);
        for (const auto& [levelId, result] : s.pending.progress)
            ShowResultInCache(levelId, result);
    }
    co_return true;
}

// Refers to live state: a starting flush empties it, so take a copy to keep the values across a
// co_await.
const std::map<std::string, int32_t>& LevelProgressRuntime::PendingItemDeltas()
{
    return S().pending.items;
}

const std::map<int32_t, LevelProgressRuntime::PendingProgressState>& LevelProgressRuntime::PendingProgressDeltas()
{
    return S().pending.progress;
}

int32_t LevelProgressRuntime::PendingCoinsDelta()
{
    return S().pending.coins;
}

const std::string& LevelProgressRuntime::PendingMatchId()
{
    return S().pendingMatchId;
}

bool LevelProgressRuntime::IsFlushInProgress()
{
    return S().flushInProgress;
}

// False while a match is in flight and nothing new was recorded, so it does not mean that
// everything has reached the server.
bool LevelProgressRuntime::HasPendingChanges()
{
    return !S().pending.Empty();
}

void LevelProgressRuntime::ResetForTests()
{
    S() = RuntimeState{};
}

} // namespace QLX::Runtime
