#pragma once

#include "platform/core/EnumNames.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace QLX::Runtime
{

// Why a row failed a rule.
enum class ShelfRuleIssue : int32_t
{
    None = 0,
    MissingData = 1,
    GroupMismatch = 2,
    OrderMismatch = 3,
};

// Member names indexed by value, for ShelfRuleIssueName and the type registry.
inline constexpr const char* kShelfRuleIssueNames[] = {"None", "MissingData", "GroupMismatch", "OrderMismatch"};
static_assert(std::size(kShelfRuleIssueNames) == static_cast<std::size_t>(ShelfRuleIssue::OrderMismatch) + 1);
// "?" for an unnamed value.
const char* ShelfRuleIssueName(ShelfRuleIssue issue);

// The result of one row (shelf, row inside the shelf).
struct ShelfValidationResult
{
    ShelfValidationResult() = default;
    ShelfValidationResult(int32_t shelf, int32_t row, bool primaryValid, bool secondaryValid,
                          ShelfRuleIssue primaryIssue, ShelfRuleIssue secondaryIssue)
        : Shelf(shelf), Row(row), PrimaryValid(primaryValid), SecondaryValid(secondaryValid),
          PrimaryIssue(primaryIssue), SecondaryIssue(secondaryIssue)
    {
    }

    int32_t Shelf = 0;
    int32_t Row = 0;
    bool PrimaryValid = false;
    bool SecondaryValid = false;
    ShelfRuleIssue PrimaryIssue = ShelfRuleIssue::None;
    ShelfRuleIssue SecondaryIssue = ShelfRuleIssue::None;

    bool operator==(const ShelfValidationResult&) const = default;
};

} // namespace QLX::Runtime
