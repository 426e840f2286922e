/*
 * Pairs each member of the cloud record structs with a text key, so that generic code can reach
 * the members without knowing the struct. Each Fields() builds its table on the first call and
 * hands out a reference to that same table from then on. The structs hold no logic of their own,
 * so a new member has to be added here too: the defaulted comparison picks it up by itself, the
 * table does not.
 */
#include "game/state/CloudRecords.h"

#include "platform/core/Fields.h"

namespace QLX::Playground
{

using Engine::Core::FieldList;

const FieldList& CloudWallet::Fields()
{
    // A function-local static is initialised once, even when threads race to the first call, and
    // does not depend on the start-up order of other source files.
    static const FieldList list = FieldList::Of<CloudWallet>()
                                      .Add("coins", &CloudWallet::coins)
                                      .Add("timeExtend", &CloudWallet::timeExtend)
                                      .Add("timeStop", &CloudWallet::timeStop)
                                      .Add("autoShelf", &CloudWallet::autoShelf);
    return list;
}

const FieldList& CloudProgressSummary::Fields()
{
    static const FieldList list = FieldList::Of<CloudProgressSummary>()
                                      .Add("totalStars", &CloudProgressSummary::totalStars)
                                      .Add("lastSelectedLevelId", &CloudProgressSummary::lastSelectedLevelId)
                                      .Add("lastCompletedLevelId", &CloudProgressSummary::lastCompletedLevelId)
                                      .Add("version", &CloudProgressSummary::version);
    return list;
}

const FieldList& CloudDailyState::Fields()
{
    // The eleven entries follow the declaration order and mix strings, integers and one bool.
    static const FieldList list = FieldList::Of<CloudDailyState>()
                                      .Add("cycleStartDateUtc", &CloudDailyState::cycleStartDateUtc)
                                      .Add("lastClaimDateUtc", &CloudDailyState::lastClaimDateUtc)
                                      .Add("lastClaimDayIndex", &CloudDailyState::lastClaimDayIndex)
                                      .Add("claimMask", &CloudDailyState::claimMask)
                                      .Add("missedMask", &CloudDailyState::missedMask)
                                      .Add("lastPopupSeenDateUtc", &CloudDailyState::lastPopupSeenDateUtc)
                                      .Add("claimableDayIndex", &CloudDailyState::claimableDayIndex)
                                      .Add("canClaimToday", &CloudDailyState::canClaimToday)
                                      .Add("visibleClaimMask", &CloudDailyState::visibleClaimMask)
                                      .Add("visibleMissedMask", &CloudDailyState::visibleMissedMask)
                                      .Add("cycleLength", &CloudDailyState::cycleLength);
    return list;
}

const FieldList& DailyRewardGrant::Fields()
{
    // The amounts are keyed with a "Delta" suffix, so this table cannot stand in for the wallet's:
    // "coinsDelta" here, "coins" there.
    static const FieldList list = FieldList::Of<DailyRewardGrant>()
                                      .Add("dayIndex", &DailyRewardGrant::dayIndex)
                                      .Add("multiplier", &DailyRewardGrant::multiplier)
                                      .Add("coinsDelta", &DailyRewardGrant::coinsDelta)
                                      .Add("timeExtendDelta", &DailyRewardGrant::timeExtendDelta)
                                      .Add("timeStopDelta", &DailyRewardGrant::timeStopDelta)
                                      .Add("autoShelfDelta", &DailyRewardGrant::autoShelfDelta);
    return list;
}

const FieldList& ItemDelta::Fields()
{
    // The flush of a pending match fills this struct by position, as {id, delta}, so the member
    // order matters as well as the keys.
    static const FieldList list = FieldList::Of<ItemDelta>().Add("id", &ItemDelta::id).Add("delta", &ItemDelta::delta);
    return list;
}

const FieldList& ProgressDelta::Fields()
{
    // The compiler checks the member pointer but not the text, so renaming a member leaves its key
    // as it was.
    static const FieldList list = FieldList::Of<ProgressDelta>()
                                      .Add("levelId", &ProgressDelta::levelId)
                                      .Add("stars", &ProgressDelta::stars)
                                      .Add("bestCoins", &ProgressDelta::bestCoins);
    return list;
}

} // namespace QLX::Playground
