#pragma once

#include "game/board/BookMeta.h"
#include "game/board/RuleId.h"

#include <cstdint>

namespace QLX::Runtime
{

// Reads a book's order value for an ordering rule. Ordering rules carry no flag: every book has a value.
class RuleSecondaryOrder
{
  public:
    static bool Supports(RuleId rule) { return IsRuleInMask(rule, kOrderingRuleMask); }
    // value is -1 unless the rule is an ordering rule; true when the value is 0 or more.
    static bool TryGetValue(const BookMeta& book, RuleId rule, int32_t& value);
};

} // namespace QLX::Runtime
