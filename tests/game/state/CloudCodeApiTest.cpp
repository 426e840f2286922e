/*
 * Runs the CloudCodeApi calls against a StateTestWorld and checks the payload text and log lines
 * they produce, the conditions under which they answer nothing, and how answer records are parsed
 * and described. The tables store a call as a deferred function, since a call begins as soon as it
 * is made and must wait until its own test world exists. Answered() turns the differently typed
 * answers into one bool, so that unlike calls fit in one table. Log checks read a
 * Log::ScopedCapture, which has to be opened before the call under test, and call counts are
 * compared with a count taken just before the call.
 */
#include "StateTestWorld.h"

#include "platform/cloud/Auth.h"

#include <functional>
#include <optional>

namespace QLX::Playground::Testing
{
namespace
{

using Engine::Cloud::CloudFaults;
using Engine::Cloud::CloudOperation;
using Engine::Cloud::Fault;
using Engine::Core::Log;
using Engine::Core::LogType;

// Starts one operation and reports whether it answered.
using Operation = std::function<Engine::World::Task<bool>()>;

// Takes the call by value: a coroutine keeps its by-value parameters in its own frame, so the task
// outlives the temporary that the table lambdas pass in. False means that no record came back; a
// record with absent members still counts as true.
template <class T> Engine::World::Task<bool> Answered(CloudCodeApi::Answer<T> call)
{
    const std::optional<T> answer = co_await call;
    co_return answer.has_value();
}

// One call with the exact log texts it must produce. The rows fill the members by position, so a
// reordered member silently changes the meaning of the rows.
struct GoldenCase
{
    const char* name;
    const char* function;
    // Invoked by the test once the world and the log capture are in place; building the table
    // sends nothing.
    Operation start;
    // The exact "[CLOUD_CODE] Payload <function> " text; empty: the function logs no payload line.
    std::string payload;
    // The request line's argument set.
    std::string arguments;
    bool answers;
};

// Kept at namespace scope so that the lambda can use it without a capture and the expected texts
// take their length from the very string that is sent.
const std::string kLongReceipt = ServerHostWorld::Receipt("001_bookmarks_pack_small", "T-77");

// Expected texts for ordinary and out-of-range arguments. For the daily claim, day -3 is sent as
// 0, multiplier 7 as 2, and multipliers 0 and -5 as 1, so the day has a floor of 0 and the
// multiplier stays within 1 to 2.
std::vector<GoldenCase> GoldenCases()
{
    // The request text wraps the payload as {payload="..."} and leaves the inner quotes unescaped,
    // so it is not itself valid JSON. Rows with an empty arguments text have the test build that
    // wrapper from the captured payload line.
    return {
        {"state without ids", "GetPlayerState", [] { return Answered(CloudCodeApi::GetPlayerStateAsync({}, true)); },
         R"({"levelIds":[],"includeProgressSummary":true})",
         R"({payload="{"levelIds":[],"includeProgressSummary":true}"})", true},
        {"state with ids as given", "GetPlayerState",
         [] {
             // The ids 3, 1, 3 go out in this order with the duplicate kept: the client neither
             // sorts nor merges them.
             return Answered(CloudCodeApi::GetPlayerStateAsync({3, 1, 3}, false));
         },
         R"({"levelIds":[3,1,3],"includeProgressSummary":false})",
         R"({payload="{"levelIds":[3,1,3],"includeProgressSummary":false}"})", true},
        {"match with both lists and a padded id",
         "ApplyMatchDeltas",
         []
         {
             // The match id loses its outer spaces, but the numbers pass through unchanged: a zero
             // delta, level 0, 9 stars and -4 coins all appear in the payload as given.
             return Answered(CloudCodeApi::ApplyMatchDeltasAsync("  m-1  ", 5, {{"TIME_EXTEND", -1}, {"X", 0}},
                                                                 {{1, 3, 50}, {0, 9, -4}}));
         },
         R"({"matchId":"m-1","coinsDelta":5,"itemDeltas":[{"id":"TIME_EXTEND","delta":-1},{"id":"X","delta":0}],)"
         R"("progressDelta":[{"levelId":1,"stars":3,"bestCoins":50},{"levelId":0,"stars":9,"bestCoins":-4}]})",
         {},
         true},
        {"match without lists", "ApplyMatchDeltas",
         [] { return Answered(CloudCodeApi::ApplyMatchDeltasAsync("m-2", 0, {}, {})); },
         R"({"matchId":"m-2","coinsDelta":0,"itemDeltas":[],"progressDelta":[]})",
         R"({payload="{"matchId":"m-2","coinsDelta":0,"itemDeltas":[],"progressDelta":[]}"})", true},
        {"virtual purchase trimmed", "PurchaseVirtual",
         [] { return Answered(CloudCodeApi::PurchaseVirtualAsync(" BUY_EXTENDER_TIME ")); },
         R"({"purchaseId":"BUY_EXTENDER_TIME"})", R"({payload="{"purchaseId":"BUY_EXTENDER_TIME"}"})", true},
        {"claim clamps day and multiplier up", "ClaimDailyReward",
         [] { return Answered(CloudCodeApi::ClaimDailyRewardAsync(-3, 7)); },
         R"({"requestedDayIndex":0,"multiplier":2})", R"({payload="{"requestedDayIndex":0,"multiplier":2}"})", true},
        {"claim multiplier 1",
         "ClaimDailyReward",
         [] { return Answered(CloudCodeApi::ClaimDailyRewardAsync(2, 1)); },
         R"({"requestedDayIndex":2,"multiplier":1})",
         {},
         true},
        {"claim multiplier 0",
         "ClaimDailyReward",
         [] { return Answered(CloudCodeApi::ClaimDailyRewardAsync(0, 0)); },
         R"({"requestedDayIndex":0,"multiplier":1})",
         {},
         true},
        {"claim multiplier -5",
         "ClaimDailyReward",
         [] { return Answered(CloudCodeApi::ClaimDailyRewardAsync(0, -5)); },
         R"({"requestedDayIndex":0,"multiplier":1})",
         {},
         true},
        {"popup seen is an empty record", "MarkDailyPopupSeen",
         [] { return Answered(CloudCodeApi::MarkDailyPopupSeenAsync()); }, "{}", R"({payload="{}"})", true},
        {"debug day is an empty record", "DebugAdvanceDailyDay",
         [] { return Answered(CloudCodeApi::DebugAdvanceDailyDayAsync()); }, "{}", R"({payload="{}"})", true},
        {"progress reset has no payload at all", "ResetProgress",
         [] { return Answered(CloudCodeApi::ResetProgressAsync()); }, "", "{}", true},
        {"in-app purchase: the receipt only as its length", "PurchaseIap",
         [] {
             // The purchase id is trimmed and the cost of -40 is raised to 0. The receipt is
             // written as a byte count in the payload line and as "<N chars>" in the request line.
             return Answered(
                 CloudCodeApi::PurchaseIapAsync(" 001_bookmarks_pack_small ", "T-77", kLongReceipt, -40, "EUR"));
         },
         "purchaseId=001_bookmarks_pack_small transactionId=T-77 localCost=0 localCurrency=EUR receiptBytes=" +
             std::to_string(kLongReceipt.size()),
         R"({payload="{"purchaseId":"001_bookmarks_pack_small","transactionId":"T-77","receipt":"<)" +
             std::to_string(kLongReceipt.size()) + R"( chars>","localCost":0,"localCurrency":"EUR"}"})",
         true},
    };
}

// Gives each row a fresh world, then checks the call count and the payload, request and response
// lines of that one call.
TEST(CloudCodeApi, SendsEveryFunctionItsGoldenPayloadAndLogsTheRequest)
{
    for (const GoldenCase& c : GoldenCases())
    {
        SCOPED_TRACE(c.name);
        // A development server, so that the developer functions answer too.
        StateTestWorld world(DevelopmentServer());
        // Opened after the world is built, so lines logged during set-up are not captured, and
        // once per row, so the line counts below start at zero.
        Log::ScopedCapture log;
        // Calls() is a static counter that does not belong to this world object, hence the
        // comparison with an earlier value instead of with 1.
        const int before = StateTestWorld::Calls(c.function);
        EXPECT_EQ(world.Run(c.start()), c.answers);
        EXPECT_EQ(StateTestWorld::Calls(c.function), before + 1);

        const auto payloads = PayloadsOf(log, c.function);
        // An empty expected text demands that no payload line exists at all; it does not stand for
        // a line with empty text.
        if (c.payload.empty())
        {
            EXPECT_TRUE(payloads.empty());
        }
        else
        {
            // Has to be an ASSERT, because the next line indexes the vector.
            ASSERT_EQ(payloads.size(), 1u);
            EXPECT_EQ(payloads[0], c.payload);
        }
        const auto requests = LinesStartingWith(log, std::string("[CLOUD_CODE] Request ") + c.function);
        ASSERT_EQ(requests.size(), 1u);
        // Ends with a space, so that cutting off the head leaves exactly the argument text for the
        // comparison below.
        const std::string head = std::string("[CLOUD_CODE] Request ") + c.function + " playerId=" + world.player + " ";
        ASSERT_EQ(requests[0].rfind(head, 0), 0u) << requests[0];
        // Without an explicit text, the request must repeat the captured payload line. That needs
        // a payload to exist, so a row without one, such as the progress reset, has to state its
        // arguments.
        if (!c.arguments.empty())
            EXPECT_EQ(requests[0].substr(head.size()), c.arguments);
        else
            EXPECT_EQ(requests[0].substr(head.size()), "{payload=\"" + payloads.at(0) + "\"}");
        EXPECT_EQ(LinesStartingWith(log, std::string("[CLOUD_CODE] Response ") + c.function).size(), 1u);
    }
}

// Makes a purchase that succeeds, then searches the whole captured log, not just the purchase
// lines, for parts of the receipt.
TEST(CloudCodeApi, NoReceiptTextReachesAnyLogLine)
{
    StateTestWorld world;
    Log::ScopedCapture log;
    ASSERT_TRUE(world.Run(CloudCodeApi::PurchaseIapAsync(
        "001_bookmarks_pack_small", "T-9", ServerHostWorld::Receipt("001_bookmarks_pack_small", "T-9"), 499, "EUR")));
    // Built again from the same arguments as the receipt sent above; the search is meaningful
    // because both calls give the same text.
    const std::string receipt = ServerHostWorld::Receipt("001_bookmarks_pack_small", "T-9");
    const std::string signature = Engine::IO::JsonValue::Parse(receipt).Get("Signature").AsString();
    // Searching for an empty string matches at position 0 of any text, so an empty signature would
    // make every entry below look like a leak.
    ASSERT_FALSE(signature.empty());
    for (const auto& entry : log.Entries())
    {
        EXPECT_EQ(entry.text.find(signature), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find("QuillmereStore"), std::string::npos) << entry.text;
    }
    // The purchase went through: the receipt itself was sent whole.
    EXPECT_EQ(world.Coins(), 400);
}

// A call that should be stopped before it reaches the cloud; the function name selects the call
// counter to watch.
struct GuardCase
{
    const char* name;
    const char* function;
    Operation start;
};

// Each row blanks one required text and keeps the others filled, so one guard at a time is
// responsible for the refusal. Empty text, spaces and a space with a tab all count as blank.
std::vector<GuardCase> BlankTextCases()
{
    return {
        {"match id of spaces", "ApplyMatchDeltas",
         [] { return Answered(CloudCodeApi::ApplyMatchDeltasAsync("   ", 10, {}, {})); }},
        {"empty match id", "ApplyMatchDeltas",
         [] { return Answered(CloudCodeApi::ApplyMatchDeltasAsync("", 0, {}, {})); }},
        {"blank purchase id", "PurchaseVirtual", [] { return Answered(CloudCodeApi::PurchaseVirtualAsync(" \t")); }},
        {"blank iap purchase id", "PurchaseIap",
         [] { return Answered(CloudCodeApi::PurchaseIapAsync("", "T", "receipt", 1, "EUR")); }},
        {"blank receipt", "PurchaseIap",
         [] { return Answered(CloudCodeApi::PurchaseIapAsync("001_bookmarks_pack_small", "T", "  ", 1, "EUR")); }},
    };
}

// The arguments here are filled in, so with the player signed out the missing sign-in is what
// stops these calls.
std::vector<GuardCase> EveryOperation()
{
    return {
        {"state", "GetPlayerState", [] { return Answered(CloudCodeApi::GetPlayerStateAsync({1}, true)); }},
        {"match", "ApplyMatchDeltas", [] { return Answered(CloudCodeApi::ApplyMatchDeltasAsync("m", 1, {}, {})); }},
        {"virtual", "PurchaseVirtual", [] { return Answered(CloudCodeApi::PurchaseVirtualAsync("BUY_TIME_PAUSE")); }},
        {"iap", "PurchaseIap", [] { return Answered(CloudCodeApi::PurchaseIapAsync("p", "t", "r", 1, "EUR")); }},
        {"reset", "ResetProgress", [] { return Answered(CloudCodeApi::ResetProgressAsync()); }},
        {"claim", "ClaimDailyReward", [] { return Answered(CloudCodeApi::ClaimDailyRewardAsync(0, 1)); }},
        {"seen", "MarkDailyPopupSeen", [] { return Answered(CloudCodeApi::MarkDailyPopupSeenAsync()); }},
        {"debug day", "DebugAdvanceDailyDay", [] { return Answered(CloudCodeApi::DebugAdvanceDailyDayAsync()); }},
    };
}

TEST(CloudCodeApi, GuardsAnswerNoneAtOnceWithoutACallOrALogLine)
{
    // One world serves all the rows, since a guarded call leaves nothing behind for the next one
    // to notice.
    StateTestWorld world;
    for (const GuardCase& c : BlankTextCases())
    {
        SCOPED_TRACE(c.name);
        Log::ScopedCapture log;
        const int before = StateTestWorld::Calls(c.function);
        // Started directly instead of through Run(), so that completion can be checked before the
        // world takes a single step.
        const Engine::World::Task<bool> task = c.start();
        ASSERT_TRUE(task.IsCompleted()) << "a guard answers at once";
        EXPECT_FALSE(task.Result());
        // Gives a request that was wrongly queued a few steps to show up in the counter or the
        // log.
        world.Step(3);
        EXPECT_EQ(StateTestWorld::Calls(c.function), before);
        EXPECT_FALSE(log.Contains("[CLOUD_CODE]"));
    }

    // Has to follow the blank-text rows: those need a signed-in player, or the sign-in guard would
    // hide the one they test.
    Engine::Cloud::Auth::SignOut();
    ASSERT_FALSE(CloudCodeApi::IsSignedIn());
    for (const GuardCase& c : EveryOperation())
    {
        SCOPED_TRACE(std::string("signed out: ") + c.name);
        Log::ScopedCapture log;
        const int before = StateTestWorld::Calls(c.function);
        const Engine::World::Task<bool> task = c.start();
        ASSERT_TRUE(task.IsCompleted());
        EXPECT_FALSE(task.Result());
        world.Step(3);
        EXPECT_EQ(StateTestWorld::Calls(c.function), before);
        EXPECT_FALSE(log.Contains("[CLOUD_CODE]"));
    }
}

// One way for GetPlayerState to fail, with the start of the warning it must cause.
struct ErrorCase
{
    const char* name;
    // Runs before the log capture opens, so calls made here, such as the 30 that use up the burst,
    // add no captured lines.
    std::function<void(StateTestWorld&)> arrange;
    // What follows "[CLOUD_CODE] GetPlayerState playerId=<id>".
    std::string warning;
    // Seconds to let pass after the call starts (for the time-out).
    double wait = 0;
};

// Whatever the cause, the caller gets an empty answer and the log gets two warnings in a fixed
// order: the cause first, then the null response.
TEST(CloudCodeApi, EveryFailureGivesItsWarningThenANullResponseLine)
{
    const std::vector<ErrorCase> cases = {
        {"rate limited by the stand-in",
         [](StateTestWorld&)
         { CloudFaults::Inject(CloudOperation::Function("GetPlayerState"), Fault::RateLimited(), 1); },
         " rate limited: Too many requests."},
        {"rate limited by the server's own limit",
         [](StateTestWorld& world)
         {
             // The server lets a burst of 30 calls through and then refuses until its bucket refills.
             for (int i = 0; i < 30; ++i)
                 world.Call("MarkDailyPopupSeen");
         },
         " rate limited: Too many requests."},
        {"forbidden (403)",
         [](StateTestWorld&)
         {
             // The given message must reappear after "failed:". The 500 row gives none and expects
             // the default text of the injected fault.
             CloudFaults::Inject(CloudOperation::Function("GetPlayerState"),
                                 Fault::FunctionFailed(403, "Forbidden for this player."), 1);
         },
         " failed: Forbidden for this player."},
        {"server failure (500)",
         [](StateTestWorld&)
         { CloudFaults::Inject(CloudOperation::Function("GetPlayerState"), Fault::FunctionFailed(500), 1); },
         " failed: Injected function failure."},
        {"offline", [](StateTestWorld&) { CloudFaults::SetOffline(true); }, " error: "},
        {"carried out, then time-out",
         [](StateTestWorld&)
         {
             // The limit of 5 seconds belongs with the wait of 6 in this row: the wait must be the
             // longer one for the time-out to strike.
             CloudFaults::SetRequestTimeoutSeconds(5);
             CloudFaults::Inject(CloudOperation::Function("GetPlayerState"), Fault::CarriedOutThenTimeout(), 1);
         },
         " error: The cloud did not answer in time", 6},
    };
    for (const ErrorCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The loop does not undo a row's faults, so the rows rely on a new world starting without
        // them.
        StateTestWorld world;
        c.arrange(world);
        Log::ScopedCapture log;
        const auto task = CloudCodeApi::GetPlayerStateAsync({1}, true);
        if (c.wait > 0)
        {
            // The call must still be open after two steps, which shows that the time-out ends it
            // and not an immediate error.
            world.Step(2);
            EXPECT_FALSE(task.IsCompleted());
            world.Advance(c.wait);
        }
        const std::optional<GetPlayerStateResponse> answer = world.Run(task);
        EXPECT_FALSE(answer.has_value());

        const std::string who = "GetPlayerState playerId=" + world.player;
        const auto entries = log.Entries();
        std::vector<std::string> warnings;
        // Picks out the API's own warnings by type and prefix, so that warnings from elsewhere do
        // not disturb the count.
        for (const auto& entry : entries)
            if (entry.type == LogType::Warning && entry.text.rfind("[CLOUD_CODE]", 0) == 0)
                warnings.push_back(entry.text);
        ASSERT_EQ(warnings.size(), 2u);
        // A prefix comparison, because the offline row fixes only " error: " and leaves the rest
        // of the message open.
        EXPECT_EQ(warnings[0].rfind("[CLOUD_CODE] " + who + c.warning, 0), 0u) << warnings[0];
        EXPECT_EQ(warnings[1], "[CLOUD_CODE] Response " + who + " null");
        EXPECT_EQ(log.Count(LogType::Log) >= 2, true) << "payload and request lines";
    }
}

// Uses the default server, which refuses the debug function by itself with no fault injected. The
// golden table needs DevelopmentServer() for that same function.
TEST(CloudCodeApi, TheForbiddenAnswerOfTheRealServerIsAFailure)
{
    StateTestWorld world;
    Log::ScopedCapture log;
    EXPECT_FALSE(world.Run(Answered(CloudCodeApi::DebugAdvanceDailyDayAsync())));
    EXPECT_TRUE(log.Contains(LogType::Warning, "[CLOUD_CODE] DebugAdvanceDailyDay playerId=" + world.player +
                                                   " failed: This function is available to testers only."));
}

TEST(CloudCodeApi, ResponseLinesWriteTheAnswerRecords)
{
    StateTestWorld world;
    Log::ScopedCapture log;
    const auto state = world.Run(CloudCodeApi::GetPlayerStateAsync({1, 2}, true));
    ASSERT_TRUE(state);
    // The members are optional and are dereferenced below, so their absence has to end the test
    // here.
    ASSERT_TRUE(state->wallet && state->progressSummary && state->daily);
    EXPECT_EQ(*state->wallet, (CloudWallet{100, 1, 1, 1}));
    const auto lines = LinesStartingWith(log, "[CLOUD_CODE] Response GetPlayerState");
    ASSERT_EQ(lines.size(), 1u);
    // The daily part is taken from Describe() because it depends on the server's state; its format
    // is pinned below with a fixed record.
    EXPECT_EQ(lines[0], "[CLOUD_CODE] Response GetPlayerState playerId=" + world.player +
                            " {wallet={coins=100, timeExtend=1, timeStop=1, autoShelf=1}, summary={totalStars=0, "
                            "lastSelectedLevelId=1, lastCompletedLevelId=0, version=0}, levels={1=0, 2=0}, "
                            "levelBestCoins={1=0, 2=0}, daily=" +
                            CloudCodeApi::Describe(state->daily) + "}");

    // Members left unset show their defaults in the text: '' for dates, 0 for numbers. Booleans
    // are written as True and False.
    CloudDailyState daily;
    daily.cycleStartDateUtc = "2024-03-10";
    daily.lastClaimDayIndex = -1;
    daily.claimMask = 5;
    daily.canClaimToday = true;
    daily.cycleLength = 8;
    EXPECT_EQ(CloudCodeApi::Describe(std::optional(daily)),
              "{cycleStartDateUtc='2024-03-10', lastClaimDateUtc='', lastClaimDayIndex=-1, claimMask=5, "
              "missedMask=0, lastPopupSeenDateUtc='', claimableDayIndex=0, canClaimToday=True, visibleClaimMask=0, "
              "visibleMissedMask=0, cycleLength=8}");

    const auto claim = world.Run(CloudCodeApi::ClaimDailyRewardAsync(0, 1));
    ASSERT_TRUE(claim);
    EXPECT_TRUE(claim->success);
    ASSERT_TRUE(claim->reward);
    // Day 0 with multiplier 1 pays 25 coins, so the wallet in the response line reads 100 + 25 =
    // 125.
    EXPECT_EQ(claim->reward->coinsDelta, 25);
    const auto claimLines = LinesStartingWith(log, "[CLOUD_CODE] Response ClaimDailyReward");
    ASSERT_EQ(claimLines.size(), 1u);
    // The line is checked in two pieces, before and after the daily record, whose contents are not
    // compared here.
    EXPECT_NE(claimLines[0].find(" {success=True, reason='" + claim->reason +
                                 "', wallet={coins=125, timeExtend=1, "
                                 "timeStop=1, autoShelf=1}, daily={"),
              std::string::npos)
        << claimLines[0];
    EXPECT_NE(claimLines[0].find(", reward={dayIndex=0, multiplier=1, coinsDelta=25, timeExtendDelta=0, "
                                 "timeStopDelta=0, autoShelfDelta=0}}"),
              std::string::npos)
        << claimLines[0];

    // Three kinds of nothing stay distinct in the log: a record without its wallet is
    // {wallet=null}, a missing record is null, and an empty map is {}.
    EXPECT_EQ(CloudCodeApi::Describe(std::optional<PurchaseVirtualResponse>(PurchaseVirtualResponse{})),
              "{wallet=null}");
    EXPECT_EQ(CloudCodeApi::Describe(std::optional<MarkDailyPopupSeenResponse>()), "null");
    EXPECT_EQ(CloudCodeApi::Describe(CloudLevelMap{}), "{}");
}

TEST(CloudCodeApi, AnswerMembersTheServerLeavesOutStayAbsent)
{
    StateTestWorld world(DevelopmentServer());
    ASSERT_TRUE(world.Run(CloudCodeApi::PurchaseVirtualAsync("BUY_AUTO_SHELF")));
    // 100 - 80 leaves too little for a second one: the server refuses with an empty answer.
    const auto refused = world.Run(CloudCodeApi::PurchaseVirtualAsync("BUY_AUTO_SHELF"));
    // The refusal still yields a record, just without a wallet, so callers can tell it from a
    // failed call, which yields no record.
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->wallet);

    const auto reset = world.Run(CloudCodeApi::ResetProgressAsync());
    ASSERT_TRUE(reset);
    EXPECT_TRUE(reset->wallet);

    // Parsing tolerates bad members one by one. The missing timeStop reads 0, the number given as
    // progressSummary and the null daily become absent, and "4" is dropped because its value is
    // text. The key "x" stays, since keys are not required to be numeric.
    const auto parsed = ApplyMatchDeltasResponse::FromCloudAnswer(Engine::IO::JsonValue::Parse(
        R"({"wallet":{"coins":7},"levels":{"3":2,"x":1,"4":"two"},"daily":null,"progressSummary":5})"));
    ASSERT_TRUE(parsed.wallet);
    EXPECT_EQ(parsed.wallet->coins, 7);
    EXPECT_EQ(parsed.wallet->timeStop, 0);
    EXPECT_FALSE(parsed.progressSummary);
    EXPECT_FALSE(parsed.daily);
    EXPECT_EQ(parsed.levels, (CloudLevelMap{{"3", 2}, {"x", 1}}));
    EXPECT_TRUE(parsed.levelBestCoins.empty());
}

} // namespace
} // namespace QLX::Playground::Testing
