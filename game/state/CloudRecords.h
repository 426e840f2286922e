#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Engine::Core
{
class FieldList;
}

namespace QLX::Playground
{

// The booster item ids, shared with the economy and the match deltas; compared exactly.
struct CloudItemIds
{
    static constexpr const char* TimeExtend = "TIME_EXTEND";
    static constexpr const char* TimeStop = "TIME_PAUSE";
    static constexpr const char* AutoShelf = "AUTO_SHELF";
};

// Coins and the three booster counts as the server holds them.
struct CloudWallet
{
    int32_t coins = 0;
    int32_t timeExtend = 0;
    int32_t timeStop = 0;
    int32_t autoShelf = 0;

    static const Engine::Core::FieldList& Fields();
    bool operator==(const CloudWallet&) const = default;
};

struct CloudProgressSummary
{
    int32_t totalStars = 0;
    int32_t lastSelectedLevelId = 0;
    int32_t lastCompletedLevelId = 0;
    int32_t version = 0;

    static const Engine::Core::FieldList& Fields();
    bool operator==(const CloudProgressSummary&) const = default;
};

// The daily-reward cycle as the server computes it. Dates are "yyyy-MM-dd" in UTC, empty when unset; the masks hold
// one bit per day of the cycle.
struct CloudDailyState
{
    std::string cycleStartDateUtc;
    std::string lastClaimDateUtc;
    int32_t lastClaimDayIndex = 0;
    int32_t claimMask = 0;
    int32_t missedMask = 0;
    std::string lastPopupSeenDateUtc;
    int32_t claimableDayIndex = 0;
    bool canClaimToday = false;
    int32_t visibleClaimMask = 0;
    int32_t visibleMissedMask = 0;
    int32_t cycleLength = 0;

    static const Engine::Core::FieldList& Fields();
    bool operator==(const CloudDailyState&) const = default;
};

// What one daily claim paid.
struct DailyRewardGrant
{
    int32_t dayIndex = 0;
    int32_t multiplier = 0;
    int32_t coinsDelta = 0;
    int32_t timeExtendDelta = 0;
    int32_t timeStopDelta = 0;
    int32_t autoShelfDelta = 0;

    static const Engine::Core::FieldList& Fields();
    bool operator==(const DailyRewardGrant&) const = default;
};

// The change of one item count in a match.
struct ItemDelta
{
    std::string id;
    int32_t delta = 0;

    static const Engine::Core::FieldList& Fields();
    bool operator==(const ItemDelta&) const = default;
};

// A level's new stars and best coins from a match.
struct ProgressDelta
{
    int32_t levelId = 0;
    int32_t stars = 0;
    int32_t bestCoins = 0;

    static const Engine::Core::FieldList& Fields();
    bool operator==(const ProgressDelta&) const = default;
};

// A level map of an answer as it arrived: keys are the member names (level ids in decimal, unchecked), values the
// integers, in the answer's order.
using CloudLevelMap = std::vector<std::pair<std::string, int32_t>>;

} // namespace QLX::Playground
