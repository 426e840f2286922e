/*
 * Checks how Guid values are created, parsed and printed in the 32-digit form N and the dashed
 * 36-character form D. Output is lower case and D is the default form, while parsing accepts
 * either form, upper case and surrounding spaces.
 */
#include "platform/core/Guid.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <set>

using namespace Engine::Core;

TEST(Guid, NewIsVersionFourInBothTextForms)
{
    Guid id = Guid::New();
    std::string n = id.ToString("N");
    std::string d = id.ToString("D");
    ASSERT_EQ(n.size(), 32u);
    ASSERT_EQ(d.size(), 36u);
    EXPECT_EQ(n.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(d[8], '-');
    EXPECT_EQ(d[13], '-');
    EXPECT_EQ(d[18], '-');
    EXPECT_EQ(d[23], '-');
    // Index 14 is the version digit. Index 19 carries the variant, whose top two bits are 10,
    // which leaves only 8, 9, a or b.
    EXPECT_EQ(d[14], '4');
    EXPECT_NE(std::string("89ab").find(d[19]), std::string::npos);
    EXPECT_EQ(id.ToString(), d);
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i)
        seen.insert(Guid::New().ToString("N"));
    EXPECT_EQ(seen.size(), 100u);
}

TEST(Guid, SeedMakesIdsRepeatable)
{
    Guid::SeedForTests(7);
    std::string first = Guid::New().ToString();
    std::string second = Guid::New().ToString();
    Guid::SeedForTests(7);
    EXPECT_EQ(Guid::New().ToString(), first);
    EXPECT_EQ(Guid::New().ToString(), second);
    EXPECT_NE(first, second);
    // The seed outlives the test, so random ids are switched back on; otherwise later tests would
    // go on drawing from the seeded sequence.
    Guid::UseSystemRandom();
}

TEST(Guid, ParsesBothFormsAndRejectsOthers)
{
    Guid id = Guid::Parse("0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(id.ToString("D"), "0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(id.ToString("N"), "0f8fad5bd9cb469fa16570867728950e");
    EXPECT_EQ(Guid::Parse(" 0f8fad5bd9cb469fa16570867728950e "), id);
    // After the empty text come one digit too few, a letter beyond f, wrong separators and
    // enclosing braces.
    const char* bad[] = {"", "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5bd9cb469fa16570867728950g",
                         "0f8fad5b_d9cb_469f_a165_70867728950e", "{0f8fad5b-d9cb-469f-a165-70867728950e}"};
    for (const char* text : bad)
    {
        Guid out;
        EXPECT_FALSE(Guid::TryParse(text, out)) << text;
    }
    EXPECT_THROW(Guid::Parse("nope"), FormatError);
    EXPECT_THROW(id.ToString("X"), FormatError);
    EXPECT_TRUE(Guid::Empty().IsEmpty());
    EXPECT_EQ(Guid::Empty().ToString("N"), std::string(32, '0'));
}
