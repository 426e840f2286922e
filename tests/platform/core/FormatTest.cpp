/*
 * Pins down the text that ToString and Format give for floating-point numbers, integers, booleans
 * and strings, and how Format reads its brace patterns. Most number cases sit in tables of value,
 * specifier and expected text, and a loop streams the failing case into the message. Malformed
 * patterns and specifiers that do not fit the value must raise FormatError.
 */
#include "platform/core/Format.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Engine::Core::Format;
using Engine::Core::FormatError;
using Engine::Core::ToString;

namespace
{
struct DoubleCase
{
    double value;
    const char* spec;
    const char* expected;
};

// Ties go away from zero, so 2.5 gives 3 and 0.125 gives 0.13; a result that rounds to zero loses
// its sign. P0 multiplies by 100 first: 0.125 becomes 12.5 and prints 13 %. In custom patterns 0
// keeps a digit and # drops a trailing zero, so 1.0 with 0.# gives 1. Literal text is copied, with
// the minus sign placed before it.
const DoubleCase kDoubleCases[] = {
    {2.5, "0", "3"},
    {-2.5, "0", "-3"},
    {0.125, "0.00", "0.13"},
    {-0.001, "0.00", "0.00"},
    {-0.4, "0", "0"},
    {1.005, "F2", "1.00"}, // the binary value is just below 1.005
    {2.5, "F0", "3"},
    {3.14159, "F3", "3.142"},
    {3.0, "F1", "3.0"},
    {0.5, "P0", "50 %"},
    {0.125, "P0", "13 %"},
    {-0.25, "P0", "-25 %"},
    {1.5, "0.#", "1.5"},
    {1.0, "0.#", "1"},
    {1.25, "0.##", "1.25"},
    {1.2, "0.###", "1.2"},
    {0.0005, "0.###", "0.001"},
    {7.0, "000", "007"},
    {1234.0, "00", "1234"},
    {9.96, "0.0", "10.0"},
    {2.0, "0.00", "2.00"},
    {1.23456, "0.000", "1.235"},
    {5.0, "Level 000", "Level 005"},
    {-5.0, "~0", "-~5"},
    {0.00001234, "0.####", "0"},
    {0.5, "0 'pts'", "1 pts"},
    {0.0, "0.##", "0"},
};

struct DefaultCase
{
    double value;
    const char* expected;
};

// Exponent form begins below 0.0001 and from 1E+15 up, with at least two exponent digits. Negative
// zero prints as plain 0.
const DefaultCase kDefaultDoubles[] = {
    {0.1, "0.1"},
    {1.0, "1"},
    {-1.5, "-1.5"},
    {-0.0, "0"},
    {1e-5, "1E-05"},
    {1.5e-5, "1.5E-05"},
    {0.0001, "0.0001"},
    {1e15, "1E+15"},
    {123456789012345.0, "123456789012345"},
    {1e100, "1E+100"},
    {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    {std::numeric_limits<double>::infinity(), "Infinity"},
    {-std::numeric_limits<double>::infinity(), "-Infinity"},
};
} // namespace

TEST(Format, DoubleNumericFormatsRoundTheExactValueHalfAwayFromZero)
{
    for (const auto& c : kDoubleCases)
        EXPECT_EQ(ToString(c.value, c.spec), c.expected) << c.value << " with " << c.spec;
}

TEST(Format, DefaultDoubleIsShortestRoundTripText)
{
    for (const auto& c : kDefaultDoubles)
        EXPECT_EQ(ToString(c.value), c.expected) << c.expected;
}

TEST(Format, DefaultFloatUsesFloatPrecision)
{
    EXPECT_EQ(ToString(0.1f), "0.1");
    // Eight digits are enough to read back the same float. Widening to double first would print a
    // longer tail of digits.
    EXPECT_EQ(ToString(1.0f / 3.0f), "0.33333334");
    EXPECT_EQ(ToString(16777216.0f), "16777216");
    EXPECT_EQ(Format("{0:F2}", 0.125f), "0.13");
}

TEST(Format, IntegerFormats)
{
    struct Case
    {
        long long value;
        const char* spec;
        const char* expected;
    };
    // D2 pads the digits to two without counting the sign, so -5 gives -05 and 123 stays whole. A
    // lone # prints nothing for 0.
    const Case cases[] = {
        {5, "", "5"},       {-5, "", "-5"},           {5, "D2", "05"}, {-5, "D2", "-05"}, {123, "D2", "123"},
        {5, "D", "5"},      {7, "000", "007"},        {7, "00", "07"}, {42, "0", "42"},   {3, "F2", "3.00"},
        {1, "P0", "100 %"}, {1234567, "", "1234567"}, {0, "#", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToString(c.value, c.spec), c.expected) << c.value << " with " << c.spec;
    // This value has no positive counterpart in long long, so negating it before printing would
    // overflow.
    EXPECT_EQ(ToString(std::numeric_limits<long long>::min()), "-9223372036854775808");
    EXPECT_EQ(ToString(std::numeric_limits<unsigned long long>::max()), "18446744073709551615");
}

TEST(Format, PlaceholdersAlignmentAndEscapes)
{
    EXPECT_EQ(Format("{0} of {1}", 3, 10), "3 of 10");
    EXPECT_EQ(Format("{1}{0}{1}", "a", "b"), "bab");
    EXPECT_EQ(Format("[{0,5}]", 42), "[   42]");
    EXPECT_EQ(Format("[{0,-5}]", 42), "[42   ]");
    // The specifier is applied before the alignment: 1.25 becomes 1.3, then three spaces bring it
    // to width 6. A negative width pads on the right instead.
    EXPECT_EQ(Format("[{0,6:0.0}]", 1.25), "[   1.3]");
    EXPECT_EQ(Format("{{{0}}}", 1), "{1}");
    EXPECT_EQ(Format("no placeholders"), "no placeholders");
    EXPECT_EQ(Format("{0} {1}", true, false), "True False");
    EXPECT_EQ(Format("{0}", std::string("text")), "text");
}

TEST(Format, MalformedPatternsThrowFormatError)
{
    // {1} is well formed, but only one argument is passed, so its index is out of range.
    const char* patterns[] = {"{", "}", "{0", "{x}", "{1}", "{0,}", "{0:F2", "a } b", "{-1}", "{ 0}"};
    for (const char* pattern : patterns)
        EXPECT_THROW(Format(pattern, 1), FormatError) << pattern;
}

TEST(Format, InvalidSpecifiersThrowFormatError)
{
    EXPECT_THROW(ToString(1.5, "D2"), FormatError);
    EXPECT_THROW(ToString(1, "Q"), FormatError);
}

TEST(Format, RuntimeArgumentLists)
{
    EXPECT_EQ(Engine::Core::FormatStrings("{1}-{0}", {"a", "b"}), "b-a");
    EXPECT_THROW(Engine::Core::FormatStrings("{2}", {"a"}), FormatError);
}
