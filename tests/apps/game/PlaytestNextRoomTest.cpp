#include "tests/platform/render/XvfbDisplay.h"

#include "GameScriptFixture.h"

#include <string>

namespace
{

// The first room completed, played by apps/game/playtest_6_next_room.script on a player who has won levels 1 to 6:
// the seventh is won and the home opens on the next room.
class PlaytestNextRoomTest : public GameScriptTest
{
  protected:
    int Run(const std::string& extra)
    {
        MakeAPlayer();
        SeedWonLevels(1, 6);
        ForgetTheServerCopyOnTheDevice();
        return RunScript("playtest_6_next_room.script", extra);
    }

    void CheckTheRoomIsDone()
    {
        EXPECT_TRUE(Logged("step=APPLY_VARIANT_DONE | current=Env_Base:1-7")) << Log();
        EXPECT_TRUE(Logged("\"progressDelta\":[{\"levelId\":7,\"stars\":3")) << Log();
        const auto state = CallServer("GetPlayerState", "{\"levelIds\":[7]}");
        ASSERT_EQ(state.status, QLX::Server::FunctionStatus::Ok) << state.message;
        EXPECT_NE(state.json.find("\"totalStars\":21"), std::string::npos) << state.json;
        ExpectNoUnexpectedErrors("log.txt");
    }

    // The first room's floor is warm wood; the second's is a pale green.
    static bool Wood(const std::uint8_t* p) { return p[0] > p[1] + 30 && p[1] > p[2]; }
    static bool PaleGreen(const std::uint8_t* p) { return p[1] > p[0] + 10 && p[1] > p[2] + 10 && p[1] > 150; }
};

TEST_F(PlaytestNextRoomTest, TheSeventhWinLeadsIntoTheNextRoomInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run(""), 0) << Log();
    CheckTheRoomIsDone();
    const auto first = Shot("playtest_6_1_first_room.png");
    const auto next = Shot("playtest_6_4_next_room.png");
    ASSERT_EQ(first.width, 540);
    // The floor right of the rug, below the second shelf of the room.
    EXPECT_GT(Count(first, 310, 470, 390, 505, Wood), 1400);
    EXPECT_LT(Count(first, 310, 470, 390, 505, PaleGreen), 100);
    EXPECT_GT(Count(next, 310, 470, 390, 505, PaleGreen), 1400);
}

TEST_F(PlaytestNextRoomTest, TheSamePlaytestRunsHeadless)
{
    ASSERT_EQ(Run("--headless"), 0) << Log();
    CheckTheRoomIsDone();
}

} // namespace
