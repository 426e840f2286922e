#include "tests/platform/render/XvfbDisplay.h"

#include "platform/render/detail/ImageCodec.h"
#include "server/GameServer.h"
#include "server/ServerData.h"
#include "server/ServerSettings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Engine::Render::detail::DecodedImage;

// The store and the daily reward as a player meets them from the home: a first run makes the player, the server
// then records levels 1..7 as won (so the time extend is for sale), the store script runs, and a last run after a
// restart shows the server's balance.
class StoreScriptTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("qlx_store_script_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
        // Kept for a look when QLX_KEEP_SCREENS names a folder.
        if (const char* keep = std::getenv("QLX_KEEP_SCREENS"))
            screens = keep;
    }
    void TearDown() override
    {
        if (!screens.empty())
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.path().extension() == ".png")
                    fs::copy_file(entry.path(), fs::path(screens) / entry.path().filename(),
                                  fs::copy_options::overwrite_existing);
        fs::remove_all(folder);
    }

    int Run(const std::string& script, const std::string& extra, const std::string& logName)
    {
        std::ofstream(folder / "script.txt") << script;
        const std::string command =
            "cd \"" + folder.string() +
            "\" && ASAN_OPTIONS=detect_leaks=0 QLX_IAP_RECEIPT_KEY=store-script-key \"" QLX_GAME_EXE
            "\" --screen 540x960 --data-dir \"" +
            (folder / "data").string() + "\" --script \"" + (folder / "script.txt").string() + "\" " + extra + " > \"" +
            (folder / logName).string() + "\" 2>&1";
        return std::system(command.c_str());
    }

    int RunStoreScript(const std::string& extra)
    {
        std::ifstream in(QLX_GAME_SCRIPTS "/store.script");
        return Run(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), extra,
                   "store.txt");
    }

    std::string Log(const std::string& name) const
    {
        std::ifstream in(folder / name);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path ServerDatabase() const { return folder / "data" / "EmbeddedCloud" / "game-server.sqlite"; }

    // The one player the first run made.
    std::string PlayerId() const
    {
        sqlite3* db = nullptr;
        std::string id;
        if (sqlite3_open_v2(ServerDatabase().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT player_id FROM players;", -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                id = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return id;
    }

    QLX::Server::FunctionAnswer CallServer(const std::string& name, const std::string& payloadJson)
    {
        QLX::Server::ServerSettings settings =
            QLX::Server::ServerSettings::Load(QLX::Server::ServerData::DefaultDirectory());
        settings.databasePath = ServerDatabase().string();
        settings.receiptKey = "store-script-key";
        QLX::Server::GameServer server(settings);
        std::string escaped;
        for (char c : payloadJson)
            escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
        return server.Call({name, PlayerId(), "production", "{\"payload\":\"" + escaped + "\"}"});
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

    DecodedImage Shot(const char* name) const
    {
        std::ifstream in(folder / name, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        DecodedImage image;
        std::string error;
        EXPECT_TRUE(Engine::Render::detail::DecodeImage(bytes, image, error)) << name << ": " << error;
        return image;
    }

    static const std::uint8_t* Pixel(const DecodedImage& image, int x, int yFromTop)
    {
        return &image.rgba[(static_cast<size_t>(yFromTop) * image.width + x) * 4];
    }

    // The popups' cream panels (0.98, 0.95, 0.88).
    static bool IsCream(const DecodedImage& image, int x, int yFromTop)
    {
        if (image.width == 0)
            return false;
        const std::uint8_t* p = Pixel(image, x, yFromTop);
        return p[0] > 235 && p[1] > 225 && p[2] > 205 && p[2] < 235;
    }

    // The buy buttons' and the claim buttons' green (0.30, 0.69, 0.31).
    static bool IsGreen(const DecodedImage& image, int x, int yFromTop)
    {
        const std::uint8_t* p = Pixel(image, x, yFromTop);
        return p[1] > 140 && p[0] < 110 && p[2] < 110;
    }

    fs::path folder;
    std::string screens;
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
