#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI::detail
{

// One decoded code point and the byte offset it started at.
struct DecodedChar
{
    char32_t code;
    int byteOffset;
};

// Invalid or truncated sequences decode to U+FFFD, one per bad byte.
std::vector<DecodedChar> DecodeUtf8(std::string_view text);
std::u32string ToUtf32(std::string_view text);
std::string ToUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t code);

} // namespace Engine::UI::detail
