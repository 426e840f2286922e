#pragma once

#include "game/board/BookMeta.h"
#include "game/board/RuleId.h"

#include <cstdint>

namespace QLX::Runtime
{

// Reads a book's group value for a grouping rule.
class RulePrimaryGroup
{
  public:
    static bool Supports(RuleId rule) { return IsRuleInMask(rule, kGroupingRuleMask); }
    // value is -1 unless the rule is a grouping rule the book carries; true when the value is 0 or more.
    static bool TryGetValue(const BookMeta& book, RuleId rule, int32_t& value);
};

} // namespace QLX::Runtime
