#pragma once

#include <cstdint>

namespace QLX::Playground
{

// What the pre-level popup shows: the level, its time limit, its rules (RuleId values, None for no secondary
// rule) and the booster counts.
struct PreLevelSummaryData
{
    int32_t LevelId = 0;
    int32_t TimeSeconds = 0;
    int32_t PrimaryRule = 0;
    int32_t SecondaryRule = 0;
    int32_t TimeExtendCount = 0;
    int32_t TimeStopCount = 0;
    int32_t AutoShelfCount = 0;

    PreLevelSummaryData() = default;
    PreLevelSummaryData(int32_t levelId, int32_t timeSeconds, int32_t primaryRule, int32_t secondaryRule,
                        int32_t timeExtendCount, int32_t timeStopCount, int32_t autoShelfCount)
        : LevelId(levelId), TimeSeconds(timeSeconds), PrimaryRule(primaryRule), SecondaryRule(secondaryRule),
          TimeExtendCount(timeExtendCount), TimeStopCount(timeStopCount), AutoShelfCount(autoShelfCount)
    {
    }

    // Time and counts floored at 0.
    static PreLevelSummaryData Build(int32_t levelId, int32_t timeSeconds, int32_t primaryRule, int32_t secondaryRule,
                                     int32_t timeExtendCount, int32_t timeStopCount, int32_t autoShelfCount)
    {
        auto floor0 = [](int32_t v) { return v < 0 ? 0 : v; };
        return PreLevelSummaryData(levelId, floor0(timeSeconds), primaryRule, secondaryRule, floor0(timeExtendCount),
                                   floor0(timeStopCount), floor0(autoShelfCount));
    }
    bool operator==(const PreLevelSummaryData&) const = default;
};

} // namespace QLX::Playground
