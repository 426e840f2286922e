#pragma once

#include "game/state/CloudCodeApi.h"
#include "game/state/CloudRecords.h"
#include "platform/engine/CancellationToken.h"
#include "platform/engine/Task.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QLX::Playground
{

// The cache's state as the local mirror stores it.
struct PlayerStateSnapshot
{
    std::optional<CloudWallet> wallet;
    std::optional<CloudProgressSummary> progressSummary;
    std::optional<CloudDailyState> daily;
    std::map<int32_t, int32_t> levels;
    std::map<int32_t, int32_t> levelBestCoins;
};

// The device's copy of the server-held state of the player signed in to the cloud: wallet, progress summary, daily
// state, the stars and best coins of the levels fetched so far, and whether the last exchange with the server
// succeeded. Lives for the whole run. Only RefreshAsync asks the server; everything else is an answer a caller got,
// or an optimistic change made before the server took it. Values are cleaned on the way in and handed out as
// copies. A change of cloud player empties it at the next refresh, hydration or applied answer. Main thread only.
class PlayerStateCache
{
  public:
    static bool IsReady();
    static bool IsOnline();

    // Fetches what is missing or stale, one refresh at a time (a second waits, then decides afresh). Yields true
    // when the server answered or nothing needed fetching; without an answer, whether a wallet is cached (the cache
    // is then offline). The token cancels only the wait for an earlier refresh.
    static Engine::World::Task<bool> RefreshAsync(std::vector<int32_t> levelIds, bool includeProgressSummary,
                                                  Engine::World::CancellationToken cancellationToken = {},
                                                  bool forceRemote = false);
    // Fills the cache from the current player's mirror; the cache stays offline.
    static bool TryHydrateFromLocalMirror();

    static bool TryGetWallet(CloudWallet& wallet);
    static bool TryGetProgressSummary(CloudProgressSummary& summary);
    static bool TryGetDaily(CloudDailyState& daily);
    static bool TryGetLevelStars(int32_t levelId, int32_t& stars);
    static bool TryGetLevelBestCoins(int32_t levelId, int32_t& bestCoins);
    static std::optional<CloudWallet> Wallet();
    static std::optional<CloudProgressSummary> ProgressSummary();
    static std::optional<CloudDailyState> Daily();
    static int32_t GetCoins();
    // Exact, case-sensitive booster ids; 0 for any other.
    static int32_t GetItemCount(std::string_view itemId);
    static bool IsLevelLoaded(int32_t levelId);
    static size_t LoadedLevelCount();
    // The cloud player the cache belongs to (empty before the first).
    static std::string CachedPlayerId();

    static void ApplyMatchResponse(const std::optional<ApplyMatchDeltasResponse>& response);
    static void ApplyPurchaseResponse(const std::optional<PurchaseVirtualResponse>& response);
    static void ApplyIapResponse(const std::optional<PurchaseIapResponse>& response);
    static void ApplyClaimDailyResponse(const std::optional<ClaimDailyRewardResponse>& response);
    static void ApplyMarkDailyPopupSeenResponse(const std::optional<MarkDailyPopupSeenResponse>& response);

    // Optimistic changes; never mirrored, the online flag untouched.
    static void ApplyLocalWalletDelta(int32_t coinsDelta, const std::map<std::string, int32_t>* itemDeltas);
    static void ApplyLocalProgressDelta(int32_t levelId, int32_t stars);
    static void ApplyLocalBestCoinsDelta(int32_t levelId, int32_t bestCoins);

    // The progress of a fresh player: no level results, total 0, a fresh daily cycle. Wallet and online flag stay.
    static void ResetProgressCache(int32_t lastSelectedLevelId);

    // The cache of a process that has just started.
    static void ResetForTests();
};

} // namespace QLX::Playground
