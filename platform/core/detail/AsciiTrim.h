#pragma once

#include <string_view>

namespace Engine::Core::detail
{

// Strips ASCII white space (space, tab, line feed, vertical tab, form feed, carriage return) from both ends, the
// way the invariant number, decimal and GUID parsers accept padded input.
std::string_view TrimAsciiSpace(std::string_view text);

} // namespace Engine::Core::detail
