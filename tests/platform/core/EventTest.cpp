/*
 * Tests a multicast event: the order of handlers, removal by object and method or by token,
 * changes made during a raise, errors in handlers, and lifetime. Handlers write to a journal or
 * counter captured by reference, and the expected content shows which ran and in what order. A
 * plain Raise lets a handler's exception through, while RaiseCatching reports it and carries on.
 */
#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using Engine::Core::Event;
using Engine::Core::Subscription;

namespace
{
// The journal is borrowed, so it must outlive the listener; the name tells apart two listeners
// writing to the same one.
struct Listener
{
    std::vector<std::string>* journal;
    std::string name;

    void OnValue(int value) { journal->push_back(name + ":" + std::to_string(value)); }
    void OnOther(int value) { journal->push_back(name + "-other:" + std::to_string(value)); }
};
} // namespace

TEST(Event, HandlersRunInSubscriptionOrder)
{
    std::vector<std::string> journal;
    Listener a{&journal, "a"};
    Listener b{&journal, "b"};
    Event<int> event;
    // b is added before a, so order of subscription and order of declaration cannot be confused.
    event.Add(&b, &Listener::OnValue);
    event.Add([&](int v) { journal.push_back("fn:" + std::to_string(v)); });
    event.Add(&a, &Listener::OnValue);
    event.Raise(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"b:1", "fn:1", "a:1"}));
}

TEST(Event, RemoveDropsTheLastMatchingOccurrenceOnly)
{
    std::vector<std::string> journal;
    Listener a{&journal, "a"};
    Listener b{&journal, "b"};
    Event<int> event;
    event.Add(&a, &Listener::OnValue);
    event.Add(&b, &Listener::OnValue);
    event.Add(&a, &Listener::OnValue);
    // From a, b, a the last a goes, leaving a, b. Dropping the first one instead would give b, a
    // in the journal.
    EXPECT_TRUE(event.Remove(&a, &Listener::OnValue));
    event.Raise(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:2", "b:2"}));
}

TEST(Event, IdentityIsObjectAndMethod)
{
    std::vector<std::string> journal;
    Listener a{&journal, "a"};
    Listener b{&journal, "b"};
    Event<int> event;
    event.Add(&a, &Listener::OnValue);
    event.Add(&a, &Listener::OnOther);
    // Another object or another method is not the same handler.
    EXPECT_FALSE(event.Remove(&b, &Listener::OnValue));
    EXPECT_TRUE(event.Remove(&a, &Listener::OnOther));
    EXPECT_FALSE(event.Remove(&a, &Listener::OnOther));
    event.Raise(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:3"}));
}

TEST(Event, RemoveThenAddKeepsOneSubscription)
{
    std::vector<std::string> journal;
    Listener a{&journal, "a"};
    Event<int> event;
    // Removing a handler that was never added is harmless, so code may always remove before adding
    // and end up with one subscription however often it runs.
    event.Remove(&a, &Listener::OnValue);
    event.Add(&a, &Listener::OnValue);
    event.Remove(&a, &Listener::OnValue);
    event.Add(&a, &Listener::OnValue);
    event.Raise(4);
    EXPECT_EQ(journal.size(), 1u);
}

TEST(Event, TokensRemoveLambdas)
{
    int calls = 0;
    Event<> event;
    // Lambdas cannot be compared, so the returned token is the way to remove one. The steps of 1
    // and 10 show in the total which handler ran.
    Subscription first = event.Add([&] { calls += 1; });
    Subscription second = event.Add([&] { calls += 10; });
    EXPECT_NE(first, second);
    EXPECT_TRUE(event.Remove(first));
    EXPECT_FALSE(event.Remove(first));
    // A default-constructed token matches no subscription.
    EXPECT_FALSE(event.Remove(Subscription{}));
    event.Raise();
    EXPECT_EQ(calls, 10);
}

TEST(Event, RaiseUsesTheListAsItWasWhenTheRaiseBegan)
{
    std::vector<std::string> journal;
    Event<int> event;
    Subscription late;
    Subscription second;
    // The first handler adds one handler and removes another in the middle of the raise. Neither
    // change affects the raise under way: "late" is not called, and "second" still runs although
    // it has been removed.
    event.Add(
        [&](int v)
        {
            journal.push_back("first:" + std::to_string(v));
            late = event.Add([&](int w) { journal.push_back("late:" + std::to_string(w)); });
            event.Remove(second);
        });
    second = event.Add([&](int v) { journal.push_back("second:" + std::to_string(v)); });
    event.Raise(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"first:1", "second:1"}));
}

TEST(Event, HandlerMayRaiseTheSameEventAgain)
{
    std::vector<int> seen;
    Event<int> event;
    event.Add(
        [&](int depth)
        {
            seen.push_back(depth);
            // The depth limit ends the recursion; each nested raise finishes before the outer one
            // goes on.
            if (depth < 3)
                event.Raise(depth + 1);
        });
    event.Raise(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(Event, ThrowingHandlerAbortsTheRaiseAndReachesTheRaiser)
{
    int after = 0;
    Event<> event;
    event.Add([] { throw std::runtime_error("boom"); });
    event.Add([&] { ++after; });
    EXPECT_THROW(event.Raise(), std::runtime_error);
    // Handlers after the one that throws are not reached.
    EXPECT_EQ(after, 0);
}

TEST(Event, RaiseCatchingReportsEachErrorAndGoesOn)
{
    int after = 0;
    int errors = 0;
    Event<> event;
    event.Add([] { throw std::runtime_error("boom"); });
    event.Add([&] { ++after; });
    // The callback receives the exception, and the handler behind the failing one still runs.
    event.RaiseCatching([&](std::exception_ptr) { ++errors; }, false);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(errors, 1);
}

TEST(Event, WeakOwnerIsSkippedOnceGone)
{
    std::vector<std::string> journal;
    auto owner = std::make_shared<Listener>(Listener{&journal, "w"});
    Event<int> event;
    // Adding through a shared_ptr does not keep the owner alive: the reset destroys it, and the
    // second raise passes over its handler instead of calling into a dead object.
    event.Add(owner, &Listener::OnValue);
    event.Raise(1);
    owner.reset();
    event.Raise(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"w:1"}));
}

TEST(Event, CopiesStartWithoutSubscribers)
{
    int calls = 0;
    Event<> event;
    event.Add([&] { ++calls; });
    // A copy takes no handlers along, so copying an object that contains an event does not make
    // its listeners hear both; the original keeps its one subscriber.
    Event<> copy = event;
    copy.Raise();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(event.Count(), 1u);
}
