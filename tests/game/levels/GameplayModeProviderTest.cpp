#include "game/levels/GameplayModeProvider.h"

#include <gtest/gtest.h>

using namespace QLX::Runtime;

TEST(GameplayModeProvider, StartsInRuntimeAndKeepsWhatIsSet)
{
    EXPECT_EQ(GameplayModeProvider::Mode(), GameplayMode::Runtime);
    GameplayModeProvider::SetMode(GameplayMode::Editor);
    EXPECT_EQ(GameplayModeProvider::Mode(), GameplayMode::Editor);
    GameplayModeProvider::SetMode(GameplayMode::Runtime);
    EXPECT_EQ(GameplayModeProvider::Mode(), GameplayMode::Runtime);
    EXPECT_EQ(static_cast<int>(GameplayMode::Editor), 1);
}
