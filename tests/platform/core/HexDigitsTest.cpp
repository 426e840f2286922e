/*
 * Checks that single characters map to hex digit values, with -1 for non-digits, and that bytes
 * are appended to a string as two digits.
 */
#include "platform/core/HexDigits.h"

#include <gtest/gtest.h>

#include <string>

using namespace Engine::Core;

TEST(HexDigits, DigitValuesOfEitherCaseAndNothingElse)
{
    struct Case
    {
        char c;
        int value;
    };
    // '/' and ':' are the ASCII neighbours of '0' and '9', so they catch a range check that is off
    // by one.
    const Case cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
                          {'g', -1}, {'G', -1}, {' ', -1}, {'/', -1}, {':', -1}, {'\0', -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(1, c.c));
        EXPECT_EQ(HexDigitValue(c.c), c.value);
    }
}

TEST(HexDigits, BytesAppendHighDigitFirstInTheAskedCase)
{
    std::string out = "#";
    AppendHexByte(out, 0x0A, true);
    AppendHexByte(out, 0xF0, false);
    AppendHexByte(out, 0xFF, true);
    EXPECT_EQ(out, "#0Af0FF");
}
