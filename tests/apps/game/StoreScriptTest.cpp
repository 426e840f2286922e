#include "tests/platform/render/XvfbDisplay.h"

#include "GameScriptFixture.h"

#include <string>

namespace
{

// The store and the daily reward as a player meets them from the home: a first run makes the player, the server
// then records levels 1..7 as won (so the time extend is for sale), the store script runs, and a last run after a
// restart shows the server's balance.
class StoreScriptTest : public GameScriptTest
{
  protected:
    int Run(const std::string& script, const std::string& extra, const std::string& logName)
    {
        return GameScriptTest::RunGame("--screen 540x960 --script \"" + WriteScript("script.txt", script).string() +
                                           "\" " + extra,
                                       logName, "ASAN_OPTIONS=detect_leaks=0 QLX_IAP_RECEIPT_KEY=store-script-key");
    }

    int RunStoreScript(const std::string& extra) { return Run(ScriptText("store.script"), extra, "store.txt"); }

    QLX::Server::FunctionAnswer CallServer(const std::string& name, const std::string& payloadJson)
    {
        return GameScriptTest::CallServer(name, payloadJson, "store-script-key");
    }

    // Levels 1..7 won with three stars, as the server records a match.
    void SeedProgress()
    {
        std::string progress;
        for (int level = 1; level <= 7; ++level)
            progress += (level > 1 ? "," : "") + std::string("{\"levelId\":") + std::to_string(level) +
                        ",\"stars\":3,\"bestCoins\":0}";
        const auto answer = CallServer("ApplyMatchDeltas", "{\"matchId\":\"seed\",\"coinsDelta\":0,\"itemDeltas\":[],"
                                                           "\"progressDelta\":[" +
                                                               progress + "]}");
        ASSERT_EQ(answer.status, QLX::Server::FunctionStatus::Ok) << answer.message;
    }

    void PrepareAPlayer()
    {
        ASSERT_EQ(Run("wait scene Main 60\nwait seconds 1\nquit\n", "--headless", "first.txt"), 0) << Log("first.txt");
        ASSERT_FALSE(PlayerId().empty()) << Log("first.txt");
        SeedProgress();
    }

    // After a restart: the store shows the server's balance and counts.
    void CheckAfterRestart()
    {
        const std::string script = "wait scene Main 60\nwait seconds 2\ntap path HomeCanvas/HomeScreen/Shop\n"
                                   "wait log [STORE] Wallet balance=\nwait seconds 1\nquit\n";
        ASSERT_EQ(Run(script, "--headless", "restart.txt"), 0) << Log("restart.txt");
        EXPECT_NE(Log("restart.txt").find("[STORE] Wallet balance=375."), std::string::npos) << Log("restart.txt");
        const auto state = CallServer("GetPlayerState", "{\"levelIds\":[]}");
        ASSERT_EQ(state.status, QLX::Server::FunctionStatus::Ok);
        EXPECT_NE(state.json.find("\"coins\":375"), std::string::npos) << state.json;
        EXPECT_NE(state.json.find("\"timeExtend\":2"), std::string::npos) << state.json;
    }
};

TEST_F(StoreScriptTest, TheDailyRewardAndBothPurchasesWorkFromTheHomeInTheWindow)
{
    XvfbDisplay display;
    if (!display.Ready())
        GTEST_SKIP() << "No X server for the windowed test: " << display.Error();
    PrepareAPlayer();
    ASSERT_EQ(RunStoreScript(""), 0) << Log("store.txt");
    const std::string log = Log("store.txt");
    EXPECT_NE(log.find("[DAILY_GIFT] Claimed day=1 x1"), std::string::npos) << log;
    EXPECT_NE(log.find("[STORE] Wallet balance=75."), std::string::npos) << log;
    EXPECT_NE(log.find("[STORE] IAP purchase confirmed id='001_bookmarks_pack_small'."), std::string::npos) << log;
    EXPECT_NE(log.find("[STORE] IAP cloud wallet coins=375."), std::string::npos) << log;
    EXPECT_EQ(log.find("Exception"), std::string::npos) << log;

    const auto daily = Shot("store_1_daily.png");
    const auto claimed = Shot("store_2_daily_claimed.png");
    const auto store = Shot("store_3_store.png");
    const auto confirm = Shot("store_5_confirm.png");
    const auto home = Shot("store_7_home.png");
    ASSERT_EQ(daily.width, 540);
    ASSERT_EQ(daily.height, 960);
    // Day 1's claim button is green before the claim; after it, the claimed marker turns the whole day green.
    EXPECT_TRUE(IsGreen(daily, 97, 960 - 560));
    EXPECT_FALSE(IsGreen(daily, 60, 275));
    EXPECT_TRUE(IsGreen(claimed, 60, 275));
    // The store's cream panel at its top left, and the first row's green buy button.
    EXPECT_TRUE(IsCream(store, 60, 150));
    EXPECT_TRUE(IsGreen(store, 425, 960 - 700));
    // The confirm dialog lies over the store; the home has no popup over it at the end.
    EXPECT_FALSE(IsGreen(confirm, 425, 960 - 700));
    EXPECT_FALSE(IsCream(home, 60, 150));
    CheckAfterRestart();
}

TEST_F(StoreScriptTest, TheSameScriptRunsHeadless)
{
    PrepareAPlayer();
    ASSERT_EQ(RunStoreScript("--headless"), 0) << Log("store.txt");
    const std::string log = Log("store.txt");
    EXPECT_NE(log.find("[DAILY_GIFT] Claimed day=1 x1"), std::string::npos) << log;
    EXPECT_NE(log.find("[STORE] Wallet balance=75."), std::string::npos) << log;
    EXPECT_NE(log.find("[STORE] IAP cloud wallet coins=375."), std::string::npos) << log;
    EXPECT_EQ(Log("store.txt").find("Exception"), std::string::npos) << Log("store.txt");
    CheckAfterRestart();
}

} // namespace
