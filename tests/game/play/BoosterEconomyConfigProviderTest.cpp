/*
 * Checks where booster durations come from when several sources disagree. A typical test signs in
 * to the test cloud, gives it an economy configuration, may store a cache in the preferences, and
 * runs the provider's async calls by stepping the host. The values tell the source: 20 comes from
 * the economy, 25 from a stored cache, and 15, 12 and 0.08 from the asset. The provider keeps what
 * it built in static state, so looking again from scratch needs its ResetForTests first.
 */
#include "game/play/BoosterEconomyConfigProvider.h"

#include "framework/core/ServicesLocator.h"
#include "framework/services/economy/IEconomyService.h"
#include "framework/services/economy/NimboEconomyService.h"
#include "game/shared/EconomyProgressSync.h"
#include "platform/app/App.h"
#include "platform/app/TestHost.h"
#include "platform/assets/Asset.h"
#include "platform/cloud/Auth.h"
#include "platform/cloud/Cloud.h"
#include "platform/cloud/CloudFaults.h"
#include "platform/cloud/CloudProject.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"

#include <gtest/gtest.h>

#include <string>

namespace QLX::Playground
{
namespace
{

using Engine::Cloud::CloudFaults;
using Engine::Core::Log;
using Engine::Prefs::Preferences;

// Builds an economy configuration with three inventory items. The custom data is pasted in
// unquoted as a JSON value, so it must be valid JSON itself; an empty string leaves the customData
// key out altogether. The timeStop text goes to the item with the id TIME_PAUSE.
std::string EconomyWith(const std::string& timeExtend, const std::string& timeStop, const std::string& autoShelf)
{
    auto item = [](const char* id, const std::string& customData)
    {
        std::string text = std::string(R"({"id":")") + id + R"(","name":")" + id + "\"";
        if (!customData.empty())
            text += R"(,"customData":)" + customData;
        return text + "}";
    };
    return R"({"currencies":[{"id":"BOOKMARK","name":"Bookmarks","initial":100}],"inventoryItems":[)" +
           item("TIME_EXTEND", timeExtend) + "," + item("TIME_PAUSE", timeStop) + "," + item("AUTO_SHELF", autoShelf) +
           R"(],"virtualPurchases":[],"realMoneyPurchases":[]})";
}

const std::string kTwentySeconds =
    R"({"boosterType":"TimeExtend","effectSeconds":20,"swapDurationSeconds":0,"schemaVersion":1})";
const std::string kZero = R"({"boosterType":"TimeStop","effectSeconds":0,"swapDurationSeconds":0,"schemaVersion":1})";
// The effect of 5 is positive, but AutoShelf takes its value from the swap duration, and -1 there
// is no override.
const std::string kNegativeSwap =
    R"({"boosterType":"AutoShelf","effectSeconds":5,"swapDurationSeconds":-1,"schemaVersion":1})";

class BoosterEconomyTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        DIVovoziDozo::ServicesLocator::ResetForTests();
        EconomyProgressSync::ResetForTests();
        BoosterEconomyConfigProvider::ResetForTests();
        // Release behaviour is the default here, since a debug build looks past a fresh cache; the
        // test that wants that turns it on itself.
        Engine::App::App::SetDebugBuildOverride(false);
        config = Engine::Assets::Asset::Create<BoostersConfig>();
        config->timeExtendSeconds = 15;
        config->timeStopSeconds = 12;
        config->autoShelfSwapDuration = 0.08f;
    }
    void TearDown() override
    {
        Engine::App::App::SetDebugBuildOverride(std::nullopt);
        DIVovoziDozo::ServicesLocator::ResetForTests();
        EconomyProgressSync::ResetForTests();
        BoosterEconomyConfigProvider::ResetForTests();
    }

    // Drives a task to its end by stepping the host, for 30 frames at the most, so that a stuck
    // task fails the test instead of hanging it. decltype(auto) hands on exactly what Result()
    // returns, a reference included, so use the result in the same expression as the task.
    template <class T> decltype(auto) Run(const Engine::World::Task<T>& task)
    {
        for (int i = 0; i < 30 && !task.IsCompleted(); ++i)
            host.Step();
        EXPECT_TRUE(task.IsCompleted());
        if constexpr (std::is_void_v<T>)
            task.Result();
        else
            return task.Result();
    }

    // The cloud up with a signed-in player, the cloud-backed economy registered, the economy configuration given.
    void StartEconomy(const std::string& economy)
    {
        Run(Engine::Cloud::Cloud::InitializeAsync({}));
        Run(Engine::Cloud::Auth::SignInAnonymouslyAsync());
        Engine::Cloud::CloudProject::SetEconomyConfiguration(economy);
        DIVovoziDozo::ServicesLocator::Register<DIVovoziDozo::Services::Economy::IEconomyService>(
            std::make_shared<DIVovoziDozo::Services::Economy::NimboEconomyService>());
    }

    // Writes a cache holding just the time extend entry, so the other two durations fall back to
    // the asset. The age is subtracted from the current minute: 700 gives a stamp 700 minutes old,
    // -30 one that lies half an hour ahead.
    void StoreCache(int ageMinutes, int schemaVersion = 1, float timeExtendSeconds = 25)
    {
        const int stamp = BoosterEconomyConfigProvider::CurrentEpochMinutes() - ageMinutes;
        Preferences::SetString(BoosterEconomyConfigProvider::CacheKey,
                               Engine::Core::Format(R"({{"cacheSchemaVersion":{0},"cacheEpochMinutes":{1},)"
                                                    R"("timeExtend":{{"boosterType":"TimeExtend","effectSeconds":{2},)"
                                                    R"("swapDurationSeconds":0,"schemaVersion":1}}}})",
                                                    schemaVersion, stamp, timeExtendSeconds));
    }

    // A running total of sync calls, so the table test takes the difference between before and
    // after.
    static int Syncs() { return CloudFaults::CallCount("Economy.SyncConfig"); }

    Engine::App::TestHost host;
    Engine::Assets::AssetRef<BoostersConfig> config;
};

void ExpectDurations(const BoosterDurations& d, float timeExtend, float timeStop, float swap)
{
    EXPECT_FLOAT_EQ(d.TimeExtendSeconds(), timeExtend);
    EXPECT_FLOAT_EQ(d.TimeStopSeconds(), timeStop);
    EXPECT_FLOAT_EQ(d.AutoShelfSwapDuration(), swap);
}

TEST_F(BoosterEconomyTest, OnlyPositiveItemValuesOverrideTheConfiguration)
{
    StartEconomy(EconomyWith(kTwentySeconds, kZero, kNegativeSwap));
    Log::ScopedCapture log;
    // The time extend item gives 20. Zero and -1 are not positive, so time stop keeps the asset's
    // 12 and the shelf its 0.08.
    ExpectDurations(Run(BoosterEconomyConfigProvider::GetDurationsAsync(config.Get(), true)), 20, 12, 0.08f);
    EXPECT_TRUE(log.Contains("[QLX_BOOSTERS_ECONOMY] Override timeExtendSeconds=20."));
    EXPECT_FALSE(log.Contains("Override timeStopSeconds"));
    EXPECT_FALSE(log.Contains("Override autoShelfSwapDuration"));
    EXPECT_TRUE(log.Contains("[QLX_BOOSTERS_ECONOMY] Item 'TIME_EXTEND' parsed boosterType='TimeExtend' "
                             "effectSeconds=20 swapDurationSeconds=0 schemaVersion=1."));
    // What the economy gave is kept for the next start.
    EXPECT_NE(Preferences::GetString(BoosterEconomyConfigProvider::CacheKey).find(R"("cacheSchemaVersion":1)"),
              std::string::npos);
    BoosterEconomyItemPayload payload;
    EXPECT_TRUE(BoosterEconomyConfigProvider::TryGetCachedPayload("TIME_EXTEND", payload));
    EXPECT_FLOAT_EQ(payload.effectSeconds, 20);
    // A payload is kept even when its zero overrides nothing. The lookup is by exact id: lower
    // case finds nothing, and neither does an id the economy did not give.
    EXPECT_TRUE(BoosterEconomyConfigProvider::TryGetCachedPayload("TIME_PAUSE", payload));
    EXPECT_FALSE(BoosterEconomyConfigProvider::TryGetCachedPayload("time_extend", payload));
    EXPECT_FALSE(BoosterEconomyConfigProvider::TryGetCachedPayload("HINT", payload));
}

TEST_F(BoosterEconomyTest, AnItemWithoutCustomDataLeavesItsEntryEmpty)
{
    StartEconomy(EconomyWith(kTwentySeconds, "", ""));
    Log::ScopedCapture log;
    ExpectDurations(Run(BoosterEconomyConfigProvider::GetDurationsAsync(config.Get(), true)), 20, 12, 0.08f);
    EXPECT_TRUE(
        log.Contains(Engine::Core::LogType::Warning, "[QLX_BOOSTERS_ECONOMY] Item 'TIME_PAUSE' has no custom data."));
    EXPECT_TRUE(
        log.Contains(Engine::Core::LogType::Warning, "[QLX_BOOSTERS_ECONOMY] Item 'AUTO_SHELF' has no custom data."));
    BoosterEconomyItemPayload payload;
    // An item without custom data leaves no payload to return, unlike one whose values are zero.
    EXPECT_FALSE(BoosterEconomyConfigProvider::TryGetCachedPayload("AUTO_SHELF", payload));
}

TEST_F(BoosterEconomyTest, AFreshReleaseCacheIsUsedWithoutTheEconomyAndAStaleOneIsRebuilt)
{
    struct Case
    {
        const char* name;
        int ageMinutes;
        bool economyHasData;
        int syncs;
        float timeExtend;
    };
    // The limit lies between 700 and 800 minutes. A fresh cache saves the sync altogether, a stale
    // one costs one, and if that brings no usable item the old 25 is kept rather than the asset's
    // 15.
    const std::vector<Case> cases = {
        {"700 minutes: fresh", 700, true, 0, 25},
        {"800 minutes: rebuilt from the economy", 800, true, 1, 20},
        {"800 minutes, the rebuild finds nothing: the stale cache stands", 800, false, 1, 25},
        {"stamped in the future: stale", -30, true, 1, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fixture is set up once per test, not per row, so each row rebuilds it by hand along
        // with the cloud and the preferences. The cache has to be stored after the preferences are
        // reset, or it would be wiped.
        TearDown();
        SetUp();
        Engine::Cloud::Cloud::ResetForTests();
        Preferences::ResetForTests();
        StartEconomy(c.economyHasData ? EconomyWith(kTwentySeconds, kZero, "") : EconomyWith("", "", ""));
        StoreCache(c.ageMinutes);
        const int syncsBefore = Syncs();
        ExpectDurations(Run(BoosterEconomyConfigProvider::GetDurationsAsync(config.Get(), true)), c.timeExtend, 12,
                        0.08f);
        EXPECT_EQ(Syncs() - syncsBefore, c.syncs);
    }
}

TEST_F(BoosterEconomyTest, InADebugBuildTheCacheIsOnlyAFallback)
{
    Engine::App::App::SetDebugBuildOverride(true);
    StartEconomy(EconomyWith(kTwentySeconds, "", ""));
    StoreCache(1, 1, 25);
    // The cache is one minute old and a release build would return its 25; here the economy's 20
    // wins.
    ExpectDurations(Run(BoosterEconomyConfigProvider::GetDurationsAsync(config.Get(), true)), 20, 12, 0.08f);
    EXPECT_EQ(Syncs(), 1);
    // The economy is read once per run: a second look uses what the first built.
    Log::ScopedCapture log;
    ExpectDurations(Run(BoosterEconomyConfigProvider::GetDurationsAsync(config.Get(), true)), 20, 12, 0.08f);
    // The capture began after the first look, so an item read again would show up here.
    EXPECT_FALSE(log.Contains("customData="));
}

TEST_F(BoosterEconomyTest, WithoutCloudUseOnlyTheStoredCacheCounts)
{
    // No configuration and no cache: zeros.
    ExpectDurations(Run(BoosterEconomyConfigProvider::GetDurationsAsync(nullptr, false)), 0, 0, 0);
    // Drops what the first look left behind, so that the cache stored next is read.
    BoosterEconomyConfigProvider::ResetForTests();
    StoreCache(5000, 1, 25);
    // 5000 minutes is far past the limit, yet age does not matter when the cloud may not be used:
    // 25 still beats the asset's 15.
    ExpectDurations(Run(BoosterEconomyConfigProvider::GetDurationsAsync(config.Get(), false)), 25, 12, 0.08f);
    EXPECT_EQ(Syncs(), 0);
    EXPECT_FALSE(Run(BoosterEconomyConfigProvider::ForceRefreshAsync(false)));
}

TEST_F(BoosterEconomyTest, AStoredCacheOfAnotherSchemaOrUnreadableTextIsIgnored)
{
    // Just one minute old, so the schema version 2 is the one thing that rules it out.
    StoreCache(1, 2, 25);
    ExpectDurations(Run(BoosterEconomyConfigProvider::GetDurationsAsync(config.Get(), false)), 15, 12, 0.08f);
    BoosterEconomyItemPayload payload;
    EXPECT_FALSE(BoosterEconomyConfigProvider::TryGetCachedPayload("TIME_EXTEND", payload));

    BoosterEconomyConfigProvider::ResetForTests();
    Preferences::SetString(BoosterEconomyConfigProvider::CacheKey, "{not json");
    Log::ScopedCapture log;
    ExpectDurations(Run(BoosterEconomyConfigProvider::GetDurationsAsync(config.Get(), false)), 15, 12, 0.08f);
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Warning, "[Boosters] Failed to parse economy cache: "));
}

TEST_F(BoosterEconomyTest, AForcedRefreshRebuildsEvenAfterTheRunsOneRead)
{
    StartEconomy(EconomyWith(kTwentySeconds, "", ""));
    ExpectDurations(Run(BoosterEconomyConfigProvider::GetDurationsAsync(config.Get(), true)), 20, 12, 0.08f);
    Engine::Cloud::CloudProject::SetEconomyConfiguration(EconomyWith(
        R"({"boosterType":"TimeExtend","effectSeconds":30,"swapDurationSeconds":0,"schemaVersion":1})", "", ""));
    // The configuration is synced once per run, so the refresh reads what that sync brought.
    Log::ScopedCapture log;
    // True means that the rebuild ran through, not that values changed: the payload stays 20
    // although the cloud configuration now says 30, and the sync count stays 1.
    EXPECT_TRUE(Run(BoosterEconomyConfigProvider::ForceRefreshAsync(true)));
    EXPECT_TRUE(log.Contains("[QLX_BOOSTERS_ECONOMY] Force refresh requested (allowNimbo=True)."));
    EXPECT_TRUE(log.Contains("[QLX_BOOSTERS_ECONOMY] Force refresh completed."));
    BoosterEconomyItemPayload payload;
    ASSERT_TRUE(BoosterEconomyConfigProvider::TryGetCachedPayload("TIME_EXTEND", payload));
    EXPECT_FLOAT_EQ(payload.effectSeconds, 20);
    EXPECT_EQ(Syncs(), 1);
}

TEST_F(BoosterEconomyTest, AFailedSyncIsNoAttemptAndFallsBackToTheConfiguration)
{
    // Signed out: the cloud-backed economy is unavailable, so nothing syncs.
    Run(Engine::Cloud::Cloud::InitializeAsync({}));
    DIVovoziDozo::ServicesLocator::Register<DIVovoziDozo::Services::Economy::IEconomyService>(
        std::make_shared<DIVovoziDozo::Services::Economy::NimboEconomyService>());
    Log::ScopedCapture log;
    ExpectDurations(Run(BoosterEconomyConfigProvider::GetDurationsAsync(config.Get(), true)), 15, 12, 0.08f);
    // The failure is not remembered as the run's one read, so the later look is not skipped: after
    // the sign-in the result moves from 15 to 20 without a reset of the provider.
    EXPECT_FALSE(Run(BoosterEconomyConfigProvider::ForceRefreshAsync(true)));
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Warning, "[QLX_BOOSTERS_ECONOMY] Economy config sync failed."));
    // Once signed in, the next look tries again.
    Run(Engine::Cloud::Auth::SignInAnonymouslyAsync());
    Engine::Cloud::CloudProject::SetEconomyConfiguration(EconomyWith(kTwentySeconds, "", ""));
    ExpectDurations(Run(BoosterEconomyConfigProvider::GetDurationsAsync(config.Get(), true)), 20, 12, 0.08f);
}

} // namespace
} // namespace QLX::Playground
