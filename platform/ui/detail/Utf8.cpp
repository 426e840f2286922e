/*
 * Converts text between UTF-8 bytes and UTF-32 code points. DecodeUtf8 validates the bytes and
 * records where each character began, and ToUtf32 reuses it and drops the offsets. In the other
 * direction ToUtf8 feeds its code points one by one to AppendUtf8.
 */
#include "platform/ui/detail/Utf8.h"

namespace Engine::UI::detail
{

std::vector<DecodedChar> DecodeUtf8(std::string_view text)
{
    std::vector<DecodedChar> out;
    // An upper bound, since each entry consumes at least one byte.
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n)
    {
        const unsigned char lead = bytes[i];
        // Stays 0 for a byte that cannot start a sequence, such as 0x80 or 0xFF, which the
        // validity test then rejects.
        int length = 0;
        char32_t code = 0;
        // Smallest code that needs this length. It rejects overlong forms: C0 80 decodes to 0,
        // below 0x80.
        char32_t minimum = 0;
        if (lead < 0x80)
        {
            length = 1;
            code = lead;
        }
        else if ((lead & 0xE0) == 0xC0)
        {
            length = 2;
            code = lead & 0x1F;
            minimum = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            length = 3;
            code = lead & 0x0F;
            minimum = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            length = 4;
            code = lead & 0x07;
            minimum = 0x10000;
        }
        // The length check comes before the loop, which would otherwise read past the end of a
        // truncated text.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= n;
        // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        for (int k = 1; valid && k < length; ++k)
        {
            const unsigned char next = bytes[i + static_cast<std::size_t>(k)];
            if ((next & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (next & 0x3F);
        }
        // Surrogates and values above U+10FFFF are not valid characters, even when their bytes are
        // well formed.
        if (valid && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            valid = false;
        if (!valid)
        {
            out.push_back({U'\uFFFD', static_cast<int>(i)});
            // Skips one byte, not the announced length, so E2 41 gives U+FFFD and then still 'A'.
            ++i;
            continue;
        }
        out.push_back({code, static_cast<int>(i)});
        i += static_cast<std::size_t>(length);
    }
    return out;
}

std::u32string ToUtf32(std::string_view text)
{
    std::u32string out;
    for (const DecodedChar& c : DecodeUtf8(text))
        out.push_back(c.code);
    return out;
}

// Expects a code of at most U+10FFFF, the limit the decoder enforces.
void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80)
    {
        out.push_back(static_cast<char>(code));
    }
    else if (code < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    else if (code < 0x10000)
    {
        // For 0x20AC the three bytes are E2, 82 and AC.
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::string ToUtf8(std::u32string_view text)
{
    std::string out;
    for (char32_t c : text)
        AppendUtf8(out, c);
    return out;
}

} // namespace Engine::UI::detail
