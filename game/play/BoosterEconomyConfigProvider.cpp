/*
 * Lets the cloud economy's booster items override the authored booster durations. A request first
 * looks at the in-memory cache, which is filled from the preferences on first use. When that cache
 * is missing or stale and allowNimbo permits it, the economy is synced, its items are parsed into
 * a new cache, and that cache is saved and kept in memory. The three file-level variables hold
 * this state for the whole process, and both the normal load and the forced refresh update them.
 * When a sync or parse fails, a duration request falls back to the older cache or the plain
 * configuration.
 */
#include "game/play/BoosterEconomyConfigProvider.h"

#include "game/shared/EconomyProgressSync.h"
#include "game/state/CloudRecords.h"
#include "platform/app/App.h"
#include "platform/cloud/Economy.h"
#include "platform/core/Clock.h"
#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/io/Json.h"
#include "platform/prefs/Preferences.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace QLX::Playground
{

using Engine::Core::Format;
using Engine::Core::Log;

namespace
{

constexpr const char* kTag = "[QLX_BOOSTERS_ECONOMY]";

// Empty until the preferences or the economy supply a cache; a failed sync or parse leaves the
// earlier value in place.
std::optional<BoosterEconomyCache> g_cache;
// Set once the preferences have been looked at, whatever was found, so text that cannot be parsed
// is not read and warned about again on each request.
bool g_cacheLoaded = false;
// Tells the normal load that a sync has already succeeded in this run, even if no usable item came
// out of it.
bool g_economyAttempted = false;

std::int32_t MaxCacheAgeMinutes()
{
    // 0 does not mean unlimited: IsFresh takes it as "never fresh", so a debug build goes on to
    // the economy whenever allowNimbo lets it.
    return Engine::App::App::IsDebugBuild() ? 0 : BoosterEconomyConfigProvider::ReleaseMaxCacheAgeMinutes;
}

// The limit itself still counts as fresh: in a release build a cache stamped at minute 28333333 is
// fresh at 28334053 (age 720) and stale one minute later. A stamp below 1 is treated as never set.
bool IsFresh(const std::optional<BoosterEconomyCache>& cache)
{
    const std::int32_t maxAge = MaxCacheAgeMinutes();
    if (!cache || maxAge == 0 || cache->cacheEpochMinutes < 1)
        return false;
    // Unsigned, so a time stamp from the future counts as stale.
    const auto age = static_cast<std::uint32_t>(BoosterEconomyConfigProvider::CurrentEpochMinutes() -
                                                static_cast<std::int64_t>(cache->cacheEpochMinutes));
    return age <= static_cast<std::uint32_t>(maxAge);
}

// Returns whether a cache exists at all and reports its age separately through isFresh, because a
// stale cache is still wanted as a fallback. The caller gets a copy, which later changes to
// g_cache do not touch.
bool TryGetCached(std::optional<BoosterEconomyCache>& cache, bool& isFresh)
{
    if (!g_cacheLoaded)
    {
        g_cacheLoaded = true;
        const std::string text = Engine::Prefs::Preferences::GetString(BoosterEconomyConfigProvider::CacheKey);
        if (!Engine::Core::Strings::IsNullOrWhiteSpace(text))
        {
            try
            {
                BoosterEconomyCache stored = Engine::IO::Json::FromJson<BoosterEconomyCache>(text);
                // A cache stored under another schema version is ignored without a warning, which
                // leaves g_cache empty as if nothing had been stored.
                if (stored.cacheSchemaVersion == BoosterEconomyCache::SchemaVersion)
                    g_cache = stored;
            }
            catch (const std::exception& error)
            {
                Log::Warning(std::string("[Boosters] Failed to parse economy cache: ") + error.what());
            }
        }
    }
    cache = g_cache;
    isFresh = IsFresh(g_cache);
    return g_cache.has_value();
}

// An unknown item, missing custom data and malformed JSON each end in a warning and nullopt rather
// than an exception, so one bad item cannot stop the others from being read.
std::optional<BoosterEconomyItemPayload> ReadItemPayload(const std::string& itemId)
{
    if (Engine::Core::Strings::IsNullOrWhiteSpace(itemId))
        return std::nullopt;
    std::optional<Engine::Cloud::InventoryItemDefinition> item;
    try
    {
        item = Engine::Cloud::Economy::GetInventoryItem(itemId);
    }
    catch (const std::exception& error)
    {
        Log::Warning("[Boosters] Economy item '" + itemId + "' not found: " + error.what());
        return std::nullopt;
    }
    if (!item || !item->CustomDataJson || Engine::Core::Strings::IsNullOrWhiteSpace(*item->CustomDataJson))
    {
        Log::Warning(std::string(kTag) + " Item '" + itemId + "' has no custom data.");
        return std::nullopt;
    }
    Log::Info(std::string(kTag) + " Item '" + itemId + "' customData=" + *item->CustomDataJson);
    try
    {
        BoosterEconomyItemPayload payload =
            Engine::IO::Json::FromJson<BoosterEconomyItemPayload>(*item->CustomDataJson);
        Log::Info(Format("{0} Item '{1}' parsed boosterType='{2}' effectSeconds={3} swapDurationSeconds={4} "
                         "schemaVersion={5}.",
                         kTag, itemId, payload.boosterType, payload.effectSeconds, payload.swapDurationSeconds,
                         payload.schemaVersion));
        return payload;
    }
    catch (const std::exception& error)
    {
        Log::Warning("[Boosters] Economy item '" + itemId + "' custom data invalid: " + error.what());
        return std::nullopt;
    }
}

// One readable item is enough to build a cache; nullopt means that none of the three could be
// read.
std::optional<BoosterEconomyCache> BuildCacheFromEconomy()
{
    const auto timeExtend = ReadItemPayload(CloudItemIds::TimeExtend);
    const auto timeStop = ReadItemPayload(CloudItemIds::TimeStop);
    const auto autoShelf = ReadItemPayload(CloudItemIds::AutoShelf);
    if (!timeExtend && !timeStop && !autoShelf)
        return std::nullopt;
    BoosterEconomyCache cache;
    cache.cacheSchemaVersion = BoosterEconomyCache::SchemaVersion;
    cache.cacheEpochMinutes = BoosterEconomyConfigProvider::CurrentEpochMinutes();
    // An unreadable item is stored as a default payload, which IsEmpty recognises, so
    // ApplyOverrides keeps the base duration for that booster.
    cache.timeExtend = timeExtend.value_or(BoosterEconomyItemPayload{});
    cache.timeStop = timeStop.value_or(BoosterEconomyItemPayload{});
    cache.autoShelf = autoShelf.value_or(BoosterEconomyItemPayload{});
    return cache;
}

// Takes the cache by reference so that the copy the caller puts in memory afterwards carries the
// same time stamp as the stored text.
void SaveCache(BoosterEconomyCache& cache)
{
    cache.cacheEpochMinutes = BoosterEconomyConfigProvider::CurrentEpochMinutes();
    const std::string text = Engine::IO::Json::ToJson(cache);
    // Blank output is not written, so the text already in the preferences survives; the caller
    // still uses the new cache in memory.
    if (Engine::Core::Strings::IsNullOrWhiteSpace(text))
        return;
    Engine::Prefs::Preferences::SetString(BoosterEconomyConfigProvider::CacheKey, text);
    Engine::Prefs::Preferences::Save();
}

// Expects TryGetCached to have run before, as GetDurationsAsync does: it does not set
// g_cacheLoaded itself, and a later first read of the preferences could overwrite what it loaded.
Engine::World::Task<bool> TryLoadFromEconomyAsync()
{
    // After one successful sync the answer is simply whether a cache exists, and that may be an
    // older one if the sync gave no usable items.
    if (g_economyAttempted)
        co_return g_cache.has_value();
    if (!co_await EconomyProgressSync::TrySyncEconomyConfigOnceAsync())
        co_return false;
    // Set only after the sync succeeded, so a failed sync can be tried again by the next request.
    g_economyAttempted = true;
    std::optional<BoosterEconomyCache> built = BuildCacheFromEconomy();
    if (!built)
        co_return false;
    SaveCache(*built);
    g_cache = built;
    co_return true;
}

// Each duration is replaced on its own and only by a positive value. With a base of 15, 15 and
// 0.08 and a cache that holds just effectSeconds 20 for timeExtend, the result is 20, 15 and 0.08.
BoosterDurations ApplyOverrides(const BoosterDurations& base, const std::optional<BoosterEconomyCache>& cache)
{
    if (!cache)
        return base;
    float timeExtend = base.TimeExtendSeconds();
    float timeStop = base.TimeStopSeconds();
    float swap = base.AutoShelfSwapDuration();
    // A payload can be non-empty through its type or schema version alone, so the duration needs
    // its own check; otherwise a 0 would replace the authored value.
    if (!cache->timeExtend.IsEmpty() && cache->timeExtend.effectSeconds > 0)
    {
        timeExtend = cache->timeExtend.effectSeconds;
        Log::Info(Format("{0} Override timeExtendSeconds={1}.", kTag, timeExtend));
    }
    if (!cache->timeStop.IsEmpty() && cache->timeStop.effectSeconds > 0)
    {
        timeStop = cache->timeStop.effectSeconds;
        Log::Info(Format("{0} Override timeStopSeconds={1}.", kTag, timeStop));
    }
    // The shelf booster takes its value from swapDurationSeconds; its effectSeconds is not used
    // here.
    if (!cache->autoShelf.IsEmpty() && cache->autoShelf.swapDurationSeconds > 0)
    {
        swap = cache->autoShelf.swapDurationSeconds;
        Log::Info(Format("{0} Override autoShelfSwapDuration={1}.", kTag, swap));
    }
    return BoosterDurations(timeExtend, timeStop, swap);
}

} // namespace

bool BoosterEconomyItemPayload::IsEmpty() const
{
    return boosterType.empty() && effectSeconds == 0 && swapDurationSeconds == 0 && schemaVersion == 0;
}

const Engine::Core::FieldList& BoosterEconomyItemPayload::Fields()
{
    using C = BoosterEconomyItemPayload;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<C>()
                                                    .Add("boosterType", &C::boosterType)
                                                    .Add("effectSeconds", &C::effectSeconds)
                                                    .Add("swapDurationSeconds", &C::swapDurationSeconds)
                                                    .Add("schemaVersion", &C::schemaVersion);
    return list;
}

const Engine::Core::FieldList& BoosterEconomyCache::Fields()
{
    using C = BoosterEconomyCache;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<C>()
                                                    .Add("cacheSchemaVersion", &C::cacheSchemaVersion)
                                                    .Add("cacheEpochMinutes", &C::cacheEpochMinutes)
                                                    .Add("timeExtend", &C::timeExtend)
                                                    .Add("timeStop", &C::timeStop)
                                                    .Add("autoShelf", &C::autoShelf);
    return list;
}

// Whole minutes since the Unix epoch, rounded down: 1700000000 seconds give 28333333. The clamp
// keeps an extreme clock value from wrapping when it is narrowed to 32 bits.
std::int32_t BoosterEconomyConfigProvider::CurrentEpochMinutes()
{
    const std::int64_t minutes = Engine::Core::Clock::UnixSeconds() / 60;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(minutes, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

Engine::World::Task<BoosterDurations> BoosterEconomyConfigProvider::GetDurationsAsync(const BoostersConfig* fallback,
                                                                                      bool allowNimbo)
{
    const BoosterDurations base =
        fallback != nullptr
            ? BoosterDurations(fallback->timeExtendSeconds, fallback->timeStopSeconds, fallback->autoShelfSwapDuration)
            : BoosterDurations(0, 0, 0);
    std::optional<BoosterEconomyCache> cached;
    bool isFresh = false;
    const bool hasCache = TryGetCached(cached, isFresh);
    // Without allowNimbo a stale cache is still preferred to the bare configuration.
    if (hasCache && (isFresh || !allowNimbo))
        co_return ApplyOverrides(base, cached);
    if (!hasCache && !allowNimbo)
        co_return base;
    // Also true when an earlier request already loaded the economy, which is how a debug build,
    // whose cache is never fresh, reuses that result without another sync.
    if (co_await TryLoadFromEconomyAsync() && g_cache)
        co_return ApplyOverrides(base, g_cache);
    // The load failed: `cached` is the stale copy taken above, or empty, in which case
    // ApplyOverrides hands back the base unchanged.
    co_return ApplyOverrides(base, cached);
}

// Skips both the freshness check and g_economyAttempted. On any failure the state and the stored
// cache stay as they were, so durations already in use remain available.
Engine::World::Task<bool> BoosterEconomyConfigProvider::ForceRefreshAsync(bool allowNimbo)
{
    Log::Info(Format("{0} Force refresh requested (allowNimbo={1}).", kTag, allowNimbo));
    if (!allowNimbo)
        co_return false;
    if (!co_await EconomyProgressSync::TrySyncEconomyConfigOnceAsync())
    {
        Log::Warning(std::string(kTag) + " Economy config sync failed.");
        co_return false;
    }
    std::optional<BoosterEconomyCache> built = BuildCacheFromEconomy();
    if (!built)
    {
        Log::Warning(std::string(kTag) + " No booster custom data found.");
        co_return false;
    }
    // Marks the preferences as read, so that a later TryGetCached does not load the stored text
    // over the cache set here.
    g_cacheLoaded = true;
    g_economyAttempted = true;
    SaveCache(*built);
    g_cache = built;
    Log::Info(std::string(kTag) + " Force refresh completed.");
    co_return true;
}

// Ignores the age of the cache, and clears the payload first so that a false result never leaves
// old values in it.
bool BoosterEconomyConfigProvider::TryGetCachedPayload(std::string_view itemId, BoosterEconomyItemPayload& payload)
{
    payload = {};
    std::optional<BoosterEconomyCache> cache;
    bool isFresh = false;
    if (!TryGetCached(cache, isFresh))
        return false;
    const BoosterEconomyItemPayload* entry = nullptr;
    if (itemId == CloudItemIds::TimeExtend)
        entry = &cache->timeExtend;
    else if (itemId == CloudItemIds::TimeStop)
        entry = &cache->timeStop;
    else if (itemId == CloudItemIds::AutoShelf)
        entry = &cache->autoShelf;
    if (entry == nullptr || entry->IsEmpty())
        return false;
    payload = *entry;
    return true;
}

// Clears only the state in memory. Text stored under CacheKey stays and is read again by the next
// lookup.
void BoosterEconomyConfigProvider::ResetForTests()
{
    g_cache.reset();
    g_cacheLoaded = false;
    g_economyAttempted = false;
}

} // namespace QLX::Playground
