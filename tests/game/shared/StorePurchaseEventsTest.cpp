/*
 * Checks the record that describes a finished store purchase and the static event that hands it to
 * listeners. A listener asks the record for its new item count or coin balance and passes in what
 * it shows now; the record answers from the absolute value, the change or, for coins, a cache
 * callback. The lookups report a miss and set their output to 0. The event's listener list is
 * shared by the whole process, so tests that subscribe use the fixture, which clears it.
 */
#include "game/shared/StorePurchaseEvents.h"
#include "game/shared/StorePurchaseUpdate.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace QLX::Playground::UI::Store
{
namespace
{

using ItemMap = StorePurchaseUpdate::ItemMap;

// Listeners capture locals of their test by reference; one left behind would be called later with
// dangling references.
class StorePurchaseEventsTest : public ::testing::Test
{
  protected:
    void TearDown() override { StorePurchaseEvents::Purchased().Clear(); }
};

TEST(StorePurchaseUpdate, NullMapsShareTheOneEmptyMapAndAnswerFalse)
{
    // The typed null pointers pick the constructor that takes shared maps, while the second record
    // passes empty maps by value. Both must end up with the same shared object, which is why
    // addresses are compared.
    StorePurchaseUpdate a("x", 5, 0, StorePurchaseUpdate::ItemMapPtr{}, StorePurchaseUpdate::ItemMapPtr{});
    StorePurchaseUpdate b("y", 6, 1, ItemMap{}, ItemMap{});
    ASSERT_NE(a.ItemCounts(), nullptr);
    EXPECT_EQ(a.ItemCounts().get(), StorePurchaseUpdate::EmptyItems().get());
    EXPECT_EQ(a.ItemDeltas().get(), StorePurchaseUpdate::EmptyItems().get());
    EXPECT_EQ(b.ItemCounts().get(), StorePurchaseUpdate::EmptyItems().get());
    EXPECT_EQ(b.ItemDeltas().get(), StorePurchaseUpdate::EmptyItems().get());
    for (const char* id : {"TIME_EXTEND", "TIME_PAUSE", "AUTO_SHELF", "", "other"})
    {
        // Starts at a value no lookup would give, so the 0 afterwards proves that a miss writes
        // the output.
        int32_t value = 77;
        EXPECT_FALSE(a.TryGetItemCount(id, value)) << id;
        EXPECT_EQ(value, 0);
        value = 77;
        EXPECT_FALSE(a.TryGetItemDelta(id, value)) << id;
        EXPECT_EQ(value, 0);
    }
}

// Unlike the other constructors, the default one leaves the maps null, so the lookups have to cope
// with that. An item that is not found resolves to the current count passed in, here 4.
TEST(StorePurchaseUpdate, DefaultRecordHasNullMapsAndAnswersFalse)
{
    StorePurchaseUpdate record;
    EXPECT_EQ(record.ItemCounts(), nullptr);
    EXPECT_EQ(record.PurchaseId(), "");
    int32_t value = 9;
    EXPECT_FALSE(record.TryGetItemCount("TIME_EXTEND", value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(record.ResolveItemCount("TIME_EXTEND", 4), 4);
}

// The blank ids are really in the maps, with counts 3 and 4, so the refusal comes from a rule and
// not from a missing entry. Ids are also case-sensitive, and counts and deltas are looked up
// apart.
TEST(StorePurchaseUpdate, LookupsRefuseBlankIdsEvenWhenTheMapHoldsThem)
{
    StorePurchaseUpdate record("p", 1, 0, ItemMap{{"", 3}, {"  ", 4}, {"TIME_EXTEND", 5}},
                               ItemMap{{"", 1}, {"\t", 2}, {"AUTO_SHELF", -2}});
    struct Case
    {
        const char* id;
        bool countFound;
        int32_t count;
        bool deltaFound;
        int32_t delta;
    };
    const Case cases[] = {
        {"", false, 0, false, 0},           {"  ", false, 0, false, 0},          {"\t", false, 0, false, 0},
        {"TIME_EXTEND", true, 5, false, 0}, {"time_extend", false, 0, false, 0}, {"AUTO_SHELF", false, 0, true, -2},
    };
    for (const auto& c : cases)
    {
        int32_t count = 99, delta = 99;
        EXPECT_EQ(record.TryGetItemCount(c.id, count), c.countFound) << "'" << c.id << "'";
        EXPECT_EQ(count, c.count) << "'" << c.id << "'";
        EXPECT_EQ(record.TryGetItemDelta(c.id, delta), c.deltaFound) << "'" << c.id << "'";
        EXPECT_EQ(delta, c.delta) << "'" << c.id << "'";
    }
}

// An absolute count replaces the current one; without it the delta is added; with neither the
// current count stays. Results end at 0 below and INT32_MAX above: 2 - 3 gives 0, and 10 +
// INT32_MAX stays at INT32_MAX.
TEST(StorePurchaseUpdate, ListenersReadBoostersAbsoluteFirstThenDeltaNeverBelowZero)
{
    struct Case
    {
        const char* name;
        ItemMap counts;
        ItemMap deltas;
        int32_t current;
        int32_t expected;
    };
    const Case cases[] = {
        {"absolute wins over delta", {{"AUTO_SHELF", 7}}, {{"AUTO_SHELF", 1}}, 2, 7},
        {"delta added", {}, {{"AUTO_SHELF", 2}}, 3, 5},
        {"delta clamped at zero", {}, {{"AUTO_SHELF", -3}}, 2, 0},
        {"zero delta leaves it", {}, {{"AUTO_SHELF", 0}}, 4, 4},
        {"absent leaves it", {{"TIME_EXTEND", 9}}, {{"TIME_PAUSE", 1}}, 6, 6},
        {"negative absolute clamped", {{"AUTO_SHELF", -5}}, {}, 6, 0},
        {"delta does not overflow", {}, {{"AUTO_SHELF", INT32_MAX}}, 10, INT32_MAX},
    };
    for (const auto& c : cases)
    {
        StorePurchaseUpdate record("p", -1, 0, c.counts, c.deltas);
        EXPECT_EQ(record.ResolveItemCount("AUTO_SHELF", c.current), c.expected) << c.name;
    }
}

// A balance of -1 means that none was carried. A carried one is final, so 70 with a change of -50
// stays 70. If none was carried and the coins changed, the cache is read; if they did not change,
// nullopt tells the listener to leave its display.
TEST(StorePurchaseUpdate, ListenersReadCoinsCarriedThenCacheOnlyWhenTheyChanged)
{
    struct Case
    {
        const char* name;
        int32_t coins;
        int32_t delta;
        std::optional<int32_t> expected;
        bool cacheAsked;
    };
    const Case cases[] = {
        {"carried balance shown as is", 70, -50, 70, false},
        {"carried zero", 0, 0, 0, false},
        {"not carried but changed reads the cache", -1, 25, 333, true},
        {"not carried and unchanged leaves the display", -1, 0, std::nullopt, false},
    };
    for (const auto& c : cases)
    {
        // Shows whether the callback ran at all, since the cache must not be read when the record
        // can answer alone.
        bool asked = false;
        StorePurchaseUpdate record("p", c.coins, c.delta, ItemMap{}, ItemMap{});
        auto coins = record.ResolveCoins(
            [&]
            {
                asked = true;
                return 333;
            });
        EXPECT_EQ(coins, c.expected) << c.name;
        EXPECT_EQ(asked, c.cacheAsked) << c.name;
    }
}

TEST(StorePurchaseUpdate, RealMoneyPackChangesCoinsOnly)
{
    StorePurchaseUpdate pack("001_bookmarks_pack_small", 600, 500, ItemMap{}, ItemMap{});
    // The cache would answer 0, so 600 can come only from the record.
    EXPECT_EQ(pack.ResolveCoins([] { return 0; }), 600);
    for (const char* id : {"TIME_EXTEND", "TIME_PAUSE", "AUTO_SHELF"})
        EXPECT_EQ(pack.ResolveItemCount(id, 3), 3) << id;
}

// The index counts from 0 and the id from 1, so 2 gives "daily_day_3". A negative index is treated
// as the first day.
TEST(StorePurchaseUpdate, DailyPurchaseIdIsTheOneBasedDay)
{
    EXPECT_EQ(StorePurchaseUpdate::DailyPurchaseId(0), "daily_day_1");
    EXPECT_EQ(StorePurchaseUpdate::DailyPurchaseId(2), "daily_day_3");
    EXPECT_EQ(StorePurchaseUpdate::DailyPurchaseId(6), "daily_day_7");
    EXPECT_EQ(StorePurchaseUpdate::DailyPurchaseId(-4), "daily_day_1");
}

TEST(StorePurchaseUpdate, CopiesShareTheMapsTheRecordOwns)
{
    ItemMap counts{{"TIME_EXTEND", 3}};
    StorePurchaseUpdate record("BUY_EXTENDER_TIME", 70, -50, counts, ItemMap{{"TIME_EXTEND", 1}});
    // Changes the caller's map after the record was built; the 3 read below shows that the record
    // holds its own copy.
    counts["TIME_EXTEND"] = 100;
    StorePurchaseUpdate copy = record;
    int32_t value = 0;
    ASSERT_TRUE(copy.TryGetItemCount("TIME_EXTEND", value));
    EXPECT_EQ(value, 3);
    // Copying a record copies the pointers and not the maps, so passing one by value to each
    // listener stays cheap.
    EXPECT_EQ(copy.ItemCounts().get(), record.ItemCounts().get());
}

TEST_F(StorePurchaseEventsTest, RaiseWithoutListenersDoesNothing)
{
    EXPECT_NO_THROW(StorePurchaseEvents::Raise(StorePurchaseUpdate("p", 1, 1, ItemMap{}, ItemMap{})));
}

TEST_F(StorePurchaseEventsTest, ListenersRunInOrderEachWithItsOwnCopy)
{
    std::vector<std::string> calls;
    StorePurchaseEvents::Purchased().Add(
        [&](StorePurchaseUpdate update)
        {
            calls.push_back("a:" + update.PurchaseId());
            // Overwrites the listener's own parameter; the second listener must still see the
            // original id.
            update = StorePurchaseUpdate("changed", 0, 0, ItemMap{}, ItemMap{});
        });
    StorePurchaseEvents::Purchased().Add([&](StorePurchaseUpdate update)
                                         { calls.push_back("b:" + update.PurchaseId()); });
    StorePurchaseEvents::Raise(StorePurchaseUpdate("daily_day_1", 10, 10, ItemMap{}, ItemMap{}));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:daily_day_1", "b:daily_day_1"}));
}

// The throwing listener is added first, so the second one is not reached and its count stays 0.
TEST_F(StorePurchaseEventsTest, AThrowingListenerEndsTheRaiseAndReachesTheCaller)
{
    int later = 0;
    StorePurchaseEvents::Purchased().Add([](StorePurchaseUpdate) { throw std::runtime_error("boom"); });
    StorePurchaseEvents::Purchased().Add([&](StorePurchaseUpdate) { ++later; });
    EXPECT_THROW(StorePurchaseEvents::Raise(StorePurchaseUpdate("p", 1, 0, ItemMap{}, ItemMap{})), std::runtime_error);
    EXPECT_EQ(later, 0);
}

TEST_F(StorePurchaseEventsTest, UnsubscribingDuringARaiseKeepsTheRunningList)
{
    struct Listener
    {
        int calls = 0;
        // The object and the method together identify a subscription, so Remove needs the same
        // pair that Add was given.
        void On(StorePurchaseUpdate) { ++calls; }
    };
    Listener first, second;
    // Added first, so it unsubscribes `second` before that one's turn in the same raise.
    StorePurchaseEvents::Purchased().Add([&](StorePurchaseUpdate)
                                         { StorePurchaseEvents::Purchased().Remove(&second, &Listener::On); });
    StorePurchaseEvents::Purchased().Add(&first, &Listener::On);
    StorePurchaseEvents::Purchased().Add(&second, &Listener::On);
    StorePurchaseEvents::Raise(StorePurchaseUpdate("p", 1, 0, ItemMap{}, ItemMap{}));
    EXPECT_EQ(first.calls, 1);
    // `second` is still called once, because a raise goes through the list as it stood at the
    // start; the removal shows from the next raise on.
    EXPECT_EQ(second.calls, 1);
    StorePurchaseEvents::Raise(StorePurchaseUpdate("p", 1, 0, ItemMap{}, ItemMap{}));
    EXPECT_EQ(first.calls, 2);
    EXPECT_EQ(second.calls, 1);
    // The pair is already gone, and Remove reports that with false.
    EXPECT_FALSE(StorePurchaseEvents::Purchased().Remove(&second, &Listener::On));
}

} // namespace
} // namespace QLX::Playground::UI::Store
