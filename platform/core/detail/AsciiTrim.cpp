/*
 * Passes Strings::TrimView a fixed set of six white space characters to strip.
 */
#include "platform/core/detail/AsciiTrim.h"

#include "platform/core/Strings.h"

namespace Engine::Core::detail
{

std::string_view TrimAsciiSpace(std::string_view text)
{
    return Strings::TrimView(text, " \t\n\v\f\r");
}

} // namespace Engine::Core::detail
