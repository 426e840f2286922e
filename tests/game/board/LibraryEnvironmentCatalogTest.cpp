/*
 * Checks how environment ids are normalised and which id each index stands for. Text is trimmed,
 * and a whole number within the table becomes the id at that index.
 */
#include "game/board/LibraryEnvironmentCatalog.h"

#include <gtest/gtest.h>

#include <string>

using namespace QLX::Runtime;

TEST(LibraryEnvironmentCatalog, NormalizeEnvIdTurnsNumbersIntoIds)
{
    struct Case
    {
        std::string input;
        std::string expected;
    };
    // "03" reads as 3, but 25 is one past the last index and stays as text, as do -1, 3.0 and a
    // number too large for an int.
    const Case cases[] = {
        {" 3 ", "Env_Ghiaccio"},
        {"0", "Env_Base"},
        {"24", "Env_Nuvole"},
        {"03", "Env_Ghiaccio"},
        {"25", "25"},
        {"-1", "-1"},
        {"env_mare", "env_mare"},
        {"  Env_Drago\t", "Env_Drago"},
        {"", ""},
        {"   ", ""},
        {"Env_3", "Env_3"},
        {"3.0", "3.0"},
        {"99999999999", "99999999999"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(LibraryEnvironmentCatalog::NormalizeEnvId(c.input), c.expected) << "'" << c.input << "'";
    }
}

TEST(LibraryEnvironmentCatalog, TableHoldsTheTwentyFiveIdsInOrder)
{
    const auto& ids = LibraryEnvironmentCatalog::EnvIdByIndex;
    ASSERT_EQ(ids.size(), 25u);
    EXPECT_EQ(ids[0], "Env_Base");
    EXPECT_EQ(ids[9], "Env_Quadrifogli");
    EXPECT_EQ(ids[18], "Env_Grecia");
    EXPECT_EQ(ids[24], "Env_Nuvole");
}
