/*
 * Checks when the analytics service accepts an event and in what form its parameters reach the
 * cloud. Each test makes its own ServicesTestWorld, signs in and then awaits InitializeAsync, in
 * that order, because the service initialises only once the cloud has started. Results are read
 * back from the events the cloud library recorded.
 */
#include "ServicesTestWorld.h"

#include "framework/services/analytics/NimboAnalyticsService.h"
#include "platform/cloud/Analytics.h"
#include "platform/core/DateTime.h"

namespace DIVovoziDozo::Services::Analytics
{
namespace
{

using Testing::ServicesTestWorld;

// Initialising before the cloud has started completes without an error but leaves the service
// uninitialised, so callers must look at IsInitialized and not at the task. Calling it again after
// the sign-in succeeds.
TEST(NimboAnalyticsService, RefusesEventsUntilTheCloudHasStarted)
{
    ServicesTestWorld world;
    NimboAnalyticsService analytics;
    EXPECT_EQ(analytics.ProviderName(), "Nimbo.Analytics");
    EXPECT_FALSE(analytics.SendEvent("Level_Result")) << "before InitializeAsync";
    EXPECT_TRUE(analytics.InitializeAsync({}).IsCompletedSuccessfully());
    EXPECT_FALSE(analytics.IsInitialized()) << "the cloud has not started";
    EXPECT_FALSE(analytics.IsAvailable());
    EXPECT_FALSE(analytics.SendEvent("Level_Result"));

    world.SignInToCloud();
    world.Await(analytics.InitializeAsync({}));
    EXPECT_TRUE(analytics.IsInitialized()) << "a later call tries again";
    EXPECT_TRUE(analytics.IsAvailable());
    EXPECT_TRUE(Engine::Cloud::Analytics::IsCollecting());
    EXPECT_FALSE(analytics.SendEvent("   ")) << "a blank name";
    EXPECT_FALSE(analytics.SendEvent(""));
    EXPECT_TRUE(analytics.SendEvent("App_Start"));
    EXPECT_EQ(Engine::Cloud::Analytics::RecordedEvents().size(), 1u) << "events sent before were not queued";
}

TEST(NimboAnalyticsService, ParametersKeepTheirKindsAndOthersArriveAsText)
{
    ServicesTestWorld world;
    world.SignInToCloud();
    NimboAnalyticsService analytics;
    world.Await(analytics.InitializeAsync({}));
    const Engine::Core::DateTime when(2024, 3, 10, 12, 30, 0, 0, Engine::Core::DateTimeKind::Utc);
    // Eight of these eleven entries arrive: the null value and the two blank keys are dropped
    // without failing the event. The score of 9,000,000,000 does not fit in 32 bits, so it also
    // shows that 64-bit values are not narrowed.
    const AnalyticsParameters parameters = {
        {"level", std::int32_t{7}},
        {"score", std::int64_t{9'000'000'000}},
        {"ratio", 0.5f},
        {"seconds", 12.25},
        {"won", true},
        {"result", "win"},
        {"text", std::string("plain")},
        {"when", when},
        {"nothing", nullptr},
        {"  ", 3},
        {"", 4},
    };
    ASSERT_TRUE(analytics.SendEvent("Level_Result", &parameters));
    const auto events = Engine::Cloud::Analytics::RecordedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "Level_Result");
    const auto& p = events[0].parameters;
    struct Case
    {
        const char* key;
        std::string json;
    };
    // Numbers and the boolean appear as bare JSON values, strings and the date in quotes. The
    // date's text comes from the library's own ToString, so no format is fixed here.
    const Case cases[] = {
        {"level", "7"},        {"score", "9000000000"},
        {"ratio", "0.5"},      {"seconds", "12.25"},
        {"won", "true"},       {"result", "\"win\""},
        {"text", "\"plain\""}, {"when", "\"" + Engine::Core::ToString(when) + "\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        // Ends the test if the key is absent, so Get is not called for it.
        ASSERT_TRUE(p.Contains(c.key));
        EXPECT_EQ(p.Get(c.key).ToString(), c.json);
    }
    EXPECT_FALSE(p.Contains("nothing")) << "a null value is dropped";
    EXPECT_EQ(p.Size(), 8u) << "blank keys are dropped, the rest still sent";

    // A null parameter pointer and an empty set are both accepted, which brings the total to three
    // events.
    EXPECT_TRUE(analytics.SendEvent("No_Parameters", nullptr));
    const AnalyticsParameters empty;
    EXPECT_TRUE(analytics.SendEvent("Empty_Parameters", &empty));
    EXPECT_EQ(Engine::Cloud::Analytics::RecordedEvents().size(), 3u);
}

} // namespace
} // namespace DIVovoziDozo::Services::Analytics
