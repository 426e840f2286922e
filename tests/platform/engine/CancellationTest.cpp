/*
 * Exercises cancellation sources and tokens, the awaitable semaphore and the main-thread queue.
 * Cancelling runs a token's callbacks directly inside Cancel, while a semaphore permit reaches a
 * waiter through the queue, so those tests call Drain before they look at the result. No frame
 * loop runs here, and the one test that needs a frame calls BeginFrame itself. The queue and the
 * real-time timers are static state shared by the tests, so the fixture resets both afterwards;
 * the last test has no fixture and resets the queue on its own.
 */
#include "platform/engine/CancellationTokenSource.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/engine/AsyncSemaphore.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Tasks.h"
#include "platform/engine/detail/RealTimeTimers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::World;

namespace
{

class CancellationTest : public testing::Test
{
  protected:
    void TearDown() override
    {
        // Posted work and armed timers would otherwise outlive the test and run callbacks whose
        // captured locals are gone.
        MainThread::ResetForTests();
        World::detail::RealTimeTimers::ResetForTests();
    }
};

} // namespace

TEST_F(CancellationTest, CancelRunsRegistrationsOnceInReverseOrder)
{
    CancellationTokenSource source;
    std::vector<int> order;
    CancellationToken token = source.Token();
    token.Register([&] { order.push_back(1); });
    // Only this handle is kept. The other two are dropped at once and their callbacks still run,
    // so letting go of a handle does not unregister.
    CancellationTokenRegistration second = token.Register([&] { order.push_back(2); });
    token.Register([&] { order.push_back(3); });
    second.Dispose();
    source.Cancel();
    source.Cancel();
    // Callbacks run newest first: 3, then 1, with 2 gone because it was disposed before the
    // cancel. The second Cancel adds nothing, so the list does not become {3, 1, 3, 1}.
    EXPECT_EQ(order, (std::vector<int>{3, 1}));
    EXPECT_TRUE(token.IsCancellationRequested());
    EXPECT_THROW(token.ThrowIfCancellationRequested(), Core::OperationCanceledError);

    // Registering on a cancelled token runs the callback at once.
    token.Register([&] { order.push_back(4); });
    EXPECT_EQ(order.back(), 4);
}

TEST_F(CancellationTest, AThrowingRegistrationIsLoggedAndTheOthersStillRun)
{
    Core::Log::ScopedCapture capture;
    CancellationTokenSource source;
    bool ran = false;
    source.Token().Register([&] { ran = true; });
    // Registered last, so it runs first. The flag can then only become true if the loop carries on
    // after the exception.
    source.Token().Register([] { throw Core::InvalidOperationError("[TEST] registration failed"); });
    source.Cancel();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(capture.Contains("[TEST] registration failed"));
}

TEST_F(CancellationTest, NoneTokenNeverCancels)
{
    CancellationToken none = CancellationToken::None();
    EXPECT_FALSE(none.CanBeCanceled());
    EXPECT_FALSE(none.IsCancellationRequested());
    bool ran = false;
    // Register must still hand back a registration that can be disposed, so callers need no
    // special case for a token that cannot cancel.
    none.Register([&] { ran = true; }).Dispose();
    EXPECT_NO_THROW(none.ThrowIfCancellationRequested());
    EXPECT_FALSE(ran);
}

TEST_F(CancellationTest, LinkedSourceFollowsAnyParent)
{
    struct Case
    {
        const char* name;
        int cancelParent; // -1: none, else index cancelled (before linking when cancelFirst)
        bool cancelFirst;
        bool expected;
    };
    const Case kCases[] = {
        {"no parent cancelled", -1, false, false},
        {"second parent cancelled later", 1, false, true},
        {"first parent already cancelled", 0, true, true},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CancellationTokenSource a, b;
        CancellationTokenSource* parents[] = {&a, &b};
        // Cancelling before the link checks that a new linked source starts out cancelled, not
        // just that it hears later cancels.
        if (c.cancelFirst && c.cancelParent >= 0)
            parents[c.cancelParent]->Cancel();
        // The third, default-constructed token adds nothing: with neither a nor b cancelled, the
        // linked source must stay uncancelled.
        CancellationTokenSource linked =
            CancellationTokenSource::CreateLinked(a.Token(), b.Token(), CancellationToken());
        if (!c.cancelFirst && c.cancelParent >= 0)
            parents[c.cancelParent]->Cancel();
        EXPECT_EQ(linked.IsCancellationRequested(), c.expected);
    }

    // A disposed linked source no longer follows, and cancelling it is a no-op.
    CancellationTokenSource parent;
    CancellationTokenSource linked = CancellationTokenSource::CreateLinked(parent.Token());
    linked.Dispose();
    parent.Cancel();
    linked.Cancel();
    EXPECT_FALSE(linked.IsCancellationRequested());
}

TEST_F(CancellationTest, CancelledTokenCancelsADelay)
{
    CancellationTokenSource source;
    // A minute cannot pass during the test, so the completion seen below can only come from the
    // token.
    Task<> delay = Delay(60000, source.Token());
    EXPECT_FALSE(delay.IsCompleted());
    source.Cancel();
    // No Drain is needed, because the task is already cancelled when Cancel returns.
    EXPECT_TRUE(delay.IsCanceled());
    EXPECT_TRUE(Delay(0).IsCompletedSuccessfully());
    // A token that is already cancelled wins at once, without waiting out the 10 ms. The negative
    // delay below throws from the call itself instead of returning a failed task.
    EXPECT_TRUE(Delay(10, source.Token()).IsCanceled());
    EXPECT_THROW(Delay(-1), Core::ArgumentOutOfRangeError);
}

TEST_F(CancellationTest, SemaphoreServesWaitersFirstComeFirstServed)
{
    AsyncSemaphore gate;
    std::vector<std::string> order;
    // Everything comes in as a parameter because a coroutine frame copies its parameters, whereas
    // a lambda's captures stay in the closure object and can die before the coroutine resumes.
    auto worker = [](AsyncSemaphore* g, std::string name, TaskCompletionSource<> release,
                     std::vector<std::string>* trace) -> Task<>
    {
        co_await g->WaitAsync();
        trace->push_back(name + " in");
        co_await release.Task();
        trace->push_back(name + " out");
        g->Release();
    };
    TaskCompletionSource<> ra, rb, rc;
    Task<> a = worker(&gate, "a", ra, &order);
    Task<> b = worker(&gate, "b", rb, &order);
    Task<> c = worker(&gate, "c", rc, &order);
    EXPECT_EQ(order, std::vector<std::string>{"a in"});
    EXPECT_EQ(gate.CurrentCount(), 0);
    // Released in reverse order on purpose. b and c are still queued at the gate, so their early
    // results must not change who enters next.
    rc.SetResult();
    rb.SetResult();
    ra.SetResult();
    // One Drain carries the whole chain: each Release posts the next waiter, and Drain also runs
    // work that is posted while it is running.
    MainThread::Drain();
    EXPECT_EQ(order, (std::vector<std::string>{"a in", "a out", "b in", "b out", "c in", "c out"}));
    EXPECT_EQ(gate.CurrentCount(), 1);
    EXPECT_TRUE(a.IsCompletedSuccessfully() && b.IsCompletedSuccessfully() && c.IsCompletedSuccessfully());
}

TEST_F(CancellationTest, SemaphoreCancellationLeavesThePermitAlone)
{
    AsyncSemaphore gate;
    CancellationTokenSource cancelled;
    cancelled.Cancel();
    // The permit is free here, yet the cancelled token is honoured first and the count stays at 1.
    EXPECT_TRUE(gate.WaitAsync(cancelled.Token()).IsCanceled());
    EXPECT_EQ(gate.CurrentCount(), 1);

    // Takes the only permit, so both waits below have to queue.
    ASSERT_TRUE(gate.WaitAsync().IsCompletedSuccessfully());
    CancellationTokenSource source;
    Task<> queued = gate.WaitAsync(source.Token());
    Task<> next = gate.WaitAsync();
    source.Cancel();
    EXPECT_TRUE(queued.IsCanceled());
    // The permit passes straight to the waiter behind the cancelled one. The count therefore stays
    // at 0 instead of rising to 1 in between.
    gate.Release();
    // The permit skipped the cancelled waiter.
    EXPECT_EQ(gate.CurrentCount(), 0);
    MainThread::Drain();
    EXPECT_TRUE(next.IsCompletedSuccessfully());
    gate.Release();
    EXPECT_EQ(gate.CurrentCount(), 1);
    // The count is back at its full value of 1, so one more Release is an error and does not
    // create a second permit.
    EXPECT_THROW(gate.Release(), Core::InvalidOperationError);
}

TEST_F(CancellationTest, SemaphoreHandOverIsPostedNotInline)
{
    AsyncSemaphore gate;
    ASSERT_TRUE(gate.WaitAsync().IsCompleted());
    bool entered = false;
    auto waiter = [](AsyncSemaphore* g, bool* flag) -> Task<>
    {
        co_await g->WaitAsync();
        *flag = true;
    };
    Task<> t = waiter(&gate, &entered);
    // Release only posts the waiter, so the code after it finishes before the waiter's body runs.
    gate.Release();
    EXPECT_FALSE(entered);
    MainThread::Drain();
    EXPECT_TRUE(entered);
}

TEST(MainThreadTest, DrainRunsInOrderIncludingWorkPostedMeanwhileAndLogsErrors)
{
    Core::Log::ScopedCapture capture;
    std::vector<int> order;
    MainThread::Post(
        [&]
        {
            order.push_back(1);
            // Goes to the back of the queue, behind the two posts below, which is why 3 comes
            // after 2.
            MainThread::Post([&] { order.push_back(3); });
        });
    MainThread::Post([] { throw Core::InvalidOperationError("[TEST] posted work failed"); });
    MainThread::Post([&] { order.push_back(2); });
    // Drain leaves this alone until BeginFrame has moved on to the next frame, so 4 is missing
    // from the first check.
    MainThread::PostNextFrame([&] { order.push_back(4); });
    MainThread::Drain();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(capture.Contains("[TEST] posted work failed"));
    MainThread::BeginFrame();
    MainThread::Drain();
    EXPECT_EQ(order.back(), 4);
    EXPECT_TRUE(MainThread::IsMainThread());
    MainThread::ResetForTests();
}
