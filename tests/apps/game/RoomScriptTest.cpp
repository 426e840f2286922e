#include "tests/platform/render/XvfbDisplay.h"

#include "GameScriptFixture.h"

#include <string>

namespace
{

// The library room as a player meets it, in the game executable: the whole boot into the room, a shelf picked with
// the mouse, the pre-level summary, the level; and the mascot walked by floor taps.
class RoomScriptTest : public GameScriptTest
{
  protected:
    int Run(const std::string& script, const std::string& extra) { return RunScript(script, extra); }

    // The room's floor and wood: red above blue, never a black hole.
    static bool IsWarm(const Image& image, int x, int y)
    {
        if (image.width == 0)
            return false;
        const std::uint8_t* p = Pixel(image, x, y);
        return p[0] > p[2] && p[0] + p[1] + p[2] > 150;
    }
};

TEST_F(RoomScriptTest, APlayerPicksAShelfSeesTheSummaryAndStartsTheLevelInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run("room_play.script", ""), 0) << Log();
    const auto room = Shot("room_play_1_room.png");
    const auto picked = Shot("room_play_2_picked.png");
    const auto summary = Shot("room_play_3_summary.png");
    const auto level = Shot("room_play_4_level.png");
    ASSERT_EQ(room.width, 540);
    ASSERT_EQ(room.height, 960);
    // The room between the home's bars: warm wood and floor, the summary's cream panel only once it is open.
    EXPECT_TRUE(IsWarm(room, 270, 330));
    EXPECT_TRUE(IsWarm(picked, 270, 330));
    EXPECT_FALSE(IsCream(room, 100, 710));
    EXPECT_TRUE(IsCream(summary, 100, 710));
    EXPECT_TRUE(IsCream(summary, 470, 300));
    // The level itself opens under its own first-level tutorial; the script's scene wait proves it is there.
    ASSERT_EQ(level.width, 540);
    EXPECT_NE(Log().find("SetEnvironmentId='Env_Base'"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Exception"), std::string::npos) << Log();
}

TEST_F(RoomScriptTest, ThePlayScriptRunsHeadless)
{
    ASSERT_EQ(Run("room_play.script", "--headless"), 0) << Log();
    EXPECT_NE(Log().find("[Automation] line 25: quit"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Exception"), std::string::npos) << Log();
}

TEST_F(RoomScriptTest, TheMascotWalksByFloorTapsInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run("room_walk.script", "--scene Room"), 0) << Log();
    const auto start = Shot("room_walk_1_start.png");
    const auto door = Shot("room_walk_3_door.png");
    ASSERT_EQ(start.width, 540);
    EXPECT_TRUE(IsWarm(start, 270, 480));
    // The mascot left the first shelf: the picture changed where it stood.
    int changed = 0;
    for (int y = 600; y < 720; y += 4)
        for (int x = 100; x < 220; x += 4)
        {
            const std::uint8_t* a = Pixel(start, x, y);
            const std::uint8_t* b = Pixel(door, x, y);
            changed += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60 ? 1 : 0;
        }
    EXPECT_GT(changed, 20);
}

TEST_F(RoomScriptTest, TheWalkScriptRunsHeadless)
{
    ASSERT_EQ(Run("room_walk.script", "--scene Room --headless"), 0) << Log();
    EXPECT_NE(Log().find("[Automation] line 15: quit"), std::string::npos) << Log();
}

using DecodedImage = Engine::Render::detail::DecodedImage;

const std::uint8_t* Pixel(const DecodedImage& image, int x, int y)
{
    return &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
}
bool Greener(const DecodedImage& image, int x, int y)
{
    const std::uint8_t* p = Pixel(image, x, y);
    return p[1] > p[0] + 20;
}
bool Browner(const DecodedImage& image, int x, int y)
{
    const std::uint8_t* p = Pixel(image, x, y);
    return p[0] > p[1] + 20 && p[1] > p[2];
}
bool Grey(const DecodedImage& image, int x, int y)
{
    const std::uint8_t* p = Pixel(image, x, y);
    return std::abs(p[0] - p[1]) < 16 && std::abs(p[1] - p[2]) < 16 && p[0] > 80 && p[0] < 200;
}

TEST_F(RoomScriptTest, TheMapOpensTheSecondRoomOnceTheFirstIsDoneInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run("room_map.script", ""), 0) << Log();
    const auto map = Shot("room_map_2_map.png");
    const auto room = Shot("room_map_3_second_room.png");
    ASSERT_EQ(map.width, 540);
    ASSERT_EQ(room.width, 540);
    // Parchment behind the title; the first room's icon in its brown floor, the second's in its green one, the
    // third grey behind its padlock.
    const std::uint8_t* parchment = Pixel(map, 270, 200);
    EXPECT_GT(parchment[0], 225);
    EXPECT_GT(parchment[1], 210);
    EXPECT_TRUE(Browner(map, 150, 440));
    EXPECT_TRUE(Greener(map, 387, 440));
    EXPECT_TRUE(Grey(map, 150, 600));
    // The room behind the home now shows the second environment's green floor beside its rug.
    EXPECT_TRUE(Greener(room, 320, 490));
    EXPECT_NE(Log().find("[RoomDeveloperCommands] Room complete levels=1-7 sent=True."), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Exception"), std::string::npos) << Log();
}

TEST_F(RoomScriptTest, TheMapScriptRunsHeadless)
{
    ASSERT_EQ(Run("room_map.script", "--headless"), 0) << Log();
    EXPECT_NE(Log().find("[Automation] line 23: quit"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Exception"), std::string::npos) << Log();
}

TEST_F(RoomScriptTest, TheOpenDoorLeadsToTheNextRoomInItsOwnEnvironmentInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(Run("room_door.script", ""), 0) << Log();
    const auto before = Shot("room_door_1_open.png");
    const auto after = Shot("room_door_2_next_room.png");
    ASSERT_EQ(before.width, 540);
    EXPECT_TRUE(Browner(before, 320, 490));
    EXPECT_TRUE(Greener(after, 320, 490));
    EXPECT_EQ(Log().find("Exception"), std::string::npos) << Log();
}

TEST_F(RoomScriptTest, TheDoorScriptRunsHeadless)
{
    ASSERT_EQ(Run("room_door.script", "--headless"), 0) << Log();
    EXPECT_NE(Log().find("[Automation] line 25: quit"), std::string::npos) << Log();
}

} // namespace
