/*
 * Checks that a state's name is its member's name and that a value outside the list gives its
 * number.
 */
#include "framework/records/AppState.h"

#include <gtest/gtest.h>

#include <string>

namespace DIVovoziDozo::SceneFlow
{
namespace
{

TEST(AppState, EveryStateIsNamedByItsMemberAndOthersByTheirNumber)
{
    // Must follow the enum's order, since the index is cast to the state: 0 is "Bootstrap", 11 is
    // "Interlude".
    const std::string names[] = {"Bootstrap", "MainMenu", "Gameplay", "Results",     "Meta",  "Home",
                                 "Map",       "PreLevel", "Shop",     "Collections", "Inbox", "Interlude"};
    for (int value = 0; value < 12; ++value)
        EXPECT_EQ(AppStateName(static_cast<AppState>(value)), names[value]);
    EXPECT_EQ(AppStateName(AppState::Collections), "Collections");
    EXPECT_EQ(AppStateName(static_cast<AppState>(12)), "12");
    EXPECT_EQ(AppStateName(static_cast<AppState>(-1)), "-1");
}

} // namespace
} // namespace DIVovoziDozo::SceneFlow
