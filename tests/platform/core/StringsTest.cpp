/*
 * Checks the Strings helpers on UTF-8 text held in ordinary byte strings: trimming, splitting,
 * comparing, replacing, case mapping, container comparators, decoding and byte order marks. White
 * space is recognised across Unicode, but only ASCII letters change or ignore case, and many cases
 * guard that difference. Non-ASCII text is written as byte escapes, so the expected values do not
 * depend on the encoding of the source.
 */
#include "platform/core/Strings.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <unordered_set>

using namespace Engine::Core;
using Engine::Core::StringComparison;

TEST(Strings, TrimUsesUnicodeWhiteSpace)
{
    struct Case
    {
        const char* input;
        const char* trimmed;
        const char* start;
        const char* end;
    };
    // Some literals are split after an escape because a hex escape swallows every hex digit that
    // follows it: without the break, the e of "em" would be read as part of \x83.
    const Case cases[] = {
        {"  a b  ", "a b", "a b  ", "  a b"},
        {"\t\r\nx\v\f", "x", "x\v\f", "\t\r\nx"},
        {"\xC2\xA0"
         "nbsp\xE3\x80\x80",
         "nbsp", "nbsp\xE3\x80\x80",
         "\xC2\xA0"
         "nbsp"}, // U+00A0, U+3000
        {"\xE2\x80\x83"
         "em\xE2\x80\xA9",
         "em", "em\xE2\x80\xA9",
         "\xE2\x80\x83"
         "em"}, // U+2003, U+2029
        {"\xE2\x80\x8B"
         "zw",
         "\xE2\x80\x8B"
         "zw",
         "\xE2\x80\x8B"
         "zw",
         "\xE2\x80\x8B"
         "zw"}, // U+200B is not space
        {"", "", "", ""},
        {"   ", "", "", ""},
        {"\xFF ", "\xFF", "\xFF ", "\xFF"}, // invalid bytes are kept, not trimmed
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Strings::Trim(c.input), c.trimmed) << c.input;
        EXPECT_EQ(Strings::TrimStart(c.input), c.start) << c.input;
        EXPECT_EQ(Strings::TrimEnd(c.input), c.end) << c.input;
    }
    // A second argument replaces white space as the set of characters to trim. Only the ends are
    // touched, so the inner slash stays.
    EXPECT_EQ(Strings::Trim("//a/b//", "/"), "a/b");
}

TEST(Strings, NullOrEmptyAndWhiteSpace)
{
    EXPECT_TRUE(Strings::IsNullOrEmpty(""));
    EXPECT_FALSE(Strings::IsNullOrEmpty(" "));
    EXPECT_TRUE(Strings::IsNullOrWhiteSpace(""));
    // The escaped bytes are U+0085 and U+2028, which count as white space too.
    EXPECT_TRUE(Strings::IsNullOrWhiteSpace(" \t\xC2\x85\xE2\x80\xA8"));
    EXPECT_FALSE(Strings::IsNullOrWhiteSpace(" x "));
}

TEST(Strings, SplitAndJoin)
{
    EXPECT_EQ(Strings::Split("a,b,,c", ','), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(Strings::Split("a,b,,c", ',', SplitOptions::RemoveEmptyEntries),
              (std::vector<std::string>{"a", "b", "c"}));
    // Trimming has to come before the removal of empty entries: the last piece is two spaces and
    // only becomes empty once trimmed.
    EXPECT_EQ(Strings::Split(" a ; b ;  ", ";", SplitOptions::TrimEntries | SplitOptions::RemoveEmptyEntries),
              (std::vector<std::string>{"a", "b"}));
    // Empty input gives one empty piece, not an empty list.
    EXPECT_EQ(Strings::Split("", ','), (std::vector<std::string>{""}));
    EXPECT_EQ(Strings::Split("a::b", "::"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Strings::Join(", ", {"x", "y", "z"}), "x, y, z");
    EXPECT_EQ(Strings::Join(", ", {}), "");
}

TEST(Strings, ComparisonsOrdinalAndIgnoreCase)
{
    struct Case
    {
        const char* a;
        const char* b;
        StringComparison comparison;
        bool equal;
    };
    const Case cases[] = {
        {"Store", "store", StringComparison::Ordinal, false},
        {"Store", "store", StringComparison::OrdinalIgnoreCase, true},
        {"STRASSE", "strasse", StringComparison::OrdinalIgnoreCase, true},
        // Only ASCII folds: "É" and "é" stay different.
        {"\xC3\x89", "\xC3\xA9", StringComparison::OrdinalIgnoreCase, false},
        {"a", "ab", StringComparison::OrdinalIgnoreCase, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Strings::Equals(c.a, c.b, c.comparison), c.equal) << c.a << " / " << c.b;

    EXPECT_LT(Strings::Compare("B", "a"), 0); // byte order: 'B' < 'a'
    // With case ignored, b sorts after a, so the sign is the opposite of the byte comparison
    // above.
    EXPECT_GT(Strings::Compare("B", "a", StringComparison::OrdinalIgnoreCase), 0);
    EXPECT_TRUE(Strings::StartsWith("GooglePlayGamesAuth", "google", StringComparison::OrdinalIgnoreCase));
    EXPECT_FALSE(Strings::StartsWith("GooglePlayGamesAuth", "google"));
    EXPECT_TRUE(Strings::EndsWith("level_001.json", ".JSON", StringComparison::OrdinalIgnoreCase));
    EXPECT_TRUE(Strings::Contains("Provider: GooglePlayGames", "PlayGames"));
    EXPECT_EQ(Strings::IndexOf("abcABC", "ABC"), 3);
    EXPECT_EQ(Strings::IndexOf("abcABC", "ABC", StringComparison::OrdinalIgnoreCase), 0);
    EXPECT_EQ(Strings::IndexOf("abc", "z"), -1);
    // The third argument is where the search starts. Starting at 2 skips the slash at 1, and the
    // result still counts from the beginning of the string.
    EXPECT_EQ(Strings::IndexOf("a/b/c", '/', 2), 3);
}

TEST(Strings, ReplaceOrdinalAndIgnoreCase)
{
    EXPECT_EQ(Strings::Replace("Failed: {reason}.", "{reason}", "timeout"), "Failed: timeout.");
    EXPECT_EQ(Strings::Replace("Failed: {REASON}.", "{reason}", "x"), "Failed: {REASON}.");
    EXPECT_EQ(Strings::Replace("Failed: {REASON}.", "{reason}", "x", StringComparison::OrdinalIgnoreCase),
              "Failed: x.");
    // Inserted text is not searched again: each of the three letters becomes two, which gives six.
    // Scanning the replacement as well would never end.
    EXPECT_EQ(Strings::Replace("aaa", "a", "aa"), "aaaaaa");
    // An empty search text would match everywhere, so it is refused with an exception.
    EXPECT_THROW(Strings::Replace("abc", "", "x"), ArgumentError);
}

TEST(Strings, CaseMappingIsAsciiOnly)
{
    EXPECT_EQ(Strings::ToLowerInvariant("MiXeD 123 \xC3\x89"), "mixed 123 \xC3\x89");
    EXPECT_EQ(Strings::ToUpperInvariant("MiXeD \xC3\xA9"), "MIXED \xC3\xA9");
}

TEST(Strings, ComparatorsForContainers)
{
    // "alpha" and "ALPHA" are the same key under this comparator, and a set keeps the one inserted
    // first, so the first element is "alpha".
    std::set<std::string, OrdinalIgnoreCaseLess> names{"Beta", "alpha", "ALPHA"};
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(*names.begin(), "alpha");
    // Hash and equality must ignore case in the same way. If "Store" and "STORE" had different
    // hashes, the set could keep both.
    std::unordered_set<std::string, OrdinalIgnoreCaseHash, OrdinalIgnoreCaseEqual> ids{"Store", "STORE", "shop"};
    EXPECT_EQ(ids.size(), 2u);
    std::map<std::string, int, OrdinalLess> ordered{{"b", 1}, {"B", 2}, {"a", 3}};
    EXPECT_EQ(ordered.begin()->first, "B");
}

TEST(Strings, InvalidUtf8DecodesToReplacementCharacters)
{
    struct Case
    {
        std::string bytes;
        std::string decoded;
    };
    // The UTF-8 bytes of U+FFFD, the replacement character.
    const std::string fffd = "\xEF\xBF\xBD";
    // Each byte that cannot start or continue a sequence gets its own replacement, but a valid
    // beginning that is cut short counts as one: E2 82 before x gives a single replacement, while
    // ED A0 80 gives three, since A0 may not follow ED.
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xF0\x9F\x93\x9A", "\xF0\x9F\x93\x9A"}, // a four-byte emoji stays
        {"a\xFF"
         "b",
         "a" + fffd + "b"},
        {"\xC3", fffd}, // truncated sequence
        {"\xE2\x82"
         "x",
         fffd + "x"},                                    // maximal subpart is one replacement
        {"\xC0\xAF", fffd + fffd},                       // overlong form: each byte invalid
        {"\xED\xA0\x80", fffd + fffd + fffd},            // encoded surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd}, // past U+10FFFF
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(Strings::FromUtf8Bytes(bytes), c.decoded);
        // Text is valid exactly when decoding leaves it unchanged. This shortcut holds as long as
        // no input in the table contains U+FFFD itself.
        EXPECT_EQ(Strings::IsValidUtf8(c.bytes), c.bytes == c.decoded);
    }
    EXPECT_EQ(Strings::ToUtf8Bytes("\xC3\xA9"), (std::vector<uint8_t>{0xC3, 0xA9}));
}

TEST(Strings, ByteOrderMarkHelpers)
{
    std::string withBom = "\xEF\xBB\xBF{}";
    EXPECT_TRUE(Strings::HasUtf8Bom(withBom));
    // Only the three mark bytes are removed, and text without a mark comes back unchanged.
    EXPECT_EQ(Strings::StripUtf8Bom(withBom), "{}");
    EXPECT_EQ(Strings::StripUtf8Bom("{}"), "{}");
    // The first two of the three bytes do not make a mark.
    EXPECT_FALSE(Strings::HasUtf8Bom(std::string("\xEF\xBB")));
    EXPECT_TRUE(Strings::HasUtf8Bom(std::vector<uint8_t>{0xEF, 0xBB, 0xBF}));
}

TEST(Strings, TrimViewStripsTheGivenCharactersWithoutACopy)
{
    const std::string text = "\t name \r\n";
    // The view points into text, so text has to outlive it.
    const std::string_view trimmed = Strings::TrimView(text, " \t\r\n");
    EXPECT_EQ(trimmed, "name");
    // The start is two bytes in, past the tab and the space, which shows that the characters were
    // not copied.
    EXPECT_EQ(trimmed.data(), text.data() + 2);
    EXPECT_EQ(Strings::TrimView(" \t ", " \t"), "");
    // The vertical tab is not in the given set, so it stays, although Trim without a set would
    // remove it.
    EXPECT_EQ(Strings::TrimView("\vname\v", " \t"), "\vname\v");
    EXPECT_EQ(Strings::Trim("xxnamexx", "x"), "name");
}
