/*
 * Checks the exact decimal type used for prices: scaling, rounding, arithmetic, comparison,
 * parsing and formatting. Inputs are mostly parsed from text and results compared as text, because
 * equality ignores trailing zeros and would not reveal a wrong scale. Out-of-range results must
 * throw rather than lose digits silently.
 */
#include "platform/core/Decimal.h"
#include "platform/core/Errors.h"
#include "platform/core/Format.h"

#include <gtest/gtest.h>

using namespace Engine::Core;

TEST(Decimal, PricesScaleToMinorUnitsExactly)
{
    struct Case
    {
        const char* price;
        int digits;
        const char* scaled;
        int64_t rounded;
    };
    // Scaling moves the decimal point, so 1.995 with 2 digits becomes 199.5 and rounds to 200.
    // 1.005 gives exactly 100.5 and so 101; in binary floating point the product falls just below
    // the half and would round to 100. Negative halves also move away from zero, -234.5 to -235.
    const Case cases[] = {
        {"1.995", 2, "199.5", 200}, {"4.99", 2, "499", 499},    {"0.99", 2, "99", 99},
        {"120", 0, "120", 120},     {"1.005", 2, "100.5", 101}, {"-2.345", 2, "-234.5", -235},
    };
    for (const auto& c : cases)
    {
        Decimal scaled = Decimal::Parse(c.price).ScaleByPowerOfTen(c.digits);
        EXPECT_EQ(scaled.ToString(), c.scaled) << c.price;
        EXPECT_EQ(scaled.Round(0, MidpointRounding::HalfAwayFromZero).TruncateToInt64(), c.rounded) << c.price;
        // Multiplying keeps the operands' scale ("4.99" x 100 = "499.00") and equals the scaled value.
        Decimal multiplied = Decimal::Parse(c.price) * Decimal(c.digits == 2 ? 100 : 1);
        // This holds although the texts differ, "499.00" against "499", since comparison is by
        // value.
        EXPECT_EQ(multiplied, scaled) << c.price;
        EXPECT_EQ(multiplied.TruncateToInt64(), scaled.TruncateToInt64()) << c.price;
    }
}

TEST(Decimal, RoundingModes)
{
    struct Case
    {
        const char* value;
        int digits;
        MidpointRounding mode;
        const char* expected;
    };
    // HalfToEven picks the even neighbour on an exact tie, so 2.5 gives 2 but 3.5 gives 4, and
    // 1.2345 gives 1.234. 1.2346 is past the tie and goes up in either mode. A carry keeps the
    // requested digits, 9.999 to 10.00, while asking for more digits than there are adds no zeros.
    const Case cases[] = {
        {"2.5", 0, MidpointRounding::HalfToEven, "2"},
        {"3.5", 0, MidpointRounding::HalfToEven, "4"},
        {"2.5", 0, MidpointRounding::HalfAwayFromZero, "3"},
        {"-2.5", 0, MidpointRounding::HalfAwayFromZero, "-3"},
        {"-2.5", 0, MidpointRounding::HalfToEven, "-2"},
        {"1.2345", 3, MidpointRounding::HalfToEven, "1.234"},
        {"1.2345", 3, MidpointRounding::HalfAwayFromZero, "1.235"},
        {"1.2346", 3, MidpointRounding::HalfToEven, "1.235"},
        {"9.999", 2, MidpointRounding::HalfAwayFromZero, "10.00"},
        {"1.5", 3, MidpointRounding::HalfToEven, "1.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decimal::Parse(c.value).Round(c.digits, c.mode).ToString(), c.expected) << c.value;
}

TEST(Decimal, ArithmeticKeepsScaleAndExactness)
{
    EXPECT_EQ((Decimal::Parse("0.1") + Decimal::Parse("0.2")).ToString(), "0.3");
    // A sum keeps the larger scale of its operands, here two digits.
    EXPECT_EQ((Decimal::Parse("1.50") + Decimal::Parse("2.5")).ToString(), "4.00");
    EXPECT_EQ((Decimal::Parse("1") - Decimal::Parse("1.25")).ToString(), "-0.25");
    // A product adds the scales, one digit plus none, so the zero in -3.0 stays.
    EXPECT_EQ((Decimal::Parse("-1.5") * Decimal::Parse("2")).ToString(), "-3.0");
    EXPECT_EQ((Decimal::Parse("4.99") * Decimal(100)).ToString(), "499.00");
    EXPECT_EQ((Decimal::Parse("1.50") * Decimal(2)).ToString(), "3.00");
    // The first part is the number without its point and the second the count of decimals: 12345
    // and 2 make 123.45.
    EXPECT_EQ(Decimal::FromParts(12345, 2).ToString(), "123.45");
    EXPECT_EQ(Decimal::Parse("12.5").ScaleByPowerOfTen(-3).ToString(), "0.0125");
    // This value and the next have 28 significant digits, far more than a 64-bit integer or a
    // double can hold.
    EXPECT_EQ(Decimal::Parse("1234567890123456789012345678").ToString(), "1234567890123456789012345678");
    EXPECT_EQ(Decimal::Parse("0.1234567890123456789012345678").ToString(), "0.1234567890123456789012345678");
    // 28 decimals are accepted, as the line above shows, and 29 are refused.
    EXPECT_THROW(Decimal::FromParts(1, 29), ArgumentOutOfRangeError);
}

TEST(Decimal, ComparisonIsByValue)
{
    EXPECT_EQ(Decimal::Parse("1.50"), Decimal::Parse("1.5"));
    EXPECT_LT(Decimal::Parse("-3"), Decimal::Parse("-2.99"));
    EXPECT_GT(Decimal::Parse("0.001"), Decimal(0));
    // Zero has one value whatever its sign or scale.
    EXPECT_EQ(Decimal::Parse("-0.00"), Decimal(0));
    // Operands of very different size and scale must still compare correctly, without overflowing
    // when they are brought to a common scale.
    EXPECT_LT(Decimal::Parse("0.5"), Decimal::Parse("100000000000000000000000000000000000"));
}

TEST(Decimal, ParsingAndText)
{
    struct Case
    {
        const char* text;
        bool ok;
        const char* normalised;
    };
    // Surrounding blanks and a plus sign are dropped, a bare point gains a leading zero and "-0"
    // loses its sign, but trailing zeros are kept. Exponents, commas and a point without digits
    // are refused.
    const Case cases[] = {
        {"  12.50 ", true, "12.50"}, {"-0.5", true, "-0.5"}, {"+7", true, "7"},
        {".25", true, "0.25"},       {"-0", true, "0"},      {"1e3", false, ""},
        {"1,5", false, ""},          {"", false, ""},        {".", false, ""},
        {"1.2.3", false, ""},        {"abc", false, ""},
    };
    for (const auto& c : cases)
    {
        Decimal value;
        EXPECT_EQ(Decimal::TryParse(c.text, value), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(value.ToString(), c.normalised) << c.text;
        }
    }
    EXPECT_THROW(Decimal::Parse("x"), FormatError);
}

TEST(Decimal, FormatsLikeOtherNumbers)
{
    Decimal price = Decimal::Parse("1.995");
    EXPECT_EQ(Format("{0}", price), "1.995");
    EXPECT_EQ(Format("{0:F2}", price), "2.00");
    // The # places print only digits that matter, so the zero of 4.50 disappears.
    EXPECT_EQ(Format("{0:0.##}", Decimal::Parse("4.50")), "4.5");
    // D is a format for integers, so a decimal refuses it.
    EXPECT_THROW(Format("{0:D2}", price), FormatError);
}

TEST(Decimal, TruncationAndOverflow)
{
    // Truncation goes towards zero; rounding down would give -8.
    EXPECT_EQ(Decimal::Parse("-7.9").TruncateToInt64(), -7);
    // The fraction is dropped before the range check, so this still fits as the largest 64-bit
    // value, whereas the next whole number throws.
    EXPECT_EQ(Decimal::Parse("9223372036854775807.9").TruncateToInt64(), INT64_MAX);
    EXPECT_THROW(Decimal::Parse("9223372036854775808").TruncateToInt64(), InvalidOperationError);
    Decimal huge = Decimal::Parse("100000000000000000000000000000000000");
    EXPECT_THROW(huge * huge, InvalidOperationError);
    EXPECT_DOUBLE_EQ(Decimal::Parse("2.5").ToDouble(), 2.5);
}
