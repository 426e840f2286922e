/*
 * Checks the coroutine Task type, its completion sources and the WhenAny and WhenAll combinators.
 * A coroutine runs at once up to its first unfinished await; finishing the awaited task only
 * queues the continuation, and MainThread::Drain runs it. The tests therefore complete a source,
 * look at the state, drain, and look again. Nothing here steps the engine: the queue is driven by
 * hand, and the fixture resets it after each test.
 */
#include "platform/engine/Task.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/TaskCompletionSource.h"
#include "platform/engine/Tasks.h"
#include "platform/engine/detail/RealTimeTimers.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace Engine;
using namespace Engine::World;

namespace
{

class TaskTest : public testing::Test
{
  protected:
    // The main-thread queue and the timers are shared by the whole process, so continuations left
    // over from one test would otherwise run in the next.
    void TearDown() override
    {
        MainThread::ResetForTests();
        World::detail::RealTimeTimers::ResetForTests();
    }
};

// The two trace entries show how far the coroutine has come: "before" is written during the call,
// "after" only once source has a value. If source fails, the error leaves through the co_await and
// nothing more is traced.
Task<int> AwaitAndAdd(Task<int> source, int add, std::vector<std::string>* trace)
{
    trace->push_back("before");
    int value = co_await source;
    trace->push_back("after " + std::to_string(value));
    co_return value + add;
}

Task<> Throws(std::exception_ptr error)
{
    std::rethrow_exception(error);
    // Never reached, but it makes this function a coroutine. Without it the error would be thrown
    // at the caller instead of being stored in the returned task.
    co_return;
}

// Records whether the frame holding it was destroyed.
struct FrameProbe
{
    // Points to a flag in the test, which must outlive the coroutine frame that holds the probe.
    bool* destroyed;
    ~FrameProbe() { *destroyed = true; }
};

Task<> AwaitForever(Task<> never, bool* destroyed, bool* resumed)
{
    // Declared before the await, so it is alive while the coroutine is suspended and its
    // destructor runs when the frame is destroyed. The two flags keep apart a frame that went on
    // from one that was thrown away.
    FrameProbe probe{destroyed};
    co_await never;
    *resumed = true;
}

} // namespace

TEST_F(TaskTest, RunsSynchronouslyToFirstSuspensionAndResumesOnlyThroughTheQueue)
{
    TaskCompletionSource<int> tcs;
    std::vector<std::string> trace;
    Task<int> sum = AwaitAndAdd(tcs.Task(), 1, &trace);
    EXPECT_EQ(trace, std::vector<std::string>{"before"});
    EXPECT_EQ(sum.Status(), TaskStatus::Running);

    tcs.SetResult(41);
    // Never inside SetResult: the awaiting frame waits for the main-thread drain.
    EXPECT_EQ(trace.size(), 1u);
    EXPECT_FALSE(sum.IsCompleted());

    // Runs the queued continuation: 41 is traced, and the task ends with 41 + 1.
    MainThread::Drain();
    EXPECT_EQ(trace.back(), "after 41");
    ASSERT_TRUE(sum.IsCompletedSuccessfully());
    EXPECT_EQ(sum.Result(), 42);
}

TEST_F(TaskTest, AwaitingAFinishedTaskGoesOnAtOnce)
{
    std::vector<std::string> trace;
    Task<int> sum = AwaitAndAdd(Task<int>::FromResult(2), 3, &trace);
    EXPECT_EQ(trace, (std::vector<std::string>{"before", "after 2"}));
    EXPECT_EQ(sum.Result(), 5);
    // A finished task isn't routed through the queue, so the result 2 + 3 is there without a
    // drain.
    EXPECT_EQ(MainThread::PendingCount(), 0u);
}

TEST_F(TaskTest, SeveralAwaitersResumeInAwaitOrder)
{
    TaskCompletionSource<int> tcs;
    std::vector<std::string> first, second;
    Task<int> a = AwaitAndAdd(tcs.Task(), 10, &first);
    Task<int> b = AwaitAndAdd(tcs.Task(), 20, &second);
    std::vector<int> order;
    // The callbacks note the order in which the two tasks finish; the results alone wouldn't show
    // it.
    a.StateBase()->OnCompleted([&] { order.push_back(1); });
    b.StateBase()->OnCompleted([&] { order.push_back(2); });
    tcs.SetResult(1);
    MainThread::Drain();
    EXPECT_EQ(a.Result(), 11);
    EXPECT_EQ(b.Result(), 21);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(TaskTest, EscapingErrorsDecideTheFinalState)
{
    struct Case
    {
        const char* name;
        std::exception_ptr error;
        TaskStatus status;
    };
    // The type of the error decides the state: the two cancellation errors give Canceled,
    // everything else Faulted, standard exceptions included.
    const Case kCases[] = {
        {"invalid operation", std::make_exception_ptr(Core::InvalidOperationError("boom")), TaskStatus::Faulted},
        {"argument", std::make_exception_ptr(Core::ArgumentNullError("config")), TaskStatus::Faulted},
        {"standard", std::make_exception_ptr(std::runtime_error("std")), TaskStatus::Faulted},
        {"cancelled", std::make_exception_ptr(Core::OperationCanceledError()), TaskStatus::Canceled},
        {"task cancelled", std::make_exception_ptr(Core::TaskCanceledError()), TaskStatus::Canceled},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Task<> t = Throws(c.error);
        EXPECT_EQ(t.Status(), c.status);
        // Only a fault has an aggregate; for a cancelled task Exception() is null.
        EXPECT_EQ(t.Exception() != nullptr, c.status == TaskStatus::Faulted);
    }
}

TEST_F(TaskTest, FaultsRethrowTheOriginalErrorAndAggregateIt)
{
    Task<> t = Throws(std::make_exception_ptr(
        Core::InvalidOperationError("outer", std::make_exception_ptr(Core::ArgumentError("p", "inner")))));
    ASSERT_TRUE(t.IsFaulted());
    // Result throws the error with its own type, not wrapped in the aggregate.
    EXPECT_THROW(t.Result(), Core::InvalidOperationError);
    auto aggregate = t.Exception();
    ASSERT_NE(aggregate, nullptr);
    // The aggregate holds only the outer error, while BaseError follows the chain of causes down
    // to the innermost one, whose message has the parameter name appended.
    EXPECT_EQ(aggregate->Inners().size(), 1u);
    EXPECT_EQ(aggregate->BaseError().Message(), "inner (Parameter 'p')");

    // An awaiter sees the first error itself, a cancelled task as TaskCanceledError.
    auto awaitIt = [](Task<> inner) -> Task<std::string>
    {
        try
        {
            co_await inner;
        }
        catch (const Core::Error& e)
        {
            co_return e.TypeName();
        }
        co_return "none";
    };
    // The awaited tasks are already finished, so awaitIt runs to its end inside the call and
    // Result can be read without a drain.
    EXPECT_EQ(awaitIt(t).Result(), "InvalidOperationError");
    EXPECT_EQ(awaitIt(Task<>::FromCanceled()).Result(), "TaskCanceledError");
    EXPECT_EQ(awaitIt(Task<>::CompletedTask()).Result(), "none");
}

TEST_F(TaskTest, ACancellationKeepsTheErrorThatCancelled)
{
    // A coroutine that gives up with a cancellation of its own says why; so does a source cancelled by an error.
    auto givesUp = []() -> Task<int>
    {
        throw Core::OperationCanceledError("The player closed the dialog.");
        // Unreachable, but needed to make the lambda a coroutine, so that the error ends up in the
        // task.
        co_return 0;
    };
    const Task<int> task = givesUp();
    EXPECT_TRUE(task.IsCanceled());
    try
    {
        task.Result();
        // Makes the test fail if Result returns normally, which the catch block alone wouldn't
        // notice.
        ADD_FAILURE() << "no error";
    }
    catch (const Core::OperationCanceledError& e)
    {
        EXPECT_EQ(e.Message(), "The player closed the dialog.");
    }
    TaskCompletionSource<> source;
    // A cancellation error given to a source cancels its task instead of faulting it, and the
    // message is kept for whoever awaits it.
    source.TrySetException(Core::OperationCanceledError("Stopped by the caller."));
    EXPECT_TRUE(source.Task().IsCanceled());
    auto awaitIt = [](Task<> inner) -> Task<std::string>
    {
        try
        {
            co_await inner;
        }
        catch (const Core::Error& e)
        {
            co_return e.Message();
        }
        co_return "none";
    };
    EXPECT_EQ(awaitIt(source.Task()).Result(), "Stopped by the caller.");
}

TEST_F(TaskTest, FactoriesGiveFinishedTasks)
{
    struct Case
    {
        const char* name;
        // Untyped, so the Task<int> cases also check that the state survives the conversion to
        // Task<>.
        Task<> task;
        TaskStatus status;
    };
    const Case kCases[] = {
        {"completed", Task<>::CompletedTask(), TaskStatus::RanToCompletion},
        {"from result", Task<int>::FromResult(3), TaskStatus::RanToCompletion},
        {"from exception", Task<>::FromException(Core::TimeoutError()), TaskStatus::Faulted},
        {"typed from exception", Task<int>::FromException(Core::TimeoutError()), TaskStatus::Faulted},
        {"from canceled", Task<>::FromCanceled(), TaskStatus::Canceled},
        {"typed from canceled", Task<int>::FromCanceled(), TaskStatus::Canceled},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.task.Status(), c.status);
        EXPECT_TRUE(c.task.IsCompleted());
    }
    EXPECT_THROW(Task<int>::FromCanceled().Result(), Core::TaskCanceledError);
    // A default-constructed task has no state behind it, so even asking for its status throws.
    EXPECT_THROW(Task<>().Status(), Core::InvalidOperationError);
}

TEST_F(TaskTest, ResultOfARunningTaskIsAnError)
{
    TaskCompletionSource<int> tcs;
    // Result never waits for the value: on a running task it throws at once.
    EXPECT_THROW(tcs.Task().Result(), Core::InvalidOperationError);
}

TEST_F(TaskTest, CompletionSourceFinishesOnce)
{
    TaskCompletionSource<int> tcs;
    EXPECT_TRUE(tcs.TrySetResult(1));
    // The first completion wins. After it the Try calls return false and the plain ones throw, and
    // the result stays 1.
    EXPECT_FALSE(tcs.TrySetResult(2));
    EXPECT_FALSE(tcs.TrySetCanceled());
    EXPECT_FALSE(tcs.TrySetException(Core::Error("x")));
    EXPECT_THROW(tcs.SetResult(3), Core::InvalidOperationError);
    EXPECT_THROW(tcs.SetCanceled(), Core::InvalidOperationError);
    EXPECT_EQ(tcs.Task().Result(), 1);

    TaskCompletionSource<> cancelledByError;
    cancelledByError.SetException(Core::OperationCanceledError());
    EXPECT_TRUE(cancelledByError.Task().IsCanceled());
}

TEST_F(TaskTest, CompletionFromAnotherThreadResumesOnTheMainThread)
{
    TaskCompletionSource<int> tcs;
    std::thread::id resumedOn;
    auto waiter = [](Task<int> t, std::thread::id* where) -> Task<>
    {
        co_await t;
        *where = std::this_thread::get_id();
    };
    Task<> done = waiter(tcs.Task(), &resumedOn);
    // The worker gets a copy of the source; copies share one state, so setting the result there
    // completes the task that waiter awaits.
    std::thread worker([tcs] { tcs.SetResult(7); });
    worker.join();
    // The worker has ended by now, yet the waiter hasn't gone on: its continuation sits in the
    // queue until this thread drains it.
    EXPECT_FALSE(done.IsCompleted());
    MainThread::Drain();
    EXPECT_TRUE(done.IsCompletedSuccessfully());
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

TEST_F(TaskTest, DroppingTheLastSourceDestroysTheFramesWaitingOnIt)
{
    bool destroyed = false;
    bool resumed = false;
    // Declared outside the block, so that the task outlives the source it depends on.
    Task<> waiting;
    {
        TaskCompletionSource<> never;
        waiting = AwaitForever(never.Task(), &destroyed, &resumed);
        EXPECT_FALSE(destroyed);
    }
    // With the source gone nothing can finish the awaited task, so the suspended frame is
    // destroyed, even though it holds a copy of that task itself.
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(resumed);
    // The outer task isn't completed by this; it stays Running, and code awaiting it would not be
    // resumed.
    EXPECT_EQ(waiting.Status(), TaskStatus::Running);
}

TEST_F(TaskTest, ForgetLoggedLogsAFault)
{
    Core::Log::ScopedCapture capture;
    TaskCompletionSource<> tcs;
    tcs.Task().ForgetLogged();
    Task<> quiet = tcs.Task();
    quiet.Forget();
    tcs.SetException(Core::InvalidOperationError("[TEST] went wrong"));
    MainThread::Drain();
    EXPECT_TRUE(capture.Contains("[TEST] went wrong"));
    // Both handles refer to the same faulted task, but only ForgetLogged reports it. The two log
    // types are added up because either may carry the entry.
    EXPECT_EQ(capture.Count(Core::LogType::Exception) + capture.Count(Core::LogType::Error), 1u);
}

TEST_F(TaskTest, WhenAnyGivesTheFirstToFinish)
{
    TaskCompletionSource<int> slow, fast;
    Task<Task<int>> any = WhenAny(std::vector<Task<int>>{slow.Task(), fast.Task()});
    EXPECT_FALSE(any.IsCompleted());
    // Finishes first although it is second in the list. Both are complete before the drain, so
    // what counts is the order of completion.
    fast.SetException(Core::TimeoutError());
    slow.SetResult(1);
    MainThread::Drain();
    // The outer task succeeds even if the winner has faulted: its result is the winning task, and
    // the fault stays in there.
    ASSERT_TRUE(any.IsCompletedSuccessfully());
    EXPECT_TRUE(any.Result() == fast.Task());
    EXPECT_TRUE(any.Result().IsFaulted());

    // Already finished inputs: the first in list order wins at once.
    Task<Task<>> mixed = WhenAny(slow.Task(), Task<>::CompletedTask());
    ASSERT_TRUE(mixed.IsCompleted());
    // slow was completed above, so both inputs are finished and the list order decides. Tasks are
    // compared by the state they refer to, which is why the converted copy is equal.
    EXPECT_TRUE(mixed.Result() == Task<>(slow.Task()));
    EXPECT_THROW(WhenAny(std::vector<Task<>>{}), Core::ArgumentError);
}

TEST_F(TaskTest, WhenAllCombinesFinalStates)
{
    struct Case
    {
        const char* name;
        std::vector<int> outcome; // 0 success, 1 fault, 2 cancel
        TaskStatus status;
        size_t errors;
    };
    // In the second case the two faults are collected and the cancellation between them adds no
    // error, hence 2. An empty list counts as success.
    const Case kCases[] = {
        {"all succeed", {0, 0, 0}, TaskStatus::RanToCompletion, 0},
        {"faults win over cancellation", {1, 2, 1}, TaskStatus::Faulted, 2},
        {"a cancel", {0, 2, 0}, TaskStatus::Canceled, 0},
        {"empty", {}, TaskStatus::RanToCompletion, 0},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<TaskCompletionSource<int>> sources(c.outcome.size());
        std::vector<Task<int>> tasks;
        for (auto& s : sources)
            tasks.push_back(s.Task());
        Task<std::vector<int>> all = WhenAll(tasks);
        for (size_t i = 0; i < sources.size(); ++i)
        {
            // Checked before each source is completed, so an early fault or cancellation must not
            // end the combined task while others are running.
            EXPECT_FALSE(all.IsCompleted());
            if (c.outcome[i] == 0)
                sources[i].SetResult(static_cast<int>(i) * 10);
            else if (c.outcome[i] == 1)
                sources[i].SetException(Core::InvalidOperationError("fault " + std::to_string(i)));
            else
                sources[i].SetCanceled();
        }
        MainThread::Drain();
        ASSERT_EQ(all.Status(), c.status);
        if (c.status == TaskStatus::Faulted)
        {
            EXPECT_EQ(all.Exception()->Inners().size(), c.errors);
        }
        if (c.status == TaskStatus::RanToCompletion)
        {
            EXPECT_EQ(all.Result().size(), c.outcome.size());
        }
    }

    TaskCompletionSource<int> typed;
    // Tasks of different types can be combined too; the result then has no value, only a final
    // state.
    Task<> mixed = WhenAll(typed.Task(), Task<>::CompletedTask());
    typed.SetResult(1);
    MainThread::Drain();
    EXPECT_TRUE(mixed.IsCompletedSuccessfully());
}

TEST_F(TaskTest, NextFrameCompletesInALaterFrame)
{
    Task<> next = NextFrame();
    // Draining within the same frame isn't enough; the task completes only after BeginFrame has
    // started a new one.
    MainThread::Drain();
    EXPECT_FALSE(next.IsCompleted());
    MainThread::BeginFrame();
    MainThread::Drain();
    EXPECT_TRUE(next.IsCompletedSuccessfully());
}
