#pragma once

#include "game/play/BoostersConfig.h"
#include "platform/engine/Task.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::Core
{
class FieldList;
}

namespace QLX::Playground
{

// The custom data of one booster item in the cloud economy; all defaults means the item gave none.
struct BoosterEconomyItemPayload
{
    std::string boosterType;
    float effectSeconds = 0;
    float swapDurationSeconds = 0;
    std::int32_t schemaVersion = 0;

    bool IsEmpty() const;
    static const Engine::Core::FieldList& Fields();
};

// The booster durations read from the economy, as stored in the preferences with the minute it was saved.
struct BoosterEconomyCache
{
    static constexpr std::int32_t SchemaVersion = 1;

    std::int32_t cacheSchemaVersion = SchemaVersion;
    std::int32_t cacheEpochMinutes = 0;
    BoosterEconomyItemPayload timeExtend;
    BoosterEconomyItemPayload timeStop;
    BoosterEconomyItemPayload autoShelf;

    static const Engine::Core::FieldList& Fields();
};

// Lays the durations from the cloud economy's booster items over an authored BoostersConfig. The economy is read
// at most once per run unless a refresh is forced; what it gave is cached in the preferences and used unchanged
// while fresh (12 hours; never in a debug build, where the cache is only a fallback). Every failure falls back to
// the configuration's or the last cache's durations. Main thread only.
class BoosterEconomyConfigProvider
{
  public:
    static constexpr const char* CacheKey = "QLX.Boosters.EconomyConfig.v1";
    static constexpr std::int32_t ReleaseMaxCacheAgeMinutes = 720;

    // The durations of `fallback` (zeros without one) with the economy's overrides; the economy is contacted only
    // when allowNimbo is set.
    static Engine::World::Task<BoosterDurations> GetDurationsAsync(const BoostersConfig* fallback, bool allowNimbo);
    // Rebuilds the cache from the economy now; true when one was built.
    static Engine::World::Task<bool> ForceRefreshAsync(bool allowNimbo);
    // The cached entry of "TIME_EXTEND", "TIME_PAUSE" or "AUTO_SHELF" (exact); false for other ids, without a cache
    // or for an empty entry.
    static bool TryGetCachedPayload(std::string_view itemId, BoosterEconomyItemPayload& payload);

    static std::int32_t CurrentEpochMinutes();
    static void ResetForTests();
};

} // namespace QLX::Playground
