#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Core
{

// Ordinal = byte order; OrdinalIgnoreCase folds ASCII letters only.
enum class StringComparison
{
    Ordinal,
    OrdinalIgnoreCase
};

enum class SplitOptions : uint32_t
{
    None = 0,
    RemoveEmptyEntries = 1u << 0,
    TrimEntries = 1u << 1
};

constexpr SplitOptions operator|(SplitOptions a, SplitOptions b)
{
    return static_cast<SplitOptions>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

// UTF-8 text helpers. Null and empty are one value: an empty view.
namespace Strings
{
// The Unicode White_Space property.
bool IsWhiteSpace(char32_t codePoint);

std::string Trim(std::string_view text);
std::string TrimStart(std::string_view text);
std::string TrimEnd(std::string_view text);
// Trims the given ASCII characters instead of white space.
std::string Trim(std::string_view text, std::string_view characters);
std::string TrimStart(std::string_view text, std::string_view characters);
std::string TrimEnd(std::string_view text, std::string_view characters);
// Trim(text, characters) without a copy: a view into text.
std::string_view TrimView(std::string_view text, std::string_view characters);

bool IsNullOrEmpty(std::string_view text);
bool IsNullOrWhiteSpace(std::string_view text);

std::vector<std::string> Split(std::string_view text, char separator, SplitOptions options = SplitOptions::None);
// An empty separator splits nothing: the whole text is one entry.
std::vector<std::string> Split(std::string_view text, std::string_view separator,
                               SplitOptions options = SplitOptions::None);
std::string Join(std::string_view separator, const std::vector<std::string>& parts);

bool Equals(std::string_view a, std::string_view b, StringComparison comparison = StringComparison::Ordinal);
// Negative, zero or positive.
int Compare(std::string_view a, std::string_view b, StringComparison comparison = StringComparison::Ordinal);
bool StartsWith(std::string_view text, std::string_view prefix,
                StringComparison comparison = StringComparison::Ordinal);
bool EndsWith(std::string_view text, std::string_view suffix, StringComparison comparison = StringComparison::Ordinal);
bool Contains(std::string_view text, std::string_view value, StringComparison comparison = StringComparison::Ordinal);
// Byte index of the first match at or after `start`, or -1.
int64_t IndexOf(std::string_view text, std::string_view value, StringComparison comparison = StringComparison::Ordinal,
                size_t start = 0);
int64_t IndexOf(std::string_view text, char value, size_t start = 0);
// Every occurrence; an empty oldValue throws ArgumentError("oldValue").
std::string Replace(std::string_view text, std::string_view oldValue, std::string_view newValue,
                    StringComparison comparison = StringComparison::Ordinal);

std::string ToLowerInvariant(std::string_view text);
std::string ToUpperInvariant(std::string_view text);

// UTF-8 <-> bytes. Decoding replaces every maximal invalid subsequence with U+FFFD (EF BF BD).
std::vector<uint8_t> ToUtf8Bytes(std::string_view text);
std::string FromUtf8Bytes(const uint8_t* data, size_t size);
std::string FromUtf8Bytes(const std::vector<uint8_t>& bytes);
std::string SanitizeUtf8(std::string_view text);
bool IsValidUtf8(std::string_view text);
// Appends the UTF-8 form of a code point (U+FFFD for surrogates and values past U+10FFFF).
void AppendUtf8(std::string& out, char32_t codePoint);

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
bool HasUtf8Bom(std::string_view bytes);
bool HasUtf8Bom(const std::vector<uint8_t>& bytes);
std::string_view StripUtf8Bom(std::string_view bytes);
} // namespace Strings

// Comparators for sorted and hashed containers.
struct OrdinalLess
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a < b; }
};

struct OrdinalIgnoreCaseLess
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const
    {
        return Strings::Compare(a, b, StringComparison::OrdinalIgnoreCase) < 0;
    }
};

struct OrdinalIgnoreCaseEqual
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const
    {
        return Strings::Equals(a, b, StringComparison::OrdinalIgnoreCase);
    }
};

struct OrdinalIgnoreCaseHash
{
    using is_transparent = void;
    size_t operator()(std::string_view text) const;
};

} // namespace Engine::Core
