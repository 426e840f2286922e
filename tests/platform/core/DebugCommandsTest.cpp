/*
 * Covers a global registry that runs debug actions by name. Register returns an id, Unregister
 * takes that id back, and Run reports whether a command of that name was found. Several
 * registrations may share one name, in which case the newest answers.
 */
#include "platform/core/DebugCommands.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Engine::Core::DebugCommands;

// The registry is static and outlives a test, so it is emptied both before and after each one;
// commands left behind would hold references to dead locals.
class DebugCommandsTest : public testing::Test
{
  protected:
    void SetUp() override { DebugCommands::ResetForTests(); }
    void TearDown() override { DebugCommands::ResetForTests(); }
};

TEST_F(DebugCommandsTest, CommandsRunByNameUntilUnregistered)
{
    int taps = 0;
    const auto id = DebugCommands::Register("Debug/Locked Books/Simulate Chain Tap", [&] { ++taps; });
    // Zero is kept for refused registrations, so a real id must differ from it.
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(DebugCommands::Has("Debug/Locked Books/Simulate Chain Tap"));
    EXPECT_TRUE(DebugCommands::Run("Debug/Locked Books/Simulate Chain Tap"));
    EXPECT_EQ(taps, 1);
    // Names are matched with their case.
    EXPECT_FALSE(DebugCommands::Run("Debug/Locked Books/simulate chain tap"));
    EXPECT_FALSE(DebugCommands::Run("Debug/Unknown"));
    DebugCommands::Unregister(id);
    // Repeating an id, or passing the zero of a refused registration, does nothing.
    DebugCommands::Unregister(id);
    DebugCommands::Unregister(0);
    EXPECT_FALSE(DebugCommands::Run("Debug/Locked Books/Simulate Chain Tap"));
    EXPECT_EQ(taps, 1);
}

TEST_F(DebugCommandsTest, TheNewestRegistrationOfANameRunsAndTheOlderComesBackWhenItGoes)
{
    std::vector<int> ran;
    const auto first = DebugCommands::Register("Debug/A", [&] { ran.push_back(1); });
    const auto second = DebugCommands::Register("Debug/A", [&] { ran.push_back(2); });
    DebugCommands::Register("Debug/B", [&] { ran.push_back(3); });
    // "Debug/A" is registered twice but listed once.
    EXPECT_EQ(DebugCommands::Names(), (std::vector<std::string>{"Debug/A", "Debug/B"}));
    DebugCommands::Run("Debug/A");
    DebugCommands::Unregister(second);
    DebugCommands::Run("Debug/A");
    DebugCommands::Unregister(first);
    EXPECT_FALSE(DebugCommands::Run("Debug/A"));
    // The first run reaches the second registration; once that is removed, the next run falls back
    // to the first, giving 2 and then 1.
    EXPECT_EQ(ran, (std::vector<int>{2, 1}));
}

TEST_F(DebugCommandsTest, EmptyNamesAndActionsAreRefusedAndAFailingCommandIsContained)
{
    EXPECT_EQ(DebugCommands::Register("", [] {}), 0u);
    EXPECT_EQ(DebugCommands::Register("Debug/Nothing", {}), 0u);
    EXPECT_FALSE(DebugCommands::Has("Debug/Nothing"));
    DebugCommands::Register("Debug/Throws", [] { throw std::runtime_error("broken"); });
    // True means the command was found and started, not that it succeeded; the exception does not
    // reach the caller.
    EXPECT_TRUE(DebugCommands::Run("Debug/Throws"));
    // A command that unregisters itself while it runs.
    DebugCommands::Id self = 0;
    int runs = 0;
    // The action captures self by reference because its id is known only after Register has
    // returned. Removing itself must not disturb the call in progress, and the second Run then
    // finds nothing.
    self = DebugCommands::Register("Debug/Once",
                                   [&]
                                   {
                                       ++runs;
                                       DebugCommands::Unregister(self);
                                   });
    EXPECT_TRUE(DebugCommands::Run("Debug/Once"));
    EXPECT_FALSE(DebugCommands::Run("Debug/Once"));
    EXPECT_EQ(runs, 1);
}
