#pragma once

#include "server/PlayerStore.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace QLX::Server
{

struct ItemDeltaInput
{
    std::string id;
    int64_t delta = 0;
};

struct ProgressInput
{
    int levelId = 0;
    int stars = 0;
    int bestCoins = 0;
};

// One "ApplyMatchDeltas" request as the client stated it: cumulative deltas of the match so far.
struct MatchRequest
{
    std::string matchId;
    int64_t coinsDelta = 0;
    std::vector<ItemDeltaInput> itemDeltas;
    std::vector<ProgressInput> progress;
};

struct MatchBounds
{
    // A tester or a development environment: the developer tools' coin grants and multi-level unlocks pass.
    bool privileged = false;
    int firstLevelId = 1;
    int lastLevelId = 1000;
    int maxLevelsPerMatch = 10;
    std::array<int, 4> winCoinsByStars{5, 15, 30, 50};
    // Floor-tap coins one match may add beyond what its levels pay, over all its calls, and what the player's daily
    // allowance still holds.
    int64_t floorCoinsPerMatch = 0;
    int64_t floorCoinsLeftToday = 0;
    int64_t maxCoinsPerPrivilegedMatch = 1000000;
};

// What the server applies for one request.
struct MatchOutcome
{
    int64_t coinsApplied = 0;
    int64_t floorCoinsUsed = 0;
    int64_t timeExtendApplied = 0;
    int64_t timeStopApplied = 0;
    int64_t autoShelfApplied = 0;
    // New records of the levels whose stars or best coins go up.
    std::map<int, LevelRecord> levelUpdates;
    // The ledger to store for the match id: the request's cumulative deltas.
    MatchLedger ledger;
    // Values the rules cut down or dropped (for the log).
    int adjustments = 0;

    bool ChangesState() const
    {
        return coinsApplied != 0 || timeExtendApplied != 0 || timeStopApplied != 0 || autoShelfApplied != 0 ||
               !levelUpdates.empty();
    }
};

// The server's authority over match results: levels only known and bounded, results merged by maximum, coins
// bounded by what the levels pay (doubled at most once) plus a small floor-tap allowance, boosters only spent and
// never below zero, and every match id applied once as the difference from what it stated before.
class MatchRules
{
  public:
    static MatchOutcome Evaluate(const MatchRequest& request, const PlayerRecord& player, const MatchLedger& ledger,
                                 const MatchBounds& bounds);
};

} // namespace QLX::Server
