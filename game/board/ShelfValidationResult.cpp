#include "game/board/ShelfValidationResult.h"

#include <utility>

namespace QLX::Runtime
{

namespace
{
constexpr std::pair<const char*, ShelfRuleIssue> kIssueNames[] = {
    {"None", ShelfRuleIssue::None},
    {"MissingData", ShelfRuleIssue::MissingData},
    {"GroupMismatch", ShelfRuleIssue::GroupMismatch},
    {"OrderMismatch", ShelfRuleIssue::OrderMismatch},
};
} // namespace

Engine::Core::EnumNames<ShelfRuleIssue> ShelfRuleIssueNames()
{
    return kIssueNames;
}

const char* ShelfRuleIssueName(ShelfRuleIssue issue)
{
    return Engine::Core::NameIn(ShelfRuleIssueNames(), issue, "?");
}

} // namespace QLX::Runtime
