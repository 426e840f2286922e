/*
 * Checks that the static gameplay mode starts as Runtime and keeps what is set, and that the level
 * types can be found by name.
 */
#include "game/levels/GameplayModeProvider.h"
#include "game/levels/LevelsModule.h"
#include "platform/core/TypeRegistry.h"

#include <gtest/gtest.h>

using namespace QLX::Runtime;

// Ends in Runtime because the mode outlives the test.
TEST(GameplayModeProvider, StartsInRuntimeAndKeepsWhatIsSet)
{
    EXPECT_EQ(GameplayModeProvider::Mode(), GameplayMode::Runtime);
    GameplayModeProvider::SetMode(GameplayMode::Editor);
    EXPECT_EQ(GameplayModeProvider::Mode(), GameplayMode::Editor);
    GameplayModeProvider::SetMode(GameplayMode::Runtime);
    EXPECT_EQ(GameplayModeProvider::Mode(), GameplayMode::Runtime);
    EXPECT_EQ(static_cast<int>(GameplayMode::Editor), 1);
}

TEST(LevelsModule, RegistersTheLevelTypesByName)
{
    QLX::Runtime::LevelsModule::RegisterTypes();
    // A second registration must do no harm, so it is called twice on purpose.
    QLX::Runtime::LevelsModule::RegisterTypes();
    using Engine::Core::TypeRegistry;
    for (const char* name : {"QLX.Runtime.LevelGenProfile", "QLX.Runtime.LevelFilesBootstrap",
                             "QLX.Runtime.GameplayModeToggler", "QLX.Runtime.GameplayMode"})
        EXPECT_NE(TypeRegistry::Find(name), nullptr) << name;
    // Looks the name up by number, so Editor has to stay 1.
    EXPECT_EQ(TypeRegistry::EnumName(typeid(QLX::Runtime::GameplayMode), 1), std::optional<std::string>("Editor"));
}
