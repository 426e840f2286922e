#pragma once

#include <string>
#include <string_view>

namespace Engine::IO::detail
{

// Appends a quoted JSON string: '"', '\\' and control characters escaped (\b \f \n \r \t, else \u00xx), '/' and
// all other text raw UTF-8; invalid UTF-8 is written as U+FFFD so the output always parses.
void AppendJsonString(std::string& out, std::string_view text);
// Shortest text that reads back as the same value ("-0.0" keeps the sign of zero). Returns false for a
// non-finite value, which is written as 0.
bool AppendJsonDouble(std::string& out, double value);
bool AppendJsonFloat(std::string& out, float value);

} // namespace Engine::IO::detail
