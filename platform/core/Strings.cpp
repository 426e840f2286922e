/*
 * UTF-8 text helpers that work on bytes wherever they can and decode code points only where it
 * matters. White-space trimming, validation and sanitising all go through DecodeAt, which advances
 * the caller's index and reports whether the sequence was valid. Searching, comparing, splitting
 * and case changes stay bytewise and fold ASCII letters only, so no case change alters a text's
 * length. The case-insensitive hash uses the same folding as the comparisons, which lets them
 * serve the same container.
 */
#include "platform/core/Strings.h"

#include "platform/core/Errors.h"

#include <algorithm>

namespace Engine::Core
{
namespace
{
constexpr char32_t kReplacement = 0xFFFD;

// Independent of the locale. Bytes of multi-byte sequences lie outside 'A' to 'Z' whether char is
// signed or not, so they pass through unchanged.
char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Decodes one code point at `i`; on an invalid sequence returns U+FFFD and consumes its maximal subpart, as the
// Unicode recommendation (and the runtime the game was written for) does.
char32_t DecodeAt(std::string_view text, size_t& i, bool& valid)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    valid = true;
    if (lead < 0x80)
    {
        ++i;
        return lead;
    }
    size_t length = 0;
    // These bounds apply to the second byte only; later continuation bytes may be anything from 80
    // to BF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t value = 0;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        value = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        value = lead & 0x0F;
        // After E0, a second byte below A0 would be an overlong form; after ED, one above 9F would
        // encode a surrogate.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        value = lead & 0x07;
        // After F0, a second byte below 90 would be overlong; after F4, one above 8F would exceed
        // U+10FFFF.
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    }
    else
    {
        // A stray continuation byte or an impossible lead is consumed alone, so loops over the
        // text still advance.
        ++i;
        valid = false;
        return kReplacement;
    }
    ++i;
    for (size_t k = 1; k < length; ++k)
    {
        if (i >= text.size())
        {
            valid = false;
            return kReplacement;
        }
        unsigned char next = byte(i);
        unsigned char lo = k == 1 ? low : 0x80;
        unsigned char hi = k == 1 ? high : 0xBF;
        // The offending byte is not consumed, since it may begin the next character: E2 82 41
        // gives one U+FFFD and then 'A'.
        if (next < lo || next > hi)
        {
            valid = false;
            return kReplacement;
        }
        // Each continuation byte adds six bits: for E2 82 AC the value goes from 0x2 to 0x82 to
        // 0x20AC.
        value = (value << 6) | (next & 0x3F);
        ++i;
    }
    return value;
}

// Gives text.size() when the whole text is white space. An invalid sequence counts as content and
// stops the scan.
size_t TrimStartIndex(std::string_view text)
{
    size_t i = 0;
    while (i < text.size())
    {
        size_t next = i;
        bool valid = true;
        char32_t cp = DecodeAt(text, next, valid);
        if (!valid || !Strings::IsWhiteSpace(cp))
            break;
        i = next;
    }
    return i;
}

// Scans forward, because code points are decoded from their lead byte, and moves `end` past each
// one that is not white space. For "a b  " from 0 it becomes 1, then 3, and stays there. `from`
// must lie on a code point boundary; if only white space follows, it is returned unchanged.
size_t TrimEndIndex(std::string_view text, size_t from)
{
    size_t end = from;
    size_t i = from;
    while (i < text.size())
    {
        bool valid = true;
        char32_t cp = DecodeAt(text, i, valid);
        if (!valid || !Strings::IsWhiteSpace(cp))
            end = i;
    }
    return end;
}

bool IsIn(char c, std::string_view characters)
{
    return characters.find(c) != std::string_view::npos;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    // Folding keeps the byte count, so texts of different sizes cannot match.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

// Trimming comes before the empty test, so with both options set an entry of spaces is dropped.
void AddEntry(std::vector<std::string>& parts, std::string_view entry, SplitOptions options)
{
    auto flags = static_cast<uint32_t>(options);
    std::string value =
        (flags & static_cast<uint32_t>(SplitOptions::TrimEntries)) != 0 ? Strings::Trim(entry) : std::string(entry);
    if ((flags & static_cast<uint32_t>(SplitOptions::RemoveEmptyEntries)) != 0 && value.empty())
        return;
    parts.push_back(std::move(value));
}
} // namespace

namespace Strings
{
// Expects a decoded code point, not a raw byte: in UTF-8 the byte A0 is a continuation byte, not a
// no-break space.
bool IsWhiteSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string Trim(std::string_view text)
{
    size_t start = TrimStartIndex(text);
    // TrimEndIndex gives an offset into the whole text, so the start is subtracted for the length:
    // "  hi " has start 2, end 4 and length 2.
    return std::string(text.substr(start, TrimEndIndex(text, start) - start));
}

std::string TrimStart(std::string_view text)
{
    return std::string(text.substr(TrimStartIndex(text)));
}

std::string TrimEnd(std::string_view text)
{
    return std::string(text.substr(0, TrimEndIndex(text, 0)));
}

std::string Trim(std::string_view text, std::string_view characters)
{
    return std::string(TrimView(text, characters));
}

// Characters are matched as single bytes, so a non-ASCII one in the set could cut a sequence in
// two. The result borrows the storage of `text` and must not outlive it.
std::string_view TrimView(std::string_view text, std::string_view characters)
{
    while (!text.empty() && IsIn(text.front(), characters))
        text.remove_prefix(1);
    while (!text.empty() && IsIn(text.back(), characters))
        text.remove_suffix(1);
    return text;
}

std::string TrimStart(std::string_view text, std::string_view characters)
{
    size_t i = 0;
    while (i < text.size() && IsIn(text[i], characters))
        ++i;
    return std::string(text.substr(i));
}

std::string TrimEnd(std::string_view text, std::string_view characters)
{
    size_t end = text.size();
    while (end > 0 && IsIn(text[end - 1], characters))
        --end;
    return std::string(text.substr(0, end));
}

bool IsNullOrEmpty(std::string_view text)
{
    return text.empty();
}

// Also true for empty text, where both sides are 0.
bool IsNullOrWhiteSpace(std::string_view text)
{
    return TrimStartIndex(text) == text.size();
}

std::vector<std::string> Split(std::string_view text, char separator, SplitOptions options)
{
    return Split(text, std::string_view(&separator, 1), options);
}

std::vector<std::string> Split(std::string_view text, std::string_view separator, SplitOptions options)
{
    std::vector<std::string> parts;
    // Without this case the search would match at `start` each time without advancing, and the
    // loop would not end.
    if (separator.empty())
    {
        AddEntry(parts, text, options);
        return parts;
    }
    size_t start = 0;
    for (;;)
    {
        size_t found = text.find(separator, start);
        if (found == std::string_view::npos)
        {
            // The rest after the last separator is an entry even when empty: "a,b," gives "a", "b"
            // and "", and empty text gives one empty entry unless the options remove it.
            AddEntry(parts, text.substr(start), options);
            return parts;
        }
        AddEntry(parts, text.substr(start, found - start), options);
        start = found + separator.size();
    }
}

std::string Join(std::string_view separator, const std::vector<std::string>& parts)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

bool Equals(std::string_view a, std::string_view b, StringComparison comparison)
{
    return comparison == StringComparison::Ordinal ? a == b : EqualsIgnoreCase(a, b);
}

int Compare(std::string_view a, std::string_view b, StringComparison comparison)
{
    if (comparison == StringComparison::Ordinal)
    {
        int result = a.compare(b);
        // Reduced to -1, 0 or 1, the same results as the case-insensitive branch.
        return result < 0 ? -1 : (result > 0 ? 1 : 0);
    }
    size_t count = std::min(a.size(), b.size());
    for (size_t i = 0; i < count; ++i)
    {
        // Compared as unsigned, so non-ASCII bytes sort after ASCII as in the ordinal order.
        // Folding to lower case places '_' before the letters, whereas ordinal order has it after
        // 'Z'.
        auto x = static_cast<unsigned char>(FoldAscii(a[i]));
        auto y = static_cast<unsigned char>(FoldAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With a common prefix, the shorter text sorts first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWith(std::string_view text, std::string_view prefix, StringComparison comparison)
{
    return text.size() >= prefix.size() && Equals(text.substr(0, prefix.size()), prefix, comparison);
}

bool EndsWith(std::string_view text, std::string_view suffix, StringComparison comparison)
{
    return text.size() >= suffix.size() && Equals(text.substr(text.size() - suffix.size()), suffix, comparison);
}

bool Contains(std::string_view text, std::string_view value, StringComparison comparison)
{
    return IndexOf(text, value, comparison) >= 0;
}

int64_t IndexOf(std::string_view text, std::string_view value, StringComparison comparison, size_t start)
{
    // A start equal to the size is allowed, so an empty value is found at the very end.
    if (start > text.size())
        return -1;
    if (comparison == StringComparison::Ordinal)
    {
        size_t found = text.find(value, start);
        return found == std::string_view::npos ? -1 : static_cast<int64_t>(found);
    }
    if (value.size() > text.size())
        return -1;
    // The end is checked by addition because the subtraction could wrap around on unsigned sizes.
    for (size_t i = start; i + value.size() <= text.size(); ++i)
    {
        if (EqualsIgnoreCase(text.substr(i, value.size()), value))
            return static_cast<int64_t>(i);
    }
    return -1;
}

int64_t IndexOf(std::string_view text, char value, size_t start)
{
    size_t found = text.find(value, start);
    return found == std::string_view::npos ? -1 : static_cast<int64_t>(found);
}

std::string Replace(std::string_view text, std::string_view oldValue, std::string_view newValue,
                    StringComparison comparison)
{
    // An empty value would match at the same place again and again, so the loop below would not
    // end.
    if (oldValue.empty())
        throw ArgumentError("oldValue", "String cannot be of zero length.");
    std::string out;
    size_t start = 0;
    for (;;)
    {
        int64_t found = IndexOf(text, oldValue, comparison, start);
        if (found < 0)
            break;
        out.append(text.substr(start, static_cast<size_t>(found) - start));
        out.append(newValue);
        // The search resumes after the match in the source, so inserted text is not searched
        // again: replacing "a" by "aa" in "aba" gives "aabaa".
        start = static_cast<size_t>(found) + oldValue.size();
    }
    out.append(text.substr(start));
    return out;
}

std::string ToLowerInvariant(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = FoldAscii(c);
    return out;
}

std::string ToUpperInvariant(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Copies the bytes as they are, without validating; only the way back sanitises.
std::vector<uint8_t> ToUtf8Bytes(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string FromUtf8Bytes(const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    return SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
}

std::string FromUtf8Bytes(const std::vector<uint8_t>& bytes)
{
    return FromUtf8Bytes(bytes.data(), bytes.size());
}

std::string SanitizeUtf8(std::string_view text)
{
    std::string out;
    // Only a first estimate: a stray FF grows from one byte to the three of U+FFFD.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        size_t start = i;
        bool valid = true;
        char32_t cp = DecodeAt(text, i, valid);
        // Valid sequences are copied from the source, so valid text comes out byte for byte the
        // same.
        if (valid)
            out.append(text.substr(start, i - start));
        else
            AppendUtf8(out, cp);
    }
    return out;
}

bool IsValidUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size())
    {
        bool valid = true;
        DecodeAt(text, i, valid);
        if (!valid)
            return false;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    // Replaced before encoding, so what is appended is itself valid UTF-8.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = kReplacement;
    if (cp < 0x80)
        out += static_cast<char>(cp);
    else if (cp < 0x800)
    {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        // U+20AC splits into 0x2, 0x02 and 0x2C, giving E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool HasUtf8Bom(std::string_view bytes)
{
    // substr stops at the end of shorter input, which then simply compares unequal.
    return bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom;
}

bool HasUtf8Bom(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
}

std::string_view StripUtf8Bom(std::string_view bytes)
{
    // Removes one mark only; a second one stays in the text.
    return HasUtf8Bom(bytes) ? bytes.substr(kUtf8Bom.size()) : bytes;
}
} // namespace Strings

size_t OrdinalIgnoreCaseHash::operator()(std::string_view text) const
{
    // FNV-1a over ASCII-folded bytes.
    uint64_t hash = 1469598103934665603ull;
    for (char c : text)
    {
        // Folding here must match OrdinalIgnoreCaseEqual, or equal keys would land in different
        // buckets. The unsigned cast keeps a negative char from spreading its sign into the upper
        // bits.
        hash ^= static_cast<unsigned char>(FoldAscii(c));
        hash *= 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

} // namespace Engine::Core
