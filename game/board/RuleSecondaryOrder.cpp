/*
 * Reads order values for masked rules only: Volumes (bit 3 of 0x158) passes, Genre (5) fails.
 */
#include "game/board/RuleSecondaryOrder.h"

namespace QLX::Runtime
{

bool RuleSecondaryOrder::TryGetValue(const BookMeta& book, RuleId rule, int32_t& value)
{
    value = -1;
    if (!Supports(rule))
    {
        return false;
    }
    value = book.GetOrderValue(rule);
    return value >= 0;
}

} // namespace QLX::Runtime
