#include "tests/platform/render/XvfbDisplay.h"

#include "GameScriptFixture.h"

#include <sstream>
#include <string>
#include <vector>

namespace
{

// The first room completed, played by apps/game/playtest_6_next_room.script on a player who has won levels 1 to 6:
// the seventh is won and the home opens on the next room, the garden; the map leads back to the finished room,
// whose open door leads on to the garden again, and the garden's first level plays there.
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

    // The rooms the switcher announced, in order.
    std::vector<std::string> AnnouncedRooms() const
    {
        std::vector<std::string> rooms;
        std::istringstream lines(Log());
        const std::string marker = "step=APPLY_VARIANT_DONE | current=";
        for (std::string line; std::getline(lines, line);)
            if (const auto at = line.find(marker); at != std::string::npos)
                rooms.push_back(
                    line.substr(at + marker.size(), line.find(':', at + marker.size()) - at - marker.size()));
        return rooms;
    }

    void CheckTheRoomIsDone()
    {
        EXPECT_TRUE(Logged("\"progressDelta\":[{\"levelId\":7,\"stars\":3")) << Log();
        const auto state = CallServer("GetPlayerState", "{\"levelIds\":[7]}");
        ASSERT_EQ(state.status, QLX::Server::FunctionStatus::Ok) << state.message;
        EXPECT_NE(state.json.find("\"totalStars\":21"), std::string::npos) << state.json;
        // The start, the return from the win (the device's copy first, then the server's garden, never the first
        // room again after it), the map's pick and the door. A stale room after a newer one is a flicker.
        EXPECT_EQ(AnnouncedRooms(),
                  (std::vector<std::string>{"Env_Base", "Env_Base", "Env_Flower", "Env_Base", "Env_Flower"}));
        // What the music player played at each stop, settled: the first room's home and level tracks, the
        // garden's home track after the win, the first room's again by the map, the garden's through the door and
        // its level track.
        const std::string settled = " weight=1.00 state=Playing next=''";
        for (const char* track : {"home", "library_warm", "home_garden", "library_garden"})
            EXPECT_TRUE(Logged("[MusicNowPlaying] current='" + std::string(track) + "'" + settled)) << track;
        EXPECT_TRUE(Logged("[ENV_LIB] Apply env='Env_Flower'")) << "the garden's level in the garden's look";
        ExpectNoUnexpectedErrors("log.txt");
    }

    // The first room's floor is warm wood; the second's is a pale green.
    static bool Wood(const std::uint8_t* p) { return p[0] > p[1] + 30 && p[1] > p[2]; }
    static bool PaleGreen(const std::uint8_t* p) { return p[1] > p[0] + 10 && p[1] > p[2] + 10 && p[1] > 150; }
    // In a level the room stands behind the bookcase: the first room's walnut and honey wood, the garden's pink
    // walls and green floor.
    static bool Greenish(const std::uint8_t* p) { return p[1] > p[0] + 8 && p[1] > p[2] + 8; }
    static bool Pink(const std::uint8_t* p) { return p[0] > 200 && p[0] > p[1] + 15 && p[2] > p[1]; }
};

TEST_F(PlaytestNextRoomTest, TheSeventhWinLeadsIntoTheNextRoomAndTheDoorLeadsThereAgainInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run(""), 0) << Log();
    CheckTheRoomIsDone();
    const auto first = Shot("playtest_6_1_first_room.png");
    const auto next = Shot("playtest_6_4_next_room.png");
    const auto back = Shot("playtest_6_5_first_room_door_open.png");
    const auto through = Shot("playtest_6_6_through_the_door.png");
    ASSERT_EQ(first.width, 540);
    ASSERT_EQ(next.width, 540);
    ASSERT_EQ(back.width, 540);
    ASSERT_EQ(through.width, 540);
    // The floor right of the rug, below the second shelf of the room: wood in the first room, green in the garden.
    EXPECT_GT(Count(first, 310, 470, 390, 505, Wood), 1400);
    EXPECT_LT(Count(first, 310, 470, 390, 505, PaleGreen), 100);
    EXPECT_GT(Count(next, 310, 470, 390, 505, PaleGreen), 1400);
    EXPECT_GT(Count(back, 310, 470, 390, 505, Wood), 1400);
    EXPECT_GT(Count(through, 310, 470, 390, 505, PaleGreen), 1400);
    const auto level7 = Shot("playtest_6_2_level_7.png");
    const auto level8 = Shot("playtest_6_7_garden_level.png");
    ASSERT_EQ(level7.width, 540);
    ASSERT_EQ(level8.width, 540);
    // The wall above the bookcase between the exit button and the clock, and the floor below it.
    EXPECT_EQ(Count(level7, 100, 120, 180, 150, Pink), 0);
    EXPECT_GT(Count(level8, 100, 120, 180, 150, Pink), 1500);
    EXPECT_LT(Count(level7, 30, 800, 510, 860, Greenish), 500);
    EXPECT_GT(Count(level8, 30, 800, 510, 860, Greenish), 10000);
}

TEST_F(PlaytestNextRoomTest, TheSamePlaytestRunsHeadless)
{
    ASSERT_EQ(Run("--headless"), 0) << Log();
    CheckTheRoomIsDone();
}

} // namespace
