#include "game/board/ShelfValidationResult.h"

namespace QLX::Runtime
{

const char* ShelfRuleIssueName(ShelfRuleIssue issue)
{
    switch (issue)
    {
    case ShelfRuleIssue::None:
        return "None";
    case ShelfRuleIssue::MissingData:
        return "MissingData";
    case ShelfRuleIssue::GroupMismatch:
        return "GroupMismatch";
    case ShelfRuleIssue::OrderMismatch:
        return "OrderMismatch";
    }
    return "?";
}

} // namespace QLX::Runtime
