/*
 * Converts between characters and four-bit values by plain ASCII ranges, independent of the
 * locale.
 */
#include "platform/core/HexDigits.h"

namespace Engine::Core
{

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void AppendHexByte(std::string& out, std::uint8_t byte, bool upperCase)
{
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    // The high half goes first: 0x4B gives "4b", or "4B" in upper case.
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

} // namespace Engine::Core
