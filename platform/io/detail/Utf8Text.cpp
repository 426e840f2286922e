/*
 * Validates and repairs UTF-8 by walking the bytes one sequence at a time. Validation and repair
 * share the same sequence check, so they agree on what is invalid. On a bad sequence that check
 * also reports how many bytes to skip, which is at least one, so the repair loop moves forward on
 * any input.
 */
#include "platform/io/detail/Utf8Text.h"

#include <cstddef>
#include <cstdint>

namespace Engine::IO::detail
{

namespace
{

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// What a lead byte demands of the bytes after it: how many follow, and the inclusive range of the
// first one. Later continuation bytes use the plain range 0x80 to 0xBF.
struct Lead
{
    int continuations;
    std::uint8_t firstLow;
    std::uint8_t firstHigh;
};

// Continuation count and the allowed range of the first continuation byte (rules out overlongs and surrogates).
bool ClassifyLead(std::uint8_t b, Lead& lead)
{
    if (b >= 0xC2 && b <= 0xDF)
    {
        lead = {1, 0x80, 0xBF};
    }
    else if (b == 0xE0)
    {
        // E0 80 to E0 9F would encode values below U+0800, which fit in two bytes.
        lead = {2, 0xA0, 0xBF};
    }
    else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
    {
        lead = {2, 0x80, 0xBF};
    }
    else if (b == 0xED)
    {
        // ED A0 and above would encode the surrogates U+D800 to U+DFFF.
        lead = {2, 0x80, 0x9F};
    }
    else if (b == 0xF0)
    {
        lead = {3, 0x90, 0xBF};
    }
    else if (b >= 0xF1 && b <= 0xF3)
    {
        lead = {3, 0x80, 0xBF};
    }
    else if (b == 0xF4)
    {
        // F4 90 and above would go past U+10FFFF.
        lead = {3, 0x80, 0x8F};
    }
    else
    {
        // Stray continuation bytes, C0 and C1 (overlong by nature) and F5 to FF cannot start a
        // sequence.
        return false;
    }
    return true;
}

// Length of the valid sequence at `i`, or 0 with `invalidLength` set to the maximal invalid subpart.
std::size_t SequenceAt(std::string_view s, std::size_t i, std::size_t& invalidLength)
{
    const auto b = static_cast<std::uint8_t>(s[i]);
    if (b < 0x80)
    {
        return 1;
    }
    Lead lead{};
    if (!ClassifyLead(b, lead))
    {
        invalidLength = 1;
        return 0;
    }
    std::size_t j = i + 1;
    for (int k = 0; k < lead.continuations; ++k, ++j)
    {
        const std::uint8_t low = k == 0 ? lead.firstLow : 0x80;
        const std::uint8_t high = k == 0 ? lead.firstHigh : 0xBF;
        if (j >= s.size() || static_cast<std::uint8_t>(s[j]) < low || static_cast<std::uint8_t>(s[j]) > high)
        {
            // The offending byte is left out, so it is examined again as a possible start: E2 82
            // 41 gives length 2, one replacement, and the 'A' survives. Input cut off at its end
            // takes the same path.
            invalidLength = j - i;
            return 0;
        }
    }
    return j - i;
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    std::size_t invalid = 0;
    for (std::size_t i = 0; i < bytes.size();)
    {
        const std::size_t n = SequenceAt(bytes, i, invalid);
        if (n == 0)
        {
            return false;
        }
        i += n;
    }
    return true;
}

std::string SanitizeUtf8(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
    {
        return std::string(bytes);
    }
    std::string out;
    out.reserve(bytes.size() + 8);
    for (std::size_t i = 0; i < bytes.size();)
    {
        std::size_t invalid = 0;
        const std::size_t n = SequenceAt(bytes, i, invalid);
        if (n == 0)
        {
            out += kReplacement;
            i += invalid;
            continue;
        }
        out.append(bytes.substr(i, n));
        i += n;
    }
    return out;
}

std::string_view StripBom(std::string_view bytes)
{
    // substr clamps to the size, so input shorter than three bytes compares unequal. The result is
    // a view into the caller's bytes, not a copy.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
    {
        bytes.remove_prefix(3);
    }
    return bytes;
}

} // namespace Engine::IO::detail
