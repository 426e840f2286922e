/*
 * Checks the TryParse functions for 32-bit and 64-bit integers, double and float, which return
 * whether the whole text is a number and write the value through an output parameter. Integers out
 * of range are refused, while floating-point text out of range succeeds and becomes infinity or
 * zero.
 */
#include "platform/core/Parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Engine::Core;

TEST(Parse, Int32)
{
    struct Case
    {
        const char* text;
        bool ok;
        int32_t value;
    };
    // Surrounding spaces and a single sign are accepted, and the rest must be ASCII digits. The
    // values one past either limit fail and do not wrap around.
    const Case cases[] = {
        {"42", true, 42},
        {"  -17 ", true, -17},
        {"+5", true, 5},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<int32_t>::min()},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"-", false, 0},
        {"1.0", false, 0},
        {"1,000", false, 0},
        {"0x10", false, 0},
        {"12a", false, 0},
        {"+-1", false, 0},
        {"\xD9\xA3", false, 0}, // Arabic-Indic digit three
    };
    for (const auto& c : cases)
    {
        // No case expects -999, so an output that was left alone can be told from one that was set
        // to 0.
        int32_t value = -999;
        EXPECT_EQ(TryParseInt32(c.text, value), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(value, c.value) << c.text;
        }
        else
        {
            EXPECT_EQ(value, -999) << "failed parse must leave the output alone: " << c.text;
        }
    }
}

TEST(Parse, Int64)
{
    int64_t value = 0;
    EXPECT_TRUE(TryParseInt64("9223372036854775807", value));
    EXPECT_EQ(value, std::numeric_limits<int64_t>::max());
    EXPECT_TRUE(TryParseInt64("-9223372036854775808", value));
    EXPECT_EQ(value, std::numeric_limits<int64_t>::min());
    EXPECT_FALSE(TryParseInt64("9223372036854775808", value));
    // Twenty digits exceed even the unsigned 64-bit range, so a check made only after adding up
    // the digits would see a wrapped value.
    EXPECT_FALSE(TryParseInt64("99999999999999999999", value));
}

TEST(Parse, Double)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    // Digits may be missing on one side of the point but not on both, and an exponent needs digits
    // before and after the e. The full word Infinity is accepted, but the short inf and hex floats
    // are not.
    const Case cases[] = {
        {"1.5", true, 1.5},
        {" -2.25 ", true, -2.25},
        {"+3", true, 3},
        {".5", true, 0.5},
        {"5.", true, 5},
        {"1e3", true, 1000},
        {"1.5E-2", true, 0.015},
        {"1e400", true, std::numeric_limits<double>::infinity()},
        {"-1e400", true, -std::numeric_limits<double>::infinity()},
        {"1e-400", true, 0},
        {"Infinity", true, std::numeric_limits<double>::infinity()},
        {"-infinity", true, -std::numeric_limits<double>::infinity()},
        {"1,5", false, 0},
        {"1,000.5", false, 0},
        {"", false, 0},
        {".", false, 0},
        {"e5", false, 0},
        {"1e", false, 0},
        {"inf", false, 0},
        {"0x1p3", false, 0},
        {"1.5f", false, 0},
    };
    for (const auto& c : cases)
    {
        double value = -999;
        EXPECT_EQ(TryParseDouble(c.text, value), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    double nan = 0;
    EXPECT_TRUE(TryParseDouble("NaN", nan));
    // NaN is unequal to itself, so it cannot go in the table, which compares with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(nan));
}

TEST(Parse, FloatRoundsOnceFromDecimal)
{
    float value = 0;
    EXPECT_TRUE(TryParseFloat("0.1", value));
    EXPECT_EQ(value, 0.1f);
    // 16777217 lies halfway between the floats 16777216 and 16777218, and the tie goes to the one
    // with the even significand.
    EXPECT_TRUE(TryParseFloat("16777217", value));
    EXPECT_EQ(value, 16777216.0f);
    // The largest finite float is about 3.4e38, so this overflows although it would fit in a
    // double.
    EXPECT_TRUE(TryParseFloat("1e39", value));
    EXPECT_TRUE(std::isinf(value));
    EXPECT_TRUE(TryParseFloat("1e-40", value));
    EXPECT_GT(value, 0.0f); // subnormal, not flushed
}
