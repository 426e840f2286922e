/*
 * Pins down how EventBus delivers: handlers are grouped by exact event type, run in subscription
 * order and can be removed by naming the same object and member or by the Subscription that
 * Subscribe returned. Tests publish small event records and compare a trace of the calls with the
 * expected order. The bus is static, so the fixture clears it before and after a test. A publish
 * from another thread is held until the main thread drains its queue.
 */
#include "framework/core/EventBus.h"

#include "platform/core/Errors.h"
#include "platform/engine/MainThread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace DIVovoziDozo
{
namespace
{

struct Ping : IEvent
{
    // The value ends up in the traces, which lets a test tell one publish from the next, as in a1
    // and a2.
    explicit Ping(int value) : value(value) {}
    int value;
};

// Adds nothing to Ping but a type of its own, which is what the exact-type test needs.
struct DerivedPing : Ping
{
    using Ping::Ping;
};

struct Pong : IEvent
{
};

class EventBusTest : public testing::Test
{
  protected:
    void SetUp() override { EventBus::ResetForTests(); }
    void TearDown() override
    {
        EventBus::ResetForTests();
        // One test queues work for the main thread, so that queue is cleared together with the
        // bus.
        Engine::World::MainThread::ResetForTests();
    }
};

// Receives through a bound member, the way components subscribe in OnEnable and unsubscribe in OnDisable.
struct Listener
{
    // Points to a vector owned by the test; it must be set before the first Ping arrives and
    // outlive the subscription.
    std::vector<std::string>* trace = nullptr;
    std::string name;
    void OnPing(const Ping& ping) { trace->push_back(name + std::to_string(ping.value)); }
};

TEST_F(EventBusTest, PublishingATypeNobodySubscribedToDoesNothing)
{
    EXPECT_NO_THROW(EventBus::Publish(Pong{}));
    EXPECT_EQ(EventBus::HandlerCount<Pong>(), 0u);
}

TEST_F(EventBusTest, HandlersRunInSubscriptionOrderAndDuplicatesRunTwice)
{
    std::vector<std::string> trace;
    Listener a{&trace, "a"};
    Listener b{&trace, "b"};
    EventBus::Subscribe<Ping>(&a, &Listener::OnPing);
    EventBus::Subscribe<Ping>(&b, &Listener::OnPing);
    EventBus::Subscribe<Ping>(&a, &Listener::OnPing);

    EventBus::Publish(Ping(1));
    EXPECT_EQ(trace, (std::vector<std::string>{"a1", "b1", "a1"}));

    // A freshly named copy of the same member removes the last occurrence.
    trace.clear();
    EventBus::Unsubscribe<Ping>(&a, &Listener::OnPing);
    EventBus::Publish(Ping(2));
    // Listener a was subscribed before and after b. Had the first entry been removed instead, the
    // trace would read b2, a2.
    EXPECT_EQ(trace, (std::vector<std::string>{"a2", "b2"}));

    EventBus::Unsubscribe<Ping>(&a, &Listener::OnPing);
    EventBus::Unsubscribe<Ping>(&b, &Listener::OnPing);
    EXPECT_EQ(EventBus::HandlerCount<Ping>(), 0u);
    trace.clear();
    EventBus::Publish(Ping(3));
    EXPECT_TRUE(trace.empty());
}

TEST_F(EventBusTest, UnsubscribingUnknownHandlersChangesNothing)
{
    std::vector<std::string> trace;
    Listener a{&trace, "a"};
    Listener stranger{&trace, "s"};
    EventBus::Unsubscribe<Pong>(&a, &Listener::OnPing); // type without entry
    EventBus::Subscribe<Ping>(&a, &Listener::OnPing);
    // Same member but another object, so it does not match the handler of a.
    EventBus::Unsubscribe<Ping>(&stranger, &Listener::OnPing);
    EventBus::Unsubscribe<Ping>(Engine::Core::Subscription(987654));
    EventBus::Publish(Ping(1));
    EXPECT_EQ(trace, (std::vector<std::string>{"a1"}));
}

TEST_F(EventBusTest, NullHandlersAreRefusedNamingHandler)
{
    Listener* none = nullptr;
    // Fails when the call throws nothing or names another parameter; an error of a different type
    // leaves the lambda and fails the test as well.
    auto expectHandlerError = [](auto&& call)
    {
        try
        {
            call();
            ADD_FAILURE() << "no error";
        }
        catch (const Engine::Core::ArgumentNullError& e)
        {
            EXPECT_EQ(e.ParamName(), "handler");
        }
    };
    expectHandlerError([] { EventBus::Subscribe<Ping>(std::function<void(const Ping&)>{}); });
    expectHandlerError([&] { EventBus::Subscribe<Ping>(none, &Listener::OnPing); });
    expectHandlerError([&] { EventBus::Unsubscribe<Ping>(none, &Listener::OnPing); });
    // A default-constructed Subscription counts as a null handler and is refused, whereas an
    // unknown but non-empty one is ignored.
    expectHandlerError([] { EventBus::Unsubscribe<Ping>(Engine::Core::Subscription()); });
    EXPECT_EQ(EventBus::HandlerCount<Ping>(), 0u);
}

TEST_F(EventBusTest, AThrowingHandlerStopsThatPublishOnly)
{
    std::vector<int> ran;
    EventBus::Subscribe<Ping>([&](const Ping&) { ran.push_back(1); });
    EventBus::Subscribe<Ping>(
        [&](const Ping& p)
        {
            ran.push_back(2);
            if (p.value == 0)
                throw std::runtime_error("second fails");
        });
    EventBus::Subscribe<Ping>([&](const Ping&) { ran.push_back(3); });

    // The exception reaches the publisher and the third handler is skipped, but all three stay
    // subscribed, as the publish of value 1 shows.
    EXPECT_THROW(EventBus::Publish(Ping(0)), std::runtime_error);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    ran.clear();
    EventBus::Publish(Ping(1));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(EventBusTest, ChangesDuringAPublishApplyFromTheNextPublish)
{
    std::vector<std::string> trace;
    // Declared ahead of the lambda, which captures it by reference and reads it only when the
    // event arrives, after the assignment is done.
    Engine::Core::Subscription self;
    self = EventBus::Subscribe<Ping>(
        [&](const Ping& p)
        {
            trace.push_back("self" + std::to_string(p.value));
            EventBus::Unsubscribe<Ping>(self);
            EventBus::Subscribe<Ping>([&](const Ping& q) { trace.push_back("late" + std::to_string(q.value)); });
        });
    EventBus::Subscribe<Ping>([&](const Ping& p) { trace.push_back("other" + std::to_string(p.value)); });

    EventBus::Publish(Ping(1));
    // The handler added during the publish does not run yet, and removing the first one does not
    // make the bus skip the next.
    EXPECT_EQ(trace, (std::vector<std::string>{"self1", "other1"}));
    trace.clear();
    EventBus::Publish(Ping(2));
    // The late handler was appended to the list, so it runs after the one that was already there.
    EXPECT_EQ(trace, (std::vector<std::string>{"other2", "late2"}));
}

TEST_F(EventBusTest, DeliveryGoesByExactTypeOnly)
{
    int basePings = 0;
    int derivedPings = 0;
    EventBus::Subscribe<Ping>([&](const Ping&) { ++basePings; });
    EventBus::Subscribe<DerivedPing>([&](const DerivedPing&) { ++derivedPings; });
    EventBus::Publish(DerivedPing(1));
    // A handler for the base type does not receive the derived event, although DerivedPing is a
    // Ping.
    EXPECT_EQ(basePings, 0);
    EXPECT_EQ(derivedPings, 1);
    EventBus::Publish(Ping(1));
    EXPECT_EQ(basePings, 1);
    EXPECT_EQ(derivedPings, 1);
}

TEST_F(EventBusTest, ARecordPublishedOnAnotherThreadIsDeliveredOnTheMainThread)
{
    std::vector<int> values;
    bool onMain = false;
    EventBus::Subscribe<Ping>(
        [&](const Ping& p)
        {
            values.push_back(p.value);
            onMain = Engine::World::MainThread::IsMainThread();
        });
    std::thread worker([] { EventBus::Publish(Ping(7)); });
    // After the join the publish is over and values can be read without a race. It is still empty
    // because the record waits in the main thread's queue until Drain.
    worker.join();
    EXPECT_TRUE(values.empty());
    Engine::World::MainThread::Drain();
    EXPECT_EQ(values, std::vector<int>{7});
    EXPECT_TRUE(onMain);
}

} // namespace
} // namespace DIVovoziDozo
