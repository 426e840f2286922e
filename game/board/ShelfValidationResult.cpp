/*
 * Turns a rule issue into its name through the table.
 */
#include "game/board/ShelfValidationResult.h"

namespace QLX::Runtime
{

const char* ShelfRuleIssueName(ShelfRuleIssue issue)
{
    return Engine::Core::NameIn(kShelfRuleIssueNames, issue, "?");
}

} // namespace QLX::Runtime
