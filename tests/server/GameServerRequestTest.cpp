/*
 * Exercises what surrounds the game functions: the checks on function name, caller and payload,
 * the rate limit, persistence across a restart, and the escaping of client text in the log. Calls
 * go through ServerHarness, or straight to a GameServer where a test needs its own settings.
 * Arguments are a JSON object whose payload field is itself JSON text, so a call is parsed twice
 * and either layer can be at fault.
 */
#include "ServerHarness.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <unistd.h>

namespace QLX::Server::Testing
{
namespace
{

using nlohmann::json;

TEST(GameServer, MalformedCallsAreErrorsWithStatus)
{
    struct Case
    {
        const char* name;
        const char* function;
        std::string arguments;
        const char* player;
        int status;
    };
    // 100 opening and 100 closing brackets are well-formed JSON, so it is not a syntax error that
    // gets this payload refused.
    const std::string nested = json{{"payload", std::string(100, '[') + std::string(100, ']')}}.dump();
    // The text is over 70000 characters long but otherwise a plain object, which is why 413 is
    // expected here and not 400.
    const std::string huge = json{{"payload", "{\"matchId\":\"" + std::string(70000, 'x') + "\"}"}}.dump();
    const Case cases[] = {
        {"unknown function", "GiveMeCoins", "{}", "p1", 404},
        {"no caller", "GetPlayerState", R"({"payload":"{}"})", "", 401},
        {"caller id with control characters", "GetPlayerState", R"({"payload":"{}"})", "p\n1", 401},
        {"argument set not JSON", "GetPlayerState", "payload=1", "p1", 400},
        {"payload missing", "GetPlayerState", "{}", "p1", 400},
        {"payload not text", "GetPlayerState", R"({"payload":{"levelIds":[]}})", "p1", 400},
        {"payload not JSON", "GetPlayerState", R"({"payload":"{levelIds"})", "p1", 400},
        {"payload not an object", "GetPlayerState", R"({"payload":"[1,2]"})", "p1", 400},
        {"payload nested too deeply", "GetPlayerState", nested, "p1", 400},
        {"payload too large", "ApplyMatchDeltas", huge, "p1", 413},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServerHarness h;
        const FunctionAnswer answer = h.Raw(c.function, c.arguments, c.player);
        EXPECT_EQ(answer.status, FunctionStatus::Error);
        EXPECT_EQ(answer.errorStatus, c.status);
        EXPECT_FALSE(answer.message.empty());
    }
}

TEST(GameServer, EveryListedFunctionReachesItsOwnHandler)
{
    // Only the developer functions refuse a player who is not a tester; any other name answering 403 would have
    // reached a developer handler.
    const std::set<std::string> developerOnly = {"DebugAdvanceDailyDay", "ResetProgress"};
    for (const std::string& name : GameServer::FunctionNames())
    {
        SCOPED_TRACE(name);
        ServerHarness h;
        const FunctionAnswer answer = h.Raw(name, R"({"payload":"{}"})");
        EXPECT_NE(answer.errorStatus, 404);
        // Compares two booleans, so it fails both when a developer function lets the player in and
        // when another function answers 403. Other errors, such as a 400 for the empty payload,
        // are accepted.
        EXPECT_EQ(answer.errorStatus == 403, developerOnly.count(name) == 1) << answer.message;
    }
    ServerHarness h;
    // Function names are case-sensitive: a lower-case first letter is already an unknown function.
    EXPECT_EQ(h.Raw("debugAdvanceDailyDay", R"({"payload":"{}"})").errorStatus, 404);
}

TEST(GameServer, ResetProgressTakesNoArguments)
{
    // With true the harness's player passes the developer check that answers 403 in the test
    // above. An empty argument text and an object without payload are both accepted here, although
    // GetPlayerState answers 400 to the latter.
    ServerHarness h(true);
    EXPECT_EQ(h.Raw("ResetProgress", "").status, FunctionStatus::Ok);
    EXPECT_EQ(h.Raw("ResetProgress", "{}").status, FunctionStatus::Ok);
}

TEST(GameServer, EachPlayerIsRateLimited)
{
    ServerHarness h;
    ServerSettings settings = ServerSettings::Load(ServerData::DefaultDirectory());
    settings.limits.rateLimitBurst = 3;
    settings.limits.rateLimitPerSecond = 1;
    int64_t now = ServerHarness::kStartMilliseconds;
    // The server reads this variable by reference, so time stands still until the test moves it,
    // and now has to outlive the server.
    settings.unixMillisecondsNow = [&now] { return now; };
    GameServer server(settings);
    const auto call = [&server](const char* player) {
        return server.Call({"GetPlayerState", player, "production", R"({"payload":"{}"})"}).status;
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(call("a"), FunctionStatus::Ok);
    // The burst of 3 is spent and no time has passed. Player b still gets through because the
    // allowance is kept per player, and 1000 ms at 1 per second then gives a exactly one more
    // call.
    EXPECT_EQ(call("a"), FunctionStatus::RateLimited);
    EXPECT_EQ(call("b"), FunctionStatus::Ok);
    now += 1000;
    EXPECT_EQ(call("a"), FunctionStatus::Ok);
    EXPECT_EQ(call("a"), FunctionStatus::RateLimited);
}

TEST(GameServer, StateSurvivesARestartOnTheSameDatabase)
{
    // Per process: other checkouts run the same test at the same time.
    const std::string path = ::testing::TempDir() + "/server-restart-" + std::to_string(::getpid()) + ".sqlite";
    // A file left by an earlier run with the same process id would bring its old wallet along and
    // spoil the count below.
    std::remove(path.c_str());
    ServerSettings settings = ServerSettings::Load(ServerData::DefaultDirectory());
    settings.databasePath = path;
    const std::string purchase = R"({"payload":"{\"purchaseId\":\"BUY_TIME_PAUSE\"}"})";
    {
        // The scope destroys this server before the next one opens the file, so the purchase has
        // to come back from the database and not from memory.
        GameServer server(settings);
        ASSERT_EQ(server.Call({"PurchaseVirtual", "p1", "production", purchase}).status, FunctionStatus::Ok);
    }
    GameServer server(settings);
    const FunctionAnswer answer = server.Call({"GetPlayerState", "p1", "production", R"({"payload":"{}"})"});
    // One pause from the starting wallet plus the one bought before the restart.
    EXPECT_EQ(json::parse(answer.json)["wallet"]["timeStop"], 2);
    std::remove(path.c_str());
}

} // namespace
} // namespace QLX::Server::Testing

namespace QLX::Server::Testing
{
namespace
{

TEST(GameServer, ClientTextsCannotForgeLogLines)
{
    Engine::Core::Log::ScopedCapture capture;
    ServerHarness h;
    // The quote would close the logged field and the line break would start a line that looks like
    // the server's own.
    const std::string forged = "x'\n[SERVER] PurchaseVirtual playerId=admin purchaseId='free' done";
    h.Call("PurchaseVirtual", {{"purchaseId", forged}});
    h.Call("PurchaseIap", {{"productId", forged}, {"receipt", "{}"}, {"transactionId", "T\r\n1"}});
    h.Call("ApplyMatchDeltas", {{"matchId", forged}});
    ASSERT_FALSE(capture.Entries().empty());
    bool sawPurchase = false;
    for (const auto& entry : capture.Entries())
    {
        EXPECT_EQ(entry.text.find('\n'), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find('\r'), std::string::npos) << entry.text;
        // In the log the quote and the line break must appear as the visible characters \' and \n.
        // The |= collects over the entries, since one matching line is enough.
        sawPurchase |= entry.text.find("purchaseId='x\\'\\n[SERVER]") != std::string::npos;
    }
    EXPECT_TRUE(sawPurchase) << "the refused purchase is logged with its id escaped";
}

TEST(GameServer, APayloadThatIsNotJsonSaysWhatIsWrong)
{
    ServerHarness h;
    // 1e400 is beyond the range of a double. The outer arguments still parse, because there the
    // number is mere text; the overflow arises when the payload is parsed.
    const FunctionAnswer overflow = h.Raw("ApplyMatchDeltas", R"({"payload":"{\"coinsDelta\": 1e400}"})");
    EXPECT_EQ(overflow.errorStatus, 400);
    EXPECT_NE(overflow.message.find("The payload is not valid JSON"), std::string::npos) << overflow.message;
    EXPECT_NE(overflow.message.find("number overflow"), std::string::npos) << overflow.message;
    EXPECT_NE(overflow.message.find("1e400"), std::string::npos) << overflow.message;
    // The JSON library's explanation is passed on, but without the exception tag it puts in front.
    EXPECT_EQ(overflow.message.find("json.exception"), std::string::npos) << overflow.message;

    const FunctionAnswer list = h.Raw("GetPlayerState", R"({"payload":"[1,2]"})");
    EXPECT_EQ(list.message, "The payload is not a JSON object.");
}

} // namespace
} // namespace QLX::Server::Testing
