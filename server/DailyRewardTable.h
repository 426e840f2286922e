#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QLX::Server
{

// What one day of the daily cycle pays before the multiplier.
struct DailyReward
{
    int64_t coins = 0;
    int64_t timeExtend = 0;
    int64_t timeStop = 0;
    int64_t autoShelf = 0;
};

// The reward of each day of the cycle (daily-rewards.json); its length is the cycle's length.
class DailyRewardTable
{
  public:
    // Malformed text, no days, more than 31 days or negative amounts throw InvalidDataError.
    static DailyRewardTable FromJsonText(const std::string& text);
    static DailyRewardTable LoadFile(const std::string& path);

    int CycleLength() const { return static_cast<int>(_days.size()); }
    const DailyReward& Day(int dayIndex) const { return _days.at(static_cast<size_t>(dayIndex)); }

  private:
    std::vector<DailyReward> _days;
};

} // namespace QLX::Server
