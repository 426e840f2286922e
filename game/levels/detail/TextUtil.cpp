/*
 * Tests and trims UTF-8 text and compares names byte by byte with only A to Z folded. The
 * white-space methods step over whole encoded characters, so a multi-byte space is removed
 * entirely or left alone. Letters outside ASCII match only when their bytes are equal, and the
 * locale plays no part.
 */
#include "game/levels/detail/TextUtil.h"

#include <algorithm>
#include <cstdint>

namespace QLX::Runtime::detail
{

namespace
{

char Fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Length in bytes of the Unicode white-space character starting at text[i], or 0.
size_t WhiteSpaceAt(std::string_view text, size_t i)
{
    // Reading past the end gives 0, so a sequence cut off at the end of the text matches nothing.
    const auto byte = [&](size_t k) { return i + k < text.size() ? static_cast<uint8_t>(text[i + k]) : 0u; };
    const uint8_t b0 = byte(0);
    if (b0 == ' ' || (b0 >= 0x09 && b0 <= 0x0D))
        return 1;
    if (b0 == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0))
        return 2;
    if (b0 == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80)
        return 3;
    if (b0 == 0xE2 && byte(1) == 0x80)
    {
        const uint8_t b2 = byte(2);
        // Covers U+2000 to U+200A, U+2028, U+2029 and U+202F; the zero-width space U+200B is not
        // among them.
        if ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)
            return 3;
    }
    if (b0 == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F)
        return 3;
    if (b0 == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80)
        return 3;
    return 0;
}

// Length of the white-space character that ends at text[end - 1], or 0.
size_t WhiteSpaceEndingAt(std::string_view text, size_t end)
{
    for (size_t length = 1; length <= 3 && length <= end; ++length)
    {
        // The lengths must agree, so that the character found ends exactly at the given end.
        if (WhiteSpaceAt(text, end - length) == length)
            return length;
    }
    return 0;
}

} // namespace

bool TextUtil::IsNullOrWhiteSpace(std::string_view text)
{
    size_t i = 0;
    while (i < text.size())
    {
        const size_t length = WhiteSpaceAt(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    // Empty text gets here without entering the loop and counts as white space.
    return true;
}

std::string TextUtil::Trim(std::string_view text)
{
    size_t begin = 0;
    while (begin < text.size())
    {
        const size_t length = WhiteSpaceAt(text, begin);
        if (length == 0)
            break;
        begin += length;
    }
    size_t end = text.size();
    while (end > begin)
    {
        const size_t length = WhiteSpaceEndingAt(text, end);
        // The second test keeps the end from moving back past the part already trimmed at the
        // front.
        if (length == 0 || end - length < begin)
            break;
        end -= length;
    }
    return std::string(text.substr(begin, end - begin));
}

bool TextUtil::EndsWithIgnoreCase(std::string_view text, std::string_view suffix)
{
    // The size test comes first because the unsigned subtraction would wrap for a longer suffix.
    // An empty suffix matches any text.
    return text.size() >= suffix.size() && EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

bool TextUtil::EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

bool TextUtil::LessIgnoreCase(const std::string& a, const std::string& b)
{
    // Comparing as unsigned puts bytes from 0x80 up after ASCII, whether or not plain char is
    // signed on the platform.
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return static_cast<unsigned char>(Fold(x)) < static_cast<unsigned char>(Fold(y)); });
}

} // namespace QLX::Runtime::detail
