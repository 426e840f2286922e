/*
 * Turns one match request, stated as running totals, into the changes to apply to a stored player.
 * Evaluate merges the stated levels, works out what their growth in best coins pays, uses that pay
 * to cap the coin change, then handles the boosters. Coins and boosters are measured against the
 * ledger of the same match id, levels against the player's records. Nothing here writes to
 * storage: the result carries the changes and the next ledger, and a repeat comes out as no change
 * once the caller has saved both.
 */
#include "server/MatchRules.h"

#include <algorithm>

namespace QLX::Server
{
namespace
{

struct ItemTotals
{
    int64_t timeExtend = 0;
    int64_t timeStop = 0;
    int64_t autoShelf = 0;
};

int64_t SaturatingAdd(int64_t a, int64_t b)
{
    // The limits are tested before adding because signed overflow is undefined in C++, so a huge
    // stated value sticks at the end of the range instead of wrapping.
    if (b > 0 && a > INT64_MAX - b)
        return INT64_MAX;
    if (b < 0 && a < INT64_MIN - b)
        return INT64_MIN;
    return a + b;
}

ItemTotals SumItems(const std::vector<ItemDeltaInput>& deltas, int& adjustments)
{
    ItemTotals totals;
    for (const auto& item : deltas)
    {
        // Repeated entries of one id add up, while an unknown id is dropped and counted as an
        // adjustment.
        if (item.id == "TIME_EXTEND")
            totals.timeExtend = SaturatingAdd(totals.timeExtend, item.delta);
        else if (item.id == "TIME_PAUSE")
            totals.timeStop = SaturatingAdd(totals.timeStop, item.delta);
        else if (item.id == "AUTO_SHELF")
            totals.autoShelf = SaturatingAdd(totals.autoShelf, item.delta);
        else
            ++adjustments;
    }
    return totals;
}

// Boosters are only spent through matches: a growth of the stated total is ignored, a drop is applied down to
// the count owned.
int64_t SpendOnly(int64_t statedNow, int64_t statedBefore, int64_t owned, int& adjustments)
{
    // Both totals are running sums, negative when boosters were spent. Stated -5 after -2 gives
    // -3, the part not yet handled.
    const int64_t difference = SaturatingAdd(statedNow, -statedBefore);
    if (difference >= 0)
    {
        if (difference > 0)
            ++adjustments;
        return 0;
    }
    if (difference < -owned)
        ++adjustments;
    // With 2 owned, a difference of -3 becomes -2, so the count stops at zero.
    return std::max(difference, -owned);
}

// The request's level entries merged per level (maximum of each value), known ids only, a few per match for
// ordinary players; order keeps the levels as they first appear.
struct StatedLevels
{
    std::map<int, LevelRecord> byId;
    std::vector<int> order;
};

StatedLevels MergeStatedLevels(const std::vector<ProgressInput>& progress, const MatchBounds& bounds, int& adjustments)
{
    StatedLevels stated;
    for (const auto& entry : progress)
    {
        if (entry.levelId < bounds.firstLevelId || entry.levelId > bounds.lastLevelId)
        {
            ++adjustments;
            continue;
        }
        auto found = stated.byId.find(entry.levelId);
        if (found == stated.byId.end())
        {
            // The limit counts distinct levels, so a further entry for a level already taken in
            // still merges after the limit is reached.
            if (!bounds.privileged && static_cast<int>(stated.order.size()) >= bounds.maxLevelsPerMatch)
            {
                ++adjustments;
                continue;
            }
            stated.order.push_back(entry.levelId);
            found = stated.byId.emplace(entry.levelId, LevelRecord{}).first;
        }
        // Stars are clamped first because they index the four-entry coin table. With the default
        // table, 2 stars allow 30 coins, so a stated best of 40 is cut to 30.
        const int stars = std::clamp(entry.stars, 0, 3);
        const int cap = bounds.winCoinsByStars[static_cast<size_t>(stars)];
        if (entry.stars != stars || entry.bestCoins < 0 || entry.bestCoins > cap)
            ++adjustments;
        const int best = std::clamp(entry.bestCoins, 0, cap);
        // Stars and coins take their maximum separately, so the merged record may combine two
        // entries.
        found->second.stars = std::max(found->second.stars, stars);
        found->second.bestCoins = std::max(found->second.bestCoins, best);
    }
    return stated;
}

// The records that go up against what the player has stored; returns what the levels pay (the growth of each best).
int64_t CollectLevelUpdates(const StatedLevels& stated, const PlayerRecord& player,
                            std::map<int, LevelRecord>& levelUpdates)
{
    int64_t levelPay = 0;
    for (const int levelId : stated.order)
    {
        const LevelRecord& next = stated.byId.at(levelId);
        const auto storedIt = player.levels.find(levelId);
        const LevelRecord stored = storedIt == player.levels.end() ? LevelRecord{} : storedIt->second;
        // A stored best of 15 raised to 50 pays 35; a lower or equal result pays nothing.
        levelPay += std::max(0, next.bestCoins - stored.bestCoins);
        const LevelRecord merged{std::max(stored.stars, next.stars), std::max(stored.bestCoins, next.bestCoins)};
        if (merged.stars != stored.stars || merged.bestCoins != stored.bestCoins)
            levelUpdates[levelId] = merged;
    }
    return levelPay;
}

// Coins: only the difference from what this match id stated before.
void ApplyCoins(int64_t coinsDelta, int64_t levelPay, const PlayerRecord& player, const MatchLedger& ledger,
                const MatchBounds& bounds, MatchOutcome& outcome)
{
    // A resend with the same total gives zero and skips both branches below.
    const int64_t coinDifference = SaturatingAdd(coinsDelta, ledger.known ? -ledger.coins : 0);
    if (coinDifference > 0)
    {
        // Twice the pay leaves room for one doubling of the win.
        const int64_t levelCap = 2 * levelPay;
        // Counted per match id like the other deltas: a resent match finds its allowance already used.
        const int64_t floorAvailable = std::max<int64_t>(
            0, std::min(SaturatingAdd(bounds.floorCoinsPerMatch, -std::max<int64_t>(0, ledger.floorCoins)),
                        bounds.floorCoinsLeftToday));
        // With level pay 35, 20 floor coins per match, 15 already used and 100 left today, the cap
        // is 70 + 5 = 75.
        const int64_t cap =
            bounds.privileged ? bounds.maxCoinsPerPrivilegedMatch : SaturatingAdd(levelCap, floorAvailable);
        outcome.coinsApplied = std::min(coinDifference, cap);
        // Coins count against the floor allowance just where they exceed the level cap: 75 applied
        // over 70 uses 5.
        if (!bounds.privileged)
            outcome.floorCoinsUsed = std::max<int64_t>(0, outcome.coinsApplied - levelCap);
        if (outcome.coinsApplied != coinDifference)
            ++outcome.adjustments;
    }
    else if (coinDifference < 0)
    {
        // Spending never takes the balance below zero.
        outcome.coinsApplied = std::max(coinDifference, -std::max<int64_t>(0, player.wallet.coins));
        if (outcome.coinsApplied != coinDifference)
            ++outcome.adjustments;
    }
}

void ApplyItemSpends(const ItemTotals& items, const Wallet& owned, const MatchLedger& ledger, MatchOutcome& outcome)
{
    outcome.timeExtendApplied =
        SpendOnly(items.timeExtend, ledger.timeExtend, std::max<int64_t>(0, owned.timeExtend), outcome.adjustments);
    outcome.timeStopApplied =
        SpendOnly(items.timeStop, ledger.timeStop, std::max<int64_t>(0, owned.timeStop), outcome.adjustments);
    outcome.autoShelfApplied =
        SpendOnly(items.autoShelf, ledger.autoShelf, std::max<int64_t>(0, owned.autoShelf), outcome.adjustments);
}

} // namespace

MatchOutcome MatchRules::Evaluate(const MatchRequest& request, const PlayerRecord& player, const MatchLedger& ledger,
                                  const MatchBounds& bounds)
{
    MatchOutcome outcome;
    const StatedLevels stated = MergeStatedLevels(request.progress, bounds, outcome.adjustments);
    const int64_t levelPay = CollectLevelUpdates(stated, player, outcome.levelUpdates);
    ApplyCoins(request.coinsDelta, levelPay, player, ledger, bounds, outcome);
    const ItemTotals items = SumItems(request.itemDeltas, outcome.adjustments);
    ApplyItemSpends(items, player.wallet, ledger, outcome);
    // Built last because it needs the floor coins ApplyCoins used. It keeps the stated totals, not
    // the applied ones, so a part cut off now is not applied by a later resend.
    outcome.ledger =
        MatchLedger{true,           request.coinsDelta, items.timeExtend,
                    items.timeStop, items.autoShelf,    SaturatingAdd(ledger.floorCoins, outcome.floorCoinsUsed)};
    return outcome;
}

} // namespace QLX::Server
