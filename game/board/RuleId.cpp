/*
 * Looks up rule names by value, so 4 gives "HeightOrder".
 */
#include "game/board/RuleId.h"

namespace QLX::Runtime
{

const char* RuleIdName(RuleId rule)
{
    return Engine::Core::NameIn(kRuleIdNames, rule, "?");
}

} // namespace QLX::Runtime
