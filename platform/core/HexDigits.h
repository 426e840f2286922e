#pragma once

#include <cstdint>
#include <string>

namespace Engine::Core
{

// 0 to 15 for a hexadecimal digit of either case; -1 for any other character.
int HexDigitValue(char c);
// The two hexadecimal digits of a byte, high first.
void AppendHexByte(std::string& out, std::uint8_t byte, bool upperCase);

} // namespace Engine::Core
