/*
 * Calls the game server's functions through the embedded cloud client and checks the JSON answers,
 * the stored coins and the kinds of error that come back. The table-driven test plays the steps of
 * a case in order against a world of its own, compares only the last answer, and then asks the
 * server for the coins again. Small helpers build the payload texts and read numbers out of an
 * answer by dotted path. The remaining tests each take one rule that needs its own setup:
 * developer tools, lost answers and resent matches, session identity, injected faults and the rate
 * limit.
 */
#include "ServerHostWorld.h"

#include <functional>
#include <vector>

namespace QLX::Playground::Testing
{
namespace
{

using Engine::IO::JsonValue;
namespace CloudTesting = Engine::Cloud::Testing;

// One server call. The steps of a case share a world, so a later step sees the wallet, matches and
// claims the earlier ones left.
struct Step
{
    const char* function;
    std::string payload;
    // Days the clock moves before the call; left out of an initialiser it is 0 and the clock
    // stays.
    int advanceDaysBefore = 0;
};

// One number looked up with Read. An expected -999 means the answer has nothing, or a null, at
// that path, which is how a refused purchase is recognised by its missing wallet.
struct Expect
{
    // Dotted path into the last answer ("wallet.coins"); booleans read as 0 or 1.
    const char* path;
    int value;
};

struct Case
{
    const char* name;
    std::vector<Step> steps;
    std::vector<Expect> lastAnswer;
    // Coins the player holds afterwards, by a fresh "GetPlayerState".
    int coinsAfter;
};

// Follows the path one key at a time and turns what it finds into an int, so that one table can
// hold numbers, flags and absences. Null gives -999, while -998 is the fallback handed to AsInt32,
// which keeps an unreadable value apart from a missing one.
int Read(const JsonValue& root, const std::string& path)
{
    const JsonValue* node = &root;
    size_t start = 0;
    while (start <= path.size())
    {
        const size_t dot = path.find('.', start);
        // For "wallet.coins" the first dot is at 6, giving the key "wallet" and a new start of 7;
        // no dot follows, so the rest, "coins", is the last key.
        const std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        node = &node->Get(key);
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    if (node->IsBool())
        return node->AsBool() ? 1 : 0;
    return node->IsNull() ? -999 : node->AsInt32(-998);
}

// Builds the payload of a finished match. The progress and items texts are pasted in as they are,
// so they must already be JSON arrays, and the id is not escaped.
std::string Match(const char* id, int coins, const char* progress = "[]", const char* items = "[]")
{
    return std::string("{\"matchId\":\"") + id + "\",\"coinsDelta\":" + std::to_string(coins) +
           ",\"itemDeltas\":" + items + ",\"progressDelta\":" + progress + "}";
}

// Builds a daily claim. Day indexes count from 0, so Claim(0) asks for the first day's reward.
std::string Claim(int day, int multiplier = 1)
{
    return "{\"requestedDayIndex\":" + std::to_string(day) + ",\"multiplier\":" + std::to_string(multiplier) + "}";
}

// The two progress lists differ by level 2 with its 2 stars, which is why sending both under one
// match id ends at 3 + 2 = 5 stars.
const char* kLevel1 = R"([{"levelId":1,"stars":3,"bestCoins":50}])";
const char* kLevels12 = R"([{"levelId":1,"stars":3,"bestCoins":50},{"levelId":2,"stars":2,"bestCoins":30}])";

// A new player holds 100 coins and one of each booster; level 1 pays up to 50 coins with 3 stars.
const std::vector<Case> kCases = {
    {"first call of a new player",
     {{"GetPlayerState", R"({"levelIds":[1,2],"includeProgressSummary":true})"}},
     {{"wallet.coins", 100},
      {"wallet.timeExtend", 1},
      {"wallet.timeStop", 1},
      {"wallet.autoShelf", 1},
      {"progressSummary.totalStars", 0},
      {"levels.1", 0},
      {"levelBestCoins.2", 0},
      {"daily.cycleLength", 8},
      {"daily.claimableDayIndex", 0},
      {"daily.canClaimToday", 1}},
     100},
    {"repeated match id",
     {{"ApplyMatchDeltas", Match("m-1", 50, kLevel1)}, {"ApplyMatchDeltas", Match("m-1", 50, kLevel1)}},
     {{"wallet.coins", 150},
      {"levels.1", 3},
      {"levelBestCoins.1", 50},
      {"progressSummary.totalStars", 3},
      {"daily.claimableDayIndex", 0}},
     150},
    {"grown payload under the same id",
     {{"ApplyMatchDeltas", Match("m-1", 50, kLevel1)},
      {"ApplyMatchDeltas", Match("m-1", 70, kLevels12, R"([{"id":"TIME_EXTEND","delta":-1}])")}},
     {{"wallet.coins", 170},
      {"wallet.timeExtend", 0},
      {"levels.2", 2},
      {"progressSummary.totalStars", 5},
      {"progressSummary.lastCompletedLevelId", 2}},
     170},
    {"coins beyond what the match can pay",
     {{"ApplyMatchDeltas", Match("m-1", 9999, kLevel1)}},
     {{"wallet.coins", 205}},
     205},
    {"virtual purchase",
     {{"PurchaseVirtual", R"({"purchaseId":"BUY_EXTENDER_TIME"})"}},
     {{"wallet.coins", 50}, {"wallet.timeExtend", 2}},
     50},
    {"refused purchase answers without a wallet",
     {{"PurchaseVirtual", R"({"purchaseId":"BUY_AUTO_SHELF"})"},
      {"PurchaseVirtual", R"({"purchaseId":"BUY_AUTO_SHELF"})"}},
     {{"wallet", -999}},
     20},
    {"in-app purchase",
     {{"PurchaseIap", ServerHostWorld::IapPayload("001_bookmarks_pack_small", "T-1",
                                                  ServerHostWorld::Receipt("001_bookmarks_pack_small", "T-1"))}},
     {{"wallet.coins", 400}},
     400},
    {"duplicate transaction",
     {{"PurchaseIap", ServerHostWorld::IapPayload("003_bookmarks_pack_large", "T-5",
                                                  ServerHostWorld::Receipt("003_bookmarks_pack_large", "T-5"))},
      {"PurchaseIap", ServerHostWorld::IapPayload("003_bookmarks_pack_large", "T-5",
                                                  ServerHostWorld::Receipt("003_bookmarks_pack_large", "T-5"))}},
     {{"wallet.coins", 2100}},
     2100},
    {"forged receipt",
     {{"PurchaseIap",
       ServerHostWorld::IapPayload("003_bookmarks_pack_large", "T-6",
                                   ServerHostWorld::Receipt("003_bookmarks_pack_large", "T-6", "guess"))}},
     {{"wallet", -999}},
     100},
    {"daily claim on the right day",
     {{"ClaimDailyReward", Claim(0)}},
     {{"success", 1},
      {"reward.coinsDelta", 25},
      {"reward.multiplier", 1},
      {"wallet.coins", 125},
      {"daily.claimMask", 1},
      {"daily.canClaimToday", 0}},
     125},
    {"daily claim on the wrong day",
     {{"ClaimDailyReward", Claim(3)}},
     {{"success", 0},
      {"reward", -999},
      {"wallet.coins", 100},
      {"daily.claimableDayIndex", 0},
      {"daily.canClaimToday", 1}},
     100},
    {"daily claim doubled",
     {{"ClaimDailyReward", Claim(0, 2)}, {"ClaimDailyReward", Claim(0, 2)}},
     {{"success", 0}, {"wallet.coins", 150}, {"daily.claimMask", 1}},
     150},
    {"daily claim after a missed day",
     {{"ClaimDailyReward", Claim(0)}, {"ClaimDailyReward", Claim(2), 2}},
     {{"success", 1},
      {"reward.coinsDelta", 50},
      {"daily.claimMask", 5},
      {"daily.missedMask", 2},
      {"daily.visibleMissedMask", 2},
      {"daily.lastClaimDayIndex", 2}},
     175},
    {"popup seen", {{"MarkDailyPopupSeen", "{}"}, {"MarkDailyPopupSeen", "{}"}}, {{"daily.claimableDayIndex", 0}}, 100},
};

// The expected coins follow from the 100 a new player holds. A match id sent with 50 and then with
// 70 coins pays only the difference the second time: 100 + 50 + 20 = 170. A doubled first daily
// reward gives 2 * 25, and repeating the claim adds nothing, so 150 remain.
TEST(ServerFunctionsThroughCloud, EachFunctionAnswersAsTheGameExpects)
{
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so match ids such as m-1 and transaction ids can be reused
        // without one case counting as a repeat of another.
        ServerHostWorld world;
        JsonValue answer;
        for (const auto& step : c.steps)
        {
            // The clock moves before the call, not after it. In the missed-day case day 0 is
            // claimed, two days pass and day 2 is claimed: claimMask is 1 + 4 = 5, missedMask
            // holds bit 1, which is 2, and the coins are 100 + 25 + 50 = 175.
            if (step.advanceDaysBefore > 0)
                world.AdvanceDays(step.advanceDaysBefore);
            // Overwritten by each step, so the answers of earlier steps are not checked.
            answer = world.Call(step.function, step.payload);
        }
        for (const auto& expect : c.lastAnswer)
            EXPECT_EQ(Read(answer, expect.path), expect.value) << expect.path << " in " << answer.ToString();
        // Checks what the server stored and not just what it answered; for refused purchases,
        // whose answer has no wallet, this is the only check on the coins.
        EXPECT_EQ(world.Coins(), c.coinsAfter);
    }
}

TEST(ServerFunctionsThroughCloud, ResetProgressIsForTestersOnly)
{
    {
        // The inner block ends this world before the development world is built, as both work on
        // the same static cloud and server.
        ServerHostWorld world;
        world.Call("ApplyMatchDeltas", Match("m-1", 50, kLevel1));
        const auto error = world.CallError("ResetProgress");
        ASSERT_TRUE(CloudTesting::Is<Engine::Cloud::FunctionError>(error));
        EXPECT_TRUE(CloudTesting::Is<Engine::Cloud::FunctionError>(world.CallError("DebugAdvanceDailyDay")));
        // The refused reset must leave the progress alone: level 1 keeps its 3 stars.
        EXPECT_EQ(world.Call("GetPlayerState", R"({"levelIds":[1]})").Get("levels").Get("1").AsInt32(), 3);
    }
    ServerHostOptions development;
    development.development = true;
    ServerHostWorld world(development);
    world.Call("ApplyMatchDeltas", Match("m-1", 50, kLevel1));
    const JsonValue answer = world.Call("ResetProgress");
    EXPECT_EQ(Read(answer, "levels.1"), 0);
    EXPECT_EQ(Read(answer, "progressSummary.totalStars"), 0);
    // A reset clears levels and stars but not the wallet, so the 50 coins of the match stay: 100 +
    // 50 = 150.
    EXPECT_EQ(Read(answer, "wallet.coins"), 150);
    // No day has been claimed yet, so moving on by a day still leaves index 0 as the one to claim.
    EXPECT_EQ(Read(world.Call("DebugAdvanceDailyDay"), "daily.claimableDayIndex"), 0);
}

TEST(ServerFunctionsThroughCloud, TesterAccountsAndDevelopmentEnvironmentsUnlockDeveloperTools)
{
    // Built first only to obtain a player id, since the tester list must name the player before
    // the server is installed with it. The player's session carries over to the replaced server.
    ServerHostWorld probe;
    const std::string tester = probe.player;
    // The same player, on a server that lists it as a tester.
    ServerHost::Uninstall();
    ServerHostOptions options;
    options.testerPlayerIds = {tester};
    options.receiptKey = ServerHostWorld::kReceiptKey;
    ServerHost::Install(options);
    // CallError gives null when the call succeeded, so null means here that the tool was allowed.
    EXPECT_EQ(probe.CallError("DebugAdvanceDailyDay"), nullptr);
    probe.Call("ApplyMatchDeltas", Match("coins", 100));
    // The match carries no progress, yet all 100 coins arrive, whereas the resend test below
    // states up to 60 for such a match and is paid 5.
    EXPECT_EQ(probe.Coins(), 200);

    // The options are left at their defaults; only the environment name unlocks the tool here.
    ServerHostWorld development({}, "development");
    EXPECT_EQ(development.CallError("ResetProgress"), nullptr);
}

TEST(ServerFunctionsThroughCloud, ALostAnswerAndTheResentMatchPayOnce)
{
    ServerHostWorld world;
    // The count of 1 limits the fault to the first call, so the resend below gets its answer.
    Engine::Cloud::CloudFaults::Inject(Engine::Cloud::CloudOperation::Function("ApplyMatchDeltas"),
                                       Engine::Cloud::Fault::AnswerLost(), 1);
    Engine::IO::JsonValue args = Engine::IO::JsonValue::MakeObject();
    args.Set("payload", Match("m-1", 50, kLevel1));
    // Started without waiting, because the answer is not going to arrive; the helper that waits
    // for a result would not fit.
    const auto lost = Engine::Cloud::Functions::CallAsync("ApplyMatchDeltas", args);
    // Frames pass but the clock stands still, so the lost call remains open and does not end in an
    // error.
    world.Step(5);
    EXPECT_FALSE(lost.IsCompleted());
    // The client resends the match, grown by a booster spent meanwhile.
    const JsonValue answer =
        world.Call("ApplyMatchDeltas", Match("m-1", 50, kLevel1, R"([{"id":"TIME_PAUSE","delta":-1}])"));
    // The 50 coins count once, 100 + 50 = 150, although the match was sent twice.
    EXPECT_EQ(Read(answer, "wallet.coins"), 150);
    // The part that is new in the resend still applies: the one booster is spent, 1 - 1 = 0. The
    // payload calls it TIME_PAUSE, the wallet timeStop.
    EXPECT_EQ(Read(answer, "wallet.timeStop"), 0);
}

TEST(ServerFunctionsThroughCloud, AMatchIdResentTwelveTimesPaysTheFloorTapAllowanceOnce)
{
    // A match without progress may add 5 floor-tap coins; a client sends one match id twelve times, its stated
    // coins growing or not, some answers lost on the way.
    struct Case
    {
        const char* name;
        int coinsStep;
        bool loseEveryThirdAnswer;
    };
    const Case cases[] = {
        {"stated coins grow by the allowance each time", 5, false},
        {"the same coins every time", 0, false},
        {"growing, and every third answer lost", 5, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServerHostWorld world;
        // Kept below the 2 seconds the lost sends advance, so that each of them runs into its
        // timeout.
        Engine::Cloud::CloudFaults::SetRequestTimeoutSeconds(1);
        for (int send = 1; send <= 12; ++send)
        {
            // With a step of 5 the sends state 5, 10 and so on up to 60; with a step of 0 each
            // states 5.
            const int stated = c.coinsStep == 0 ? 5 : c.coinsStep * send;
            if (c.loseEveryThirdAnswer && send % 3 == 0)
            {
                Engine::Cloud::CloudFaults::Inject(Engine::Cloud::CloudOperation::Function("ApplyMatchDeltas"),
                                                   Engine::Cloud::Fault::CarriedOutThenTimeout(), 1);
                Engine::IO::JsonValue args = Engine::IO::JsonValue::MakeObject();
                args.Set("payload", Match("floor-1", stated));
                const auto lost = Engine::Cloud::Functions::CallAsync("ApplyMatchDeltas", args);
                // The frames let the call be carried out while the clock stands still; the advance
                // after them passes the one-second timeout and ends the task with an error.
                world.Step(3);
                world.Advance(2);
                EXPECT_NE(world.ErrorOf(lost), nullptr);
                continue;
            }
            world.Call("ApplyMatchDeltas", Match("floor-1", stated));
        }
        // 100 + 5 in each case: neither the largest stated sum of 60 nor twelve times 5 is paid.
        EXPECT_EQ(world.Coins(), 105);
        // Another match still has its own allowance.
        world.Call("ApplyMatchDeltas", Match("floor-2", 5));
        EXPECT_EQ(world.Coins(), 110);
    }
}

TEST(ServerFunctionsThroughCloud, OnePlayerCannotReachAnothersState)
{
    ServerHostWorld world;
    // Gives the first player a booster count and level stars that differ from a new player's, so a
    // mix-up of the two would show in the checks below.
    world.Call("PurchaseVirtual", R"({"purchaseId":"BUY_TIME_PAUSE"})");
    world.Call("ApplyMatchDeltas", Match("m-1", 50, kLevel1));
    const std::string alice = world.player;
    Engine::Cloud::Auth::SignOut(true);
    world.SignInAnonymously();
    // Without a second id the checks below would prove nothing, so the test stops here if the
    // sign-in gave the same player.
    ASSERT_NE(Engine::Cloud::Auth::PlayerId(), alice);
    // Nothing in a request names the player: the session decides, so Bob sees only his own state.
    const JsonValue bob = world.Call("GetPlayerState", R"({"levelIds":[1],"playerId":")" + alice + "\"}");
    EXPECT_EQ(Read(bob, "wallet.coins"), 100);
    EXPECT_EQ(Read(bob, "wallet.timeStop"), 1);
    EXPECT_EQ(Read(bob, "levels.1"), 0);
}

TEST(ServerFunctionsThroughCloud, EachFaultSwitchGivesTheErrorKindTheClientHandles)
{
    using namespace Engine::Cloud;
    // Arrange puts the fault in place, and expected decides whether the error is of the right
    // kind. RequestCode and Is take the error as an exception_ptr and rethrow it to look at its
    // type.
    struct FaultCase
    {
        const char* name;
        std::function<void()> arrange;
        std::function<bool(const std::exception_ptr&)> expected;
    };
    const std::vector<FaultCase> cases = {
        {"offline", [] { CloudFaults::SetOffline(true); },
         [](const std::exception_ptr& e) {
             // Both halves matter: being offline must show as a transport error and must not look
             // like a function that ran and failed.
             return CloudTesting::RequestCode(e) == CommonErrorCodes::TransportError &&
                    !CloudTesting::Is<FunctionError>(e);
         }},
        {"rate limited", [] { CloudFaults::Inject("Function.*", Fault::RateLimited()); },
         [](const std::exception_ptr& e) { return CloudTesting::Is<FunctionRateLimitedError>(e); }},
        {"function failing",
         [] { CloudFaults::Inject(CloudOperation::Function("GetPlayerState"), Fault::FunctionFailed()); },
         [](const std::exception_ptr& e) { return CloudTesting::Is<FunctionError>(e); }},
        {"signed out", [] { Auth::SignOut(); },
         [](const std::exception_ptr& e) { return CloudTesting::RequestCode(e) == CommonErrorCodes::InvalidToken; }},
        {"malformed payload", [] {}, [](const std::exception_ptr& e) { return CloudTesting::Is<FunctionError>(e); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServerHostWorld world;
        // Comes after the world is built, because building it signs a player in through the same
        // cloud that is now made to fail.
        c.arrange();
        // The malformed case arranges nothing and differs only in its payload, an array that is
        // not closed. It is picked by its name, so renaming the case means changing this
        // comparison too.
        const auto error = world.CallError("GetPlayerState", std::string(c.name) == "malformed payload" ? "[1" : "{}");
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(c.expected(error));
    }
}

TEST(ServerFunctionsThroughCloud, TheServersOwnRateLimitReachesTheClientAsRateLimited)
{
    ServerHostWorld world;
    int limited = 0;
    // Ten calls more than the burst allows. Refills may let some of them through, so the check
    // asks for at least one refusal and not for an exact number.
    for (int i = 0; i < 40; ++i)
        if (CloudTesting::Is<Engine::Cloud::FunctionRateLimitedError>(world.CallError("GetPlayerState")))
            ++limited;
    // 30 calls in a burst (server-settings.json), a few more refill while the frames pass.
    EXPECT_GT(limited, 0);
    // The limit must be temporary: after ten seconds a call goes through again.
    world.Advance(10);
    EXPECT_EQ(world.CallError("GetPlayerState"), nullptr);
}

} // namespace
} // namespace QLX::Playground::Testing
