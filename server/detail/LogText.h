#pragma once

#include <string>
#include <string_view>

namespace QLX::Server::detail
{

// A client-given text as a log line may show it: backslash, quote and control characters escaped (so a newline
// cannot start a forged line) and anything past 200 bytes cut, with the full length said.
std::string LogText(std::string_view text);

} // namespace QLX::Server::detail
