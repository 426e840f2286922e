#pragma once

#include "server/UtcDate.h"

#include <string>

namespace QLX::Server
{

// What the server stores of one player's daily-reward cycle. Dates are "yyyy-MM-dd" or empty when unset.
struct DailyRecord
{
    std::string cycleStartDateUtc;
    std::string lastClaimDateUtc;
    int lastClaimDayIndex = -1;
    int claimMask = 0;
    std::string lastPopupSeenDateUtc;
};

// The cycle as the game sees it ("daily" in the answers), computed for one day.
struct DailyView
{
    std::string cycleStartDateUtc;
    std::string lastClaimDateUtc;
    int lastClaimDayIndex = -1;
    int claimMask = 0;
    int missedMask = 0;
    std::string lastPopupSeenDateUtc;
    int claimableDayIndex = 0;
    bool canClaimToday = false;
    int visibleClaimMask = 0;
    int visibleMissedMask = 0;
    int cycleLength = 1;
};

// The rules of the daily-reward cycle. Day i of a cycle is the i-th calendar day (UTC) after the day of its first
// claim; a day can be claimed only on its own date, days passed without a claim count as missed, and a cycle
// that has run its length starts afresh at the next claim. At most one claim per UTC date.
class DailyCycle
{
  public:
    explicit DailyCycle(int cycleLength);

    int CycleLength() const { return _cycleLength; }

    // Ends a cycle that has run its length (and repairs unreadable dates); true when the record changed.
    bool RollOver(DailyRecord& record, UtcDate today) const;
    DailyView View(const DailyRecord& record, UtcDate today) const;
    // Empty when `requestedDay` may be claimed today; otherwise the reason of the refusal.
    std::string CheckClaim(const DailyRecord& record, UtcDate today, int requestedDay) const;
    void RecordClaim(DailyRecord& record, UtcDate today, int day) const;
    void MarkPopupSeen(DailyRecord& record, UtcDate today) const;
    // Moves the cycle on by one day for this player, as if a day had passed (developer tool).
    void AdvanceOneDay(DailyRecord& record) const;

    static constexpr const char* kReasonAlreadyClaimed = "already_claimed_today";
    static constexpr const char* kReasonWrongDay = "wrong_day";
    static constexpr const char* kReasonNotAvailable = "not_available";

  private:
    int _cycleLength;
};

} // namespace QLX::Server
