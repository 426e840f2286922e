/*
 * Checks that analytics events are kept only while collection runs. One event is recorded before
 * StartCollection, two during it and one after StopCollection; RecordedEvents must return just the
 * middle two, in order, the first checked for its player id and parameters.
 */
#include "CloudTestWorld.h"

#include "platform/cloud/Analytics.h"

namespace Engine::Cloud::Testing
{
namespace
{

TEST(Analytics, EventsBeforeCollectionStartsAreDroppedAndLaterOnesStored)
{
    CloudTestWorld world;
    const std::string player = world.StartSignedIn();
    Analytics::Record("too_early");
    Analytics::StartCollection();
    // Mixes text, whole numbers, a fraction and a flag. The ms value needs more than 32 bits, so a
    // narrowed integer would show.
    Analytics::Record(AnalyticsEvent("Level_Result")
                          .Add("result", "win")
                          .Add("level", 12)
                          .Add("ms", int64_t{1234567890123})
                          .Add("speed", 0.5f)
                          .Add("release", true));
    Analytics::Record("app_open");
    Analytics::Flush();
    Analytics::StopCollection();
    Analytics::Record("too_late");

    const auto events = Analytics::RecordedEvents();
    // Asserted rather than expected, because the checks below index both entries.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "Level_Result");
    EXPECT_EQ(events[0].playerId, player);
    EXPECT_EQ(events[0].parameters.Get("result").AsString(), "win");
    EXPECT_EQ(events[0].parameters.Get("level").AsInt32(), 12);
    EXPECT_EQ(events[0].parameters.Get("ms").AsInt64(), 1234567890123);
    EXPECT_FLOAT_EQ(events[0].parameters.Get("speed").AsFloat(), 0.5f);
    EXPECT_TRUE(events[0].parameters.Get("release").AsBool());
    EXPECT_EQ(events[1].name, "app_open");
}

} // namespace
} // namespace Engine::Cloud::Testing
