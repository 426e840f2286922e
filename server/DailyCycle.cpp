#include "server/DailyCycle.h"

#include <algorithm>
#include <optional>

namespace QLX::Server
{
namespace
{

constexpr int kMaxCycleLength = 31; // the masks are 32-bit signed integers

std::optional<UtcDate> DateOf(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    return UtcDate::Parse(text);
}

bool ClaimedOnOrAfter(const DailyRecord& record, UtcDate today)
{
    const auto last = DateOf(record.lastClaimDateUtc);
    return last && *last >= today;
}

void ShiftBack(std::string& dateText)
{
    if (const auto date = DateOf(dateText))
        dateText = date->AddDays(-1).ToString();
}

} // namespace

DailyCycle::DailyCycle(int cycleLength) : _cycleLength(std::clamp(cycleLength, 1, kMaxCycleLength)) {}

bool DailyCycle::RollOver(DailyRecord& record, UtcDate today) const
{
    bool changed = false;
    // Unreadable dates are dropped rather than trusted; a dropped claim date would allow a second claim today,
    // so it becomes today's date instead.
    if (!record.lastClaimDateUtc.empty() && !DateOf(record.lastClaimDateUtc))
    {
        record.lastClaimDateUtc = today.ToString();
        changed = true;
    }
    if (!record.lastPopupSeenDateUtc.empty() && !DateOf(record.lastPopupSeenDateUtc))
    {
        record.lastPopupSeenDateUtc.clear();
        changed = true;
    }
    // Dates after today were written under a clock that ran ahead (stores kept from before the server had a clock
    // of its own). Waiting for them would lock the player out until then: a claim "in the future" counts as
    // today's, so the next claim is at most a day away, and a cycle that has not begun yet starts afresh.
    if (const auto last = DateOf(record.lastClaimDateUtc); last && *last > today)
    {
        record.lastClaimDateUtc = today.ToString();
        changed = true;
    }
    if (const auto seen = DateOf(record.lastPopupSeenDateUtc); seen && *seen > today)
    {
        record.lastPopupSeenDateUtc = today.ToString();
        changed = true;
    }
    const auto start = DateOf(record.cycleStartDateUtc);
    const bool unreadableStart = !record.cycleStartDateUtc.empty() && !start;
    const bool ended = start && today.DaysSince(*start) >= _cycleLength;
    const bool notBegun = start && *start > today;
    if (unreadableStart || ended || notBegun)
    {
        record.cycleStartDateUtc.clear();
        record.claimMask = 0;
        record.lastClaimDayIndex = -1;
        changed = true;
    }
    if (record.cycleStartDateUtc.empty() && (record.claimMask != 0 || record.lastClaimDayIndex != -1))
    {
        record.claimMask = 0;
        record.lastClaimDayIndex = -1;
        changed = true;
    }
    return changed;
}

DailyView DailyCycle::View(const DailyRecord& stored, UtcDate today) const
{
    DailyRecord record = stored;
    RollOver(record, today);

    DailyView view;
    view.cycleStartDateUtc = record.cycleStartDateUtc;
    view.lastClaimDateUtc = record.lastClaimDateUtc;
    view.lastClaimDayIndex = record.lastClaimDayIndex;
    view.lastPopupSeenDateUtc = record.lastPopupSeenDateUtc;
    view.cycleLength = _cycleLength;
    const int fullMask = static_cast<int>((1u << _cycleLength) - 1u);
    view.claimMask = std::max(record.claimMask, 0) & fullMask;

    const auto start = DateOf(record.cycleStartDateUtc);
    if (!start)
    {
        view.claimableDayIndex = 0;
        view.canClaimToday = !ClaimedOnOrAfter(record, today);
    }
    else
    {
        const int64_t days = today.DaysSince(*start);
        if (days < 0)
        {
            // The clock reads a date before the cycle began: nothing is claimable until it catches up.
            view.claimableDayIndex = 0;
            view.canClaimToday = false;
        }
        else
        {
            const int day = static_cast<int>(days);
            for (int i = 0; i < day; ++i)
                if ((view.claimMask & (1 << i)) == 0)
                    view.missedMask |= 1 << i;
            view.claimableDayIndex = day;
            view.canClaimToday = (view.claimMask & (1 << day)) == 0 && !ClaimedOnOrAfter(record, today);
        }
    }
    view.visibleClaimMask = view.claimMask;
    view.visibleMissedMask = view.missedMask;
    return view;
}

std::string DailyCycle::CheckClaim(const DailyRecord& record, UtcDate today, int requestedDay) const
{
    const DailyView view = View(record, today);
    if (!view.canClaimToday)
        return ClaimedOnOrAfter(record, today) ? kReasonAlreadyClaimed : kReasonNotAvailable;
    if (requestedDay != view.claimableDayIndex)
        return kReasonWrongDay;
    return {};
}

void DailyCycle::RecordClaim(DailyRecord& record, UtcDate today, int day) const
{
    RollOver(record, today);
    if (record.cycleStartDateUtc.empty())
        record.cycleStartDateUtc = today.AddDays(-day).ToString();
    record.claimMask |= 1 << day;
    record.lastClaimDateUtc = today.ToString();
    record.lastClaimDayIndex = day;
}

void DailyCycle::MarkPopupSeen(DailyRecord& record, UtcDate today) const
{
    record.lastPopupSeenDateUtc = today.ToString();
}

void DailyCycle::AdvanceOneDay(DailyRecord& record) const
{
    ShiftBack(record.cycleStartDateUtc);
    ShiftBack(record.lastClaimDateUtc);
    ShiftBack(record.lastPopupSeenDateUtc);
}

} // namespace QLX::Server
