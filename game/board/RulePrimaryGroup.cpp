/*
 * Checks the rule's mask, then the book's own support, before reading; negative group values count
 * as failure.
 */
#include "game/board/RulePrimaryGroup.h"

namespace QLX::Runtime
{

bool RulePrimaryGroup::TryGetValue(const BookMeta& book, RuleId rule, int32_t& value)
{
    value = -1;
    if (!Supports(rule) || !book.SupportsGroup(rule))
    {
        return false;
    }
    value = book.GetGroupValue(rule);
    return value >= 0;
}

} // namespace QLX::Runtime
