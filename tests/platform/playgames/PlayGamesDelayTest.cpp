/*
 * Drives a scripted two-second sign-in on a manual clock, advancing time and running one frame per
 * step, and checks that the callback stays silent before the delay and reports success after it.
 */
#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/FrameHooks.h"
#include "platform/playgames/PlayGames.h"
#include "platform/playgames/PlayGamesStandIn.h"

#include <gtest/gtest.h>

using namespace Engine::PlayGames;

namespace
{

TEST(PlayGamesDelay, ASlowSignInAnswersAfterTheScriptedTime)
{
    auto clock = std::make_shared<Engine::Core::ManualClock>();
    Engine::Core::Clock::SetProvider(clock);
    Engine::World::ResetEngineForTests();
    PlayGamesStandIn::ResetForTests();
    PlayGamesStandIn::SetAvailable(true);
    PlayGamesStandIn::SetDelay(2.0);
    std::optional<SignInStatus> status;
    PlayGames::Instance().ManuallyAuthenticate([&](SignInStatus s) { status = s; });
    for (int i = 0; i < 15; ++i)
    {
        clock->AdvanceSeconds(0.1);
        Engine::World::FrameLoop::RunFrame();
    }
    EXPECT_FALSE(status.has_value());
    // The first fifteen steps made 1.5 s, short of 2.0; seven more reach 2.2 s, so rounding in the
    // repeated 0.1 additions cannot decide the result.
    for (int i = 0; i < 7; ++i)
    {
        clock->AdvanceSeconds(0.1);
        Engine::World::FrameLoop::RunFrame();
    }
    EXPECT_EQ(status, SignInStatus::Success);
    PlayGamesStandIn::ResetForTests();
    Engine::World::ResetEngineForTests();
    Engine::Core::Clock::SetProvider(nullptr);
}

} // namespace
