#include "tests/platform/render/XvfbDisplay.h"

#include "GameScriptFixture.h"

#include <regex>
#include <string>

namespace
{

// The first level with no network from the start (apps/game/playtest_7_offline.script with --cloud-offline), then
// the game again with the cloud back (playtest_7_online_again.script) on the same data folder.
class PlaytestOfflineTest : public GameScriptTest
{
  protected:
    int RunBoth(const std::string& extra)
    {
        const int offline = RunScript("playtest_7_offline.script", "--cloud-offline " + extra, "offline.txt");
        if (offline != 0)
            return offline;
        return RunScript("playtest_7_online_again.script", extra, "online.txt");
    }

    static std::string GuestName(const std::string& log)
    {
        std::smatch found;
        return std::regex_search(log, found, std::regex("Auth complete provider=Guest user=\\w+ name=(Guest-\\w+)"))
                   ? found[1].str()
                   : std::string();
    }

    void CheckOfflineThenOnline()
    {
        const std::string offline = Log("offline.txt");
        const std::string online = Log("online.txt");
        // Offline the boot still signs in the device's guest, reaches the home and the level plays to a win.
        EXPECT_TRUE(Logged("The embedded cloud is offline for this run", "offline.txt")) << offline;
        EXPECT_TRUE(Logged("[SCENE_FLOW] Completed to=Home scene=Main", "offline.txt")) << offline;
        EXPECT_TRUE(Logged("SOLVED source=EndScreen.OnBoardEvaluated", "offline.txt")) << offline;
        EXPECT_TRUE(Logged("daily auto-open skipped: cloud refresh not online", "offline.txt")) << offline;
        // Online again: the same guest, now with a player on the server, and a home that shows the server's state.
        ASSERT_FALSE(GuestName(offline).empty()) << offline;
        EXPECT_EQ(GuestName(offline), GuestName(online)) << online;
        ASSERT_FALSE(PlayerId().empty()) << online;
        const auto state = CallServer("GetPlayerState", "{\"levelIds\":[1]}");
        ASSERT_EQ(state.status, QLX::Server::FunctionStatus::Ok) << state.message;
        EXPECT_TRUE(Logged("RefreshRoutine#1 loadTask ok", "online.txt")) << online;
        // The win made offline was never sent (a match lives in the running game only), so the server and the home
        // agree on a first level still to win.
        EXPECT_NE(state.json.find("\"totalStars\":0"), std::string::npos) << state.json;
        EXPECT_TRUE(Logged("starsOwnedForProgress=0", "online.txt")) << online;
        ExpectNoUnexpectedErrors("offline.txt");
        ExpectNoUnexpectedErrors("online.txt");
    }
};

TEST_F(PlaytestOfflineTest, AnOfflineFirstLevelThenTheCloudBackInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    ASSERT_EQ(RunBoth(""), 0) << Log("offline.txt") << Log("online.txt");
    CheckOfflineThenOnline();
    const auto home = Shot("playtest_7_1_offline_home.png");
    const auto victory = Shot("playtest_7_2_offline_victory.png");
    const auto online = Shot("playtest_7_4_online_home.png");
    ASSERT_EQ(home.width, 540);
    // Offline the home shows no daily reward (it needs the server); the victory popup's panel and stars offline;
    // online again, the daily reward opens over the home.
    EXPECT_TRUE(IsGreen(home, 270, 720));
    EXPECT_FALSE(IsCream(home, 40, 750));
    EXPECT_GT(Count(victory, 80, 420, 120, 460, Cream), 1500);
    for (int star : {160, 270, 380})
        EXPECT_GT(Count(victory, star - 20, 350, star + 20, 390, Gold), 300) << "star at " << star;
    EXPECT_TRUE(IsCream(online, 40, 750));
}

TEST_F(PlaytestOfflineTest, TheSamePlaytestRunsHeadless)
{
    ASSERT_EQ(RunBoth("--headless"), 0) << Log("offline.txt") << Log("online.txt");
    CheckOfflineThenOnline();
}

} // namespace
