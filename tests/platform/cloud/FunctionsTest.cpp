/*
 * Exercises server function calls from the request to the answer, the error or the time-out.
 * Handlers are registered on CloudProject and run in-process when frames are stepped, while
 * CloudFaults decides whether a call is delayed, refused or left unanswered. Step runs frames with
 * the clock standing still and Advance moves the clock and then runs one frame, so the tests can
 * tell waiting for a frame from waiting for time. Faults and handlers are set after StartSignedIn,
 * so sign-in itself isn't affected by them.
 */
#include "CloudTestWorld.h"

#include "platform/cloud/Functions.h"

#include <vector>

namespace Engine::Cloud::Testing
{
namespace
{

// The payload is stored as a string, so a handler sees JSON text under "payload" and not a nested
// object.
IO::JsonValue Args(const std::string& payload)
{
    IO::JsonValue args = IO::JsonValue::MakeObject();
    args.Set("payload", payload);
    return args;
}

// A function that echoes its caller and arguments.
void RegisterEcho()
{
    CloudProject::RegisterFunction("Echo",
                                   [](const FunctionRequest& request)
                                   {
                                       IO::JsonValue answer = IO::JsonValue::MakeObject();
                                       answer.Set("playerId", request.playerId);
                                       answer.Set("environment", request.environment);
                                       answer.Set("arguments", request.arguments);
                                       return answer;
                                   });
}

TEST(Functions, CallsReachTheHandlerAsTheSignedInPlayer)
{
    CloudTestWorld world;
    const std::string player = world.StartSignedIn();
    RegisterEcho();
    const auto task = Functions::CallFunctionAsync("Echo", Args("{\"x\":1}"));
    // The handler's answer is never available in the calling frame; Await steps until it is.
    EXPECT_FALSE(task.IsCompleted());
    const IO::JsonValue answer = world.Await(task);
    EXPECT_EQ(answer.Get("playerId").AsString(), player);
    EXPECT_EQ(answer.Get("environment").AsString(), "production");
    EXPECT_EQ(answer.Get("arguments").Get("payload").AsString(), "{\"x\":1}");
    // A null JSON value is accepted as "no arguments" and has size 0 when the handler's echo comes
    // back.
    EXPECT_EQ(world.Await(Functions::CallFunctionAsync("Echo", IO::JsonValue())).Get("arguments").Size(), 0u);
}

// A caller's own answer type: its static FromCloudAnswer builds it from the JSON answer, which
// lets it be the template argument of CallFunctionAsync.
struct Compact
{
    std::string text;
    static Compact FromCloudAnswer(const IO::JsonValue& answer) { return {answer.ToString()}; }
};

TEST(Functions, AnswersAreConvertedToTheCallersType)
{
    CloudTestWorld world;
    world.StartSignedIn();
    CloudProject::RegisterFunction("One", [](const FunctionRequest&) { return IO::JsonValue::Parse("{\"a\":1}"); });
    // Asking for std::string gives the answer's JSON text, the same text that Compact builds
    // through ToString.
    EXPECT_EQ(world.Await(Functions::CallFunctionAsync<std::string>("One", IO::JsonValue())), "{\"a\":1}");
    EXPECT_EQ(world.Await(Functions::CallFunctionAsync<Compact>("One", IO::JsonValue())).text, "{\"a\":1}");
}

TEST(Functions, ArgumentsMustBeAnObject)
{
    CloudTestWorld world;
    world.StartSignedIn();
    // The argument check throws from the call itself, before there is a task, and needs no
    // function registered as "Echo".
    EXPECT_THROW(Functions::CallAsync("Echo", IO::JsonValue("text")), Core::ArgumentError);
}

// The three ways a failed call can show itself to the caller; the switch in the test below checks
// each one differently.
enum class Kind
{
    RateLimited,
    FunctionError,
    RequestFailed
};

// One row of the fault table. arrange runs after sign-in and RegisterEcho, so it can replace or
// remove the handler or sign the player out.
struct FaultCase
{
    const char* name;
    std::function<void()> arrange;
    Kind kind;
    // The function's status for FunctionError and the request's error code for RequestFailed;
    // RateLimited rows hold 0, which is not read.
    int codeOrStatus;
};

TEST(Functions, EachFaultEndsTheCallWithTheErrorKindTheGameExpects)
{
    // Faults come from two sides: injected ones, by exact operation or by the pattern
    // "Function.*", and ones raised by the handler or by the state of the project or player. Both
    // must end in the same error kinds.
    const std::vector<FaultCase> cases = {
        {"offline", [] { CloudFaults::SetOffline(true); }, Kind::RequestFailed, CommonErrorCodes::TransportError},
        {"rate limited", [] { CloudFaults::Inject(CloudOperation::Function("Echo"), Fault::RateLimited()); },
         Kind::RateLimited, 0},
        {"function failure", [] { CloudFaults::Inject(CloudOperation::Function("Echo"), Fault::FunctionFailed(422)); },
         Kind::FunctionError, 422},
        {"every function failing", [] { CloudFaults::Inject("Function.*", Fault::FunctionFailed(503)); },
         Kind::FunctionError, 503},
        {"other failure",
         [] { CloudFaults::Inject(CloudOperation::Function("Echo"), Fault::Request(CommonErrorCodes::Timeout)); },
         Kind::RequestFailed, CommonErrorCodes::Timeout},
        {"unknown function", [] { CloudProject::UnregisterFunction("Echo"); }, Kind::FunctionError, 404},
        {"handler refuses",
         []
         {
             // Registering a name again replaces the echo handler, and a FunctionError thrown by
             // the handler reaches the caller with its status.
             CloudProject::RegisterFunction(
                 "Echo", [](const FunctionRequest&) -> IO::JsonValue { throw FunctionError("refused", 403); });
         },
         Kind::FunctionError, 403},
        {"handler rate limits",
         []
         {
             CloudProject::RegisterFunction(
                 "Echo", [](const FunctionRequest&) -> IO::JsonValue { throw FunctionRateLimitedError(); });
         },
         Kind::RateLimited, 0},
        {"handler crashes",
         []
         {
             // An exception that isn't one of the cloud's function errors is turned into a
             // FunctionError with status 500.
             CloudProject::RegisterFunction(
                 "Echo", [](const FunctionRequest&) -> IO::JsonValue { throw std::runtime_error("boom"); });
         },
         Kind::FunctionError, 500},
        {"not signed in", [] { Auth::SignOut(); }, Kind::RequestFailed, CommonErrorCodes::InvalidToken},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new world for each row: its reset keeps an injected fault, a signed-out player or a
        // replaced handler from reaching the next row.
        CloudTestWorld world;
        world.StartSignedIn();
        RegisterEcho();
        // Must come after RegisterEcho, which would otherwise put back the handler that some rows
        // remove or replace.
        c.arrange();
        const auto error = world.ErrorOf(Functions::CallAsync("Echo", Args("{}")));
        // Stops here on a null error, because std::rethrow_exception below must not be given one.
        ASSERT_NE(error, nullptr);
        switch (c.kind)
        {
        case Kind::RateLimited:
            EXPECT_TRUE(Is<FunctionRateLimitedError>(error));
            break;
        case Kind::FunctionError:
            EXPECT_TRUE(Is<FunctionError>(error));
            // Rethrown only to read the status. Any other type is swallowed, since the check above
            // has already reported it.
            try
            {
                std::rethrow_exception(error);
            }
            catch (const FunctionError& e)
            {
                EXPECT_EQ(e.Status(), c.codeOrStatus);
            }
            catch (...)
            {
            }
            break;
        case Kind::RequestFailed:
            // Rules out the two function kinds first, so that the code comparison alone can't pass
            // for an error of the wrong kind.
            EXPECT_FALSE(Is<FunctionError>(error));
            EXPECT_FALSE(Is<FunctionRateLimitedError>(error));
            EXPECT_EQ(RequestCode(error), c.codeOrStatus);
            break;
        }
    }
}

TEST(Functions, AnInjectedFaultCountsDown)
{
    CloudTestWorld world;
    world.StartSignedIn();
    RegisterEcho();
    CloudFaults::Inject(CloudOperation::Function("Echo"), Fault::RateLimited(), 1);
    EXPECT_TRUE(Is<FunctionRateLimitedError>(world.ErrorOf(Functions::CallAsync("Echo", Args("{}")))));
    EXPECT_EQ(world.ErrorOf(Functions::CallAsync("Echo", Args("{}"))), nullptr);
    // The call that met the fault is counted as well as the one that succeeded.
    EXPECT_EQ(CloudFaults::CallCount(CloudOperation::Function("Echo")), 2);
}

TEST(Functions, WithoutATimeOutANeverAnsweringCloudLeavesTheCallPending)
{
    CloudTestWorld world;
    world.StartSignedIn();
    int calls = 0;
    CloudProject::RegisterFunction("Count",
                                   [&calls](const FunctionRequest&)
                                   {
                                       ++calls;
                                       return IO::JsonValue::MakeObject();
                                   });
    // Zero switches the time-out off, so even an hour on the clock doesn't end the call.
    CloudFaults::SetRequestTimeoutSeconds(0);
    CloudFaults::SetNeverAnswer(true);
    const auto task = Functions::CallAsync("Count", IO::JsonValue());
    // Frames alone and then time alone are tried, since either could otherwise complete a task.
    world.Step(50);
    world.Advance(3600);
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_EQ(calls, 0);
    CloudFaults::SetNeverAnswer(false);
    world.Await(Functions::CallAsync("Count", IO::JsonValue()));
    EXPECT_EQ(calls, 1);
    // Answering again helps new calls only; the call made while the cloud was silent stays
    // pending.
    EXPECT_FALSE(task.IsCompleted());
}

TEST(Functions, AnUnansweredCallFailsWithTheRequestTimeOut)
{
    struct Case
    {
        const char* name;
        bool lostAnswer;
        // How often the handler has run by the time the call fails: 0 when the request is lost, 1
        // when the work is done and only the answer is lost. The caller sees the same Timeout in
        // both.
        int expectedRuns;
    };
    const Case cases[] = {{"request lost", false, 0}, {"carried out, then time-out", true, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CloudTestWorld world;
        world.StartSignedIn();
        int calls = 0;
        CloudProject::RegisterFunction("Count",
                                       [&calls](const FunctionRequest&)
                                       {
                                           ++calls;
                                           return IO::JsonValue::MakeObject();
                                       });
        if (c.lostAnswer)
            CloudFaults::Inject(CloudOperation::Function("Count"), Fault::CarriedOutThenTimeout(), 1);
        else
            CloudFaults::Inject(CloudOperation::Function("Count"), Fault::NeverAnswers(), 1);
        const auto task = Functions::CallAsync("Count", IO::JsonValue());
        // Frames without clock movement let a carried-out request run its handler before the
        // time-out is near.
        world.Step(20);
        // Stops one second short of the limit, and the next Advance of 2 ends one second past it,
        // so the failure is pinned to that window.
        world.Advance(CloudFaults::DefaultRequestTimeoutSeconds - 1);
        EXPECT_FALSE(task.IsCompleted());
        EXPECT_EQ(calls, c.expectedRuns);
        world.Advance(2);
        ASSERT_TRUE(task.IsCompleted());
        // The task has already ended, so ErrorOf steps no further frames.
        const auto error = world.ErrorOf(task);
        ASSERT_TRUE(Is<RequestFailedError>(error));
        try
        {
            std::rethrow_exception(error);
        }
        catch (const RequestFailedError& failure)
        {
            EXPECT_EQ(failure.ErrorCode(), CommonErrorCodes::Timeout);
        }
        // The next call is answered as usual: one lost answer blocks nothing after it.
        EXPECT_EQ(world.ErrorOf(Functions::CallAsync("Count", IO::JsonValue())), nullptr);
        EXPECT_EQ(calls, c.expectedRuns + 1);
    }
}

TEST(Functions, AnAnsweredCallIsNotFailedLaterByItsTimeOut)
{
    CloudTestWorld world;
    world.StartSignedIn();
    RegisterEcho();
    const auto task = Functions::CallAsync("Echo", Args("{}"));
    EXPECT_EQ(world.ErrorOf(task), nullptr);
    // Twice the time-out passes after the answer, so a timer left running for this call would have
    // fired by now.
    world.Advance(CloudFaults::DefaultRequestTimeoutSeconds * 2);
    EXPECT_FALSE(task.IsFaulted());
}

TEST(Functions, LatencyDelaysTheAnswer)
{
    CloudTestWorld world;
    world.StartSignedIn();
    RegisterEcho();
    CloudFaults::SetLatencySeconds(2.0);
    const auto task = Functions::CallAsync("Echo", IO::JsonValue());
    // The clock stands still during these frames, so the 2 seconds of latency start to pass only
    // with Advance: 1.0 is too early, 1.0 + 1.5 = 2.5 is enough.
    world.Step(5);
    world.Advance(1.0);
    EXPECT_FALSE(task.IsCompleted());
    world.Advance(1.5);
    world.Step();
    EXPECT_TRUE(task.IsCompletedSuccessfully());

    // A latency for one function only.
    CloudFaults::SetLatencySeconds(0);
    // With the general latency back at 0, the delay comes from this setting alone: 5 seconds is
    // short of 10, and 5 + 6 = 11 is past it.
    CloudFaults::SetLatencySeconds(CloudOperation::Function("Echo"), 10.0);
    const auto slow = Functions::CallAsync("Echo", IO::JsonValue());
    world.Advance(5);
    EXPECT_FALSE(slow.IsCompleted());
    world.Advance(6);
    world.Step();
    EXPECT_TRUE(slow.IsCompleted());
}

TEST(Functions, ResetDropsAnswersStillOnTheirWay)
{
    CloudTestWorld world;
    world.StartSignedIn();
    int calls = 0;
    CloudProject::RegisterFunction("Count",
                                   [&calls](const FunctionRequest&)
                                   {
                                       ++calls;
                                       return IO::JsonValue::MakeObject();
                                   });
    const auto task = Functions::CallAsync("Count", IO::JsonValue());
    // Resets before any frame has run, while the request is still queued; the frames after it must
    // not run the handler.
    Cloud::ResetForTests();
    world.Step(3);
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace Engine::Cloud::Testing
