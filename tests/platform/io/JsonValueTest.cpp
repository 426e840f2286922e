/*
 * Tests the JSON value type by itself: parsing, writing, typed reads and building documents in
 * code. Most tests are tables that send a text through Parse and then compare a typed read or the
 * output of ToString, often in both directions. Typed reads come in two styles, TryGet calls that
 * report success and As calls that return a fallback. Parsing also has two, since Parse throws
 * where TryParse returns false with a message.
 */
#include "platform/io/JsonValue.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace Engine::IO
{
namespace
{

TEST(JsonValue, IntegersKeepAllSixtyFourBits)
{
    // The values need both integer ranges: 18446744073709551615 exceeds int64, and the first one
    // is negative. 9007199254740993 is 2^53 + 1, the first positive whole number a double cannot
    // hold, so it would come back changed if integers were stored as doubles.
    const char* kCases[] = {"-9223372036854775808", "9223372036854775807", "18446744073709551615", "0", "-1",
                            "9007199254740993"};
    for (const char* text : kCases)
    {
        const JsonValue value = JsonValue::Parse(text);
        EXPECT_TRUE(value.IsInteger()) << text;
        EXPECT_EQ(value.ToString(), text);
    }
    EXPECT_EQ(JsonValue::Parse("9007199254740993").AsInt64(), 9007199254740993LL);
    std::uint64_t big = 0;
    EXPECT_TRUE(JsonValue::Parse("18446744073709551615").TryGetUInt64(big));
    EXPECT_EQ(big, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(JsonValue(std::numeric_limits<std::int64_t>::min()).ToString(), "-9223372036854775808");
}

TEST(JsonValue, FloatingPointIsWrittenAsTheShortestTextThatReadsBackIdentically)
{
    struct DoubleCase
    {
        double value;
        const char* text;
    };
    // 2.0 loses its fraction and is written as 2, so reading it back depends on AsDouble accepting
    // integers. Negative zero keeps its ".0", since an integer zero has no sign to preserve.
    const DoubleCase kDoubles[] = {
        {0.1, "0.1"},
        {1.5, "1.5"},
        {1e21, "1e+21"},
        {5e-324, "5e-324"},
        {-0.0, "-0.0"},
        {123.456, "123.456"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {2.0, "2"},
    };
    for (const auto& c : kDoubles)
    {
        const std::string text = JsonValue(c.value).ToString();
        EXPECT_EQ(text, c.text);
        // 42 is the fallback and is not in the table, so a failed read cannot pass for a correct
        // one.
        const double back = JsonValue::Parse(text).AsDouble(42);
        EXPECT_EQ(std::signbit(back), std::signbit(c.value)) << text;
        EXPECT_EQ(back, c.value) << text;
    }
    struct FloatCase
    {
        float value;
        const char* text;
    };
    // The shortest text is judged at float precision: 0.1f gives "0.1", whereas the same value
    // widened to double would need 0.10000000149011612.
    const FloatCase kFloats[] = {
        {0.1f, "0.1"},
        {16777216.0f, "16777216"},
        {3.4028235e38f, "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {0.3f, "0.3"},
    };
    for (const auto& c : kFloats)
    {
        const std::string text = JsonValue(c.value).ToString();
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(JsonValue::Parse(text).AsFloat(42), c.value) << text;
    }
}

TEST(JsonValue, FloatsAreReadFromTheTextWithoutRoundingTwice)
{
    // Just above the midpoint between 1 and the next float: via a double it would land on the midpoint and round
    // to even (1.0f).
    EXPECT_EQ(JsonValue::Parse("1.0000000596046447755").AsFloat(), std::nextafter(1.0f, 2.0f));
    EXPECT_EQ(JsonValue::Parse("1e39").AsFloat(7), 7.0f) << "out of float range keeps the fallback";
}

TEST(JsonValue, NonFiniteNumbersAreWrittenAsZeroWithAWarning)
{
    Core::Log::ScopedCapture log;
    JsonValue doc = JsonValue::MakeObject();
    doc.Set("nan", std::numeric_limits<double>::quiet_NaN());
    doc.Set("inf", -std::numeric_limits<float>::infinity());
    EXPECT_EQ(doc.ToString(), "{\"nan\":0,\"inf\":0}");
    // Both members are replaced by zero, yet writing the document is expected to log one warning,
    // not one per number.
    EXPECT_EQ(log.Count(Core::LogType::Warning), 1u);
}

TEST(JsonValue, StringsEscapeOnlyWhatJsonNeedsAndRoundTripExactly)
{
    struct Case
    {
        std::string value;
        const char* text;
    };
    // Values with an embedded NUL are built with an explicit length, because a plain C string
    // would end there. 0x7F is written raw, as JSON requires escapes for control characters below
    // 0x20.
    const Case kCases[] = {
        {"quote\" back\\ slash/", R"("quote\" back\\ slash/")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
        {std::string("nul\0in", 6), R"("nul\u0000in")"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        {"", R"("")"},
    };
    for (const auto& c : kCases)
    {
        EXPECT_EQ(JsonValue(c.value).ToString(), c.text);
        EXPECT_EQ(JsonValue::Parse(c.text).AsString("?"), c.value) << c.text;
    }
    std::string everyByte;
    // Starts at 1 and covers the rest of ASCII; the NUL byte has its own row in the table above.
    for (int b = 1; b < 0x80; ++b)
    {
        everyByte += static_cast<char>(b);
    }
    // Adds the first and last code point of each longer UTF-8 length: U+0080 and U+07FF, U+0800
    // and U+FFFF, U+10000 and U+10FFFF.
    everyByte += "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF";
    EXPECT_EQ(JsonValue::Parse(JsonValue(everyByte).ToString()).AsString(), everyByte);
    // 0xFF cannot occur in UTF-8. Writing replaces it with U+FFFD, the bytes EF BF BD, while
    // parsing a text that contains it is an error.
    EXPECT_EQ(JsonValue(std::string("bad\xFF")).ToString(), "\"bad\xEF\xBF\xBD\"");
}

TEST(JsonValue, UnicodeEscapesIncludingSurrogatePairsDecodeToUtf8)
{
    struct Case
    {
        const char* text;
        const char* utf8;
    };
    const Case kCases[] = {
        {R"("\u00e9")", "\xC3\xA9"},
        {R"("\u20AC")", "\xE2\x82\xAC"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("\/")", "/"},
        {R"("a\u0000b")", "a"},
    };
    for (const auto& c : kCases)
    {
        // The utf8 column is a C string and cannot carry a NUL in the middle, so the expected
        // three bytes for that row are supplied here.
        const std::string expected = std::string(c.text) == R"("a\u0000b")" ? std::string("a\0b", 3) : c.utf8;
        EXPECT_EQ(JsonValue::Parse(c.text).AsString(), expected) << c.text;
    }
}

TEST(JsonValue, MalformedTextIsAJsonError)
{
    const char* kCases[] = {"",          "{",          "[1,]",    "{'a':1}",   "tru",
                            "01",        "1.",         ".5",      "NaN",       "{\"a\":1} x",
                            "\"\x01\"",  "\"\xFF\"",   "[1 2]",   "{\"a\" 1}", R"("\ud83d")",
                            R"("\x41")", "{\"a\":1,}", "// c\n1", "1e400"};
    for (const char* text : kCases)
    {
        EXPECT_THROW(JsonValue::Parse(text), Core::JsonError) << text;
        JsonValue out(5);
        std::string error;
        EXPECT_FALSE(JsonValue::TryParse(text, out, &error)) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(out, JsonValue(5)) << "a failed parse leaves the output alone";
    }
}

// Builds balanced text around a single 1, so that depth is the one thing that varies: Nested(2,
// true) gives {"k":{"k":1}}. The number inside does not count as a level.
std::string Nested(int depth, bool objects)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
    {
        text += objects ? "{\"k\":" : "[";
    }
    text += "1";
    for (int i = 0; i < depth; ++i)
    {
        text += objects ? "}" : "]";
    }
    return text;
}

TEST(JsonValue, NestingIsLimitedToSixtyFourLevels)
{
    for (const bool objects : {false, true})
    {
        EXPECT_NO_THROW(JsonValue::Parse(Nested(64, objects)));
        EXPECT_THROW(JsonValue::Parse(Nested(65, objects)), Core::JsonError);
    }
    // The limit has to stop the descent early, since a parser that recursed for each of these
    // brackets could exhaust the stack before noticing that none is closed.
    EXPECT_THROW(JsonValue::Parse(std::string(100000, '[')), Core::JsonError);
}

TEST(JsonValue, DuplicateKeysKeepTheLastValueAtTheFirstPosition)
{
    const JsonValue small = JsonValue::Parse(R"({"a":1,"b":2,"a":3})");
    ASSERT_EQ(small.Size(), 2u);
    EXPECT_EQ(small.Members()[0].first, "a");
    EXPECT_EQ(small.Get("a").AsInt32(), 3);
    EXPECT_EQ(small.ToString(), R"({"a":3,"b":2})");

    // Repeats the check on a much larger object. Each loop step leaves a trailing comma, so the
    // two duplicates can be appended directly; k3 lies in the middle and k39 is the member just
    // before them.
    std::string big = "{";
    for (int i = 0; i < 40; ++i)
    {
        big += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    }
    big += "\"k3\":\"last\",\"k39\":null}";
    const JsonValue large = JsonValue::Parse(big);
    EXPECT_EQ(large.Size(), 40u);
    EXPECT_EQ(large.Get("k3").AsString(), "last");
    EXPECT_TRUE(large.Contains("k39"));
    // A null that comes last replaces the earlier 39 and does not remove the member.
    EXPECT_TRUE(large.Get("k39").IsNull());
}

TEST(JsonValue, NumberReadsRefuseTheWrongKindFractionsAndOverflow)
{
    struct Case
    {
        const char* text;
        bool int32Ok;
        std::int32_t int32;
        bool int64Ok;
    };
    // The limits are tested one step outside: 2147483648 and -2147483649 fail as int32 but fit
    // int64, and 9223372036854775808 fails both. 3.0 and 1e2 pass because their value is whole,
    // whatever the notation.
    const Case kCases[] = {
        {"7", true, 7, true},
        {"-7", true, -7, true},
        {"3.0", true, 3, true},
        {"1e2", true, 100, true},
        {"1.5", false, 0, false},
        {"2147483648", false, 0, true},
        {"-2147483649", false, 0, true},
        {"9223372036854775808", false, 0, false},
        {"\"5\"", false, 0, false},
        {"true", false, 0, false},
        {"null", false, 0, false},
    };
    for (const auto& c : kCases)
    {
        const JsonValue value = JsonValue::Parse(c.text);
        // -99 appears in no row, so the check below proves that a refused read leaves the output
        // untouched.
        std::int32_t narrow = -99;
        EXPECT_EQ(value.TryGetInt32(narrow), c.int32Ok) << c.text;
        EXPECT_EQ(narrow, c.int32Ok ? c.int32 : -99) << c.text;
        std::int64_t wide = 0;
        EXPECT_EQ(value.TryGetInt64(wide), c.int64Ok) << c.text;
    }
    EXPECT_EQ(JsonValue::Parse("\"x\"").AsDouble(2.5), 2.5);
    // A number is not converted to a boolean, so 1 reads as the false fallback.
    EXPECT_FALSE(JsonValue::Parse("1").AsBool());
    EXPECT_EQ(JsonValue::Parse("[]").AsString("d"), "d");
}

TEST(JsonValue, ObjectsKeepInsertionOrderAndExplicitNulls)
{
    // No MakeObject call is needed: the first Set turns a default-constructed value into an
    // object.
    JsonValue doc;
    doc.Set("z", 1);
    doc.Set("a", nullptr);
    doc.Set("m", JsonValue::MakeArray());
    // Find returns a pointer into the document, so Add changes the stored array itself, as the
    // text below shows.
    doc.Find("m")->Add("x");
    doc.Find("m")->Add(false);
    // Setting an existing key changes its value and keeps its place, so z stays first.
    doc.Set("z", 2.5);
    EXPECT_EQ(doc.ToString(), R"({"z":2.5,"a":null,"m":["x",false]})");
    EXPECT_TRUE(doc.Remove("a"));
    EXPECT_FALSE(doc.Remove("a"));
    EXPECT_EQ(doc.ToString(), R"({"z":2.5,"m":["x",false]})");
    // A missing key reads as null, just like an explicit null; Contains is the call that tells
    // them apart.
    EXPECT_TRUE(doc.Get("missing").IsNull());
    EXPECT_EQ(doc.Get("m").At(0).AsString(), "x");
    EXPECT_THROW(doc.Get("m").At(2), Core::ArgumentOutOfRangeError);
    JsonValue number(1);
    EXPECT_THROW(number.Add(2), Core::InvalidOperationError);
    // Equality ignores the order of members although ToString keeps it, and the next line shows
    // that 1.0 equals 1.
    EXPECT_EQ(JsonValue::Parse(R"({"b":[1,{"c":null}],"a":"t"})"), JsonValue::Parse(R"({"a":"t","b":[1,{"c":null}]})"));
    EXPECT_EQ(JsonValue::Parse("1.0"), JsonValue(1));
}

TEST(JsonValue, IntegerKeyedMapsUseDecimalTextKeys)
{
    JsonValue map;
    map.SetByInt(12, "twelve");
    map.SetByInt(-3, 3);
    EXPECT_EQ(map.ToString(), R"({"12":"twelve","-3":3})");
    const JsonValue parsed = JsonValue::Parse(map.ToString());
    // Guards the dereference on the next line, as a failed lookup yields a null pointer.
    ASSERT_NE(parsed.FindByInt(-3), nullptr);
    EXPECT_EQ(parsed.FindByInt(-3)->AsInt32(), 3);

    struct Case
    {
        const char* key;
        bool ok;
        std::int64_t value;
    };
    // A key is accepted only in its plain decimal form, so one integer cannot have two spellings:
    // 007, +1 and -0 are refused along with spaces and fractions. The last row is one past the
    // int64 maximum.
    const Case kCases[] = {
        {"12", true, 12},  {"-3", true, -3}, {"0", true, 0},    {"9223372036854775807", true, INT64_MAX},
        {"007", false, 0}, {"+1", false, 0}, {" 1", false, 0},  {"1 ", false, 0},
        {"-0", false, 0},  {"", false, 0},   {"1.0", false, 0}, {"9223372036854775808", false, 0},
    };
    for (const auto& c : kCases)
    {
        std::int64_t value = 0;
        EXPECT_EQ(JsonValue::TryParseIntKey(c.key, value), c.ok) << c.key;
        // The output is compared for accepted keys alone; what a refused key leaves in it is not
        // pinned here.
        if (c.ok)
        {
            EXPECT_EQ(value, c.value);
        }
    }
}

} // namespace
} // namespace Engine::IO
