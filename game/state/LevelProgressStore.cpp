/*
 * Reads the progress payload from the preferences, turns it into the record the game works with,
 * and writes changes back. LoadLocal parses the text, and ToProgressData cleans the result for
 * callers. SaveAsync goes the other way, filling gaps and merging levels from what LoadLocal finds
 * before it serializes. LoadAsync joins both directions: it starts from the local record, waits
 * for PlayerStateCache to refresh, overwrites what the cache holds and saves the outcome.
 * LoadLocal and SaveAsync share one remembered parse, so a text that either of them has just
 * handled is not parsed again.
 */
#include "game/state/LevelProgressStore.h"

#include "game/state/PlayerStateCache.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/io/Json.h"
#include "platform/io/JsonFieldReader.h"
#include "platform/io/JsonValue.h"
#include "platform/prefs/Preferences.h"

#include <algorithm>
#include <exception>
#include <map>

namespace QLX::Runtime
{

using Engine::Core::Log;
using Engine::Prefs::Preferences;
using QLX::Playground::PlayerStateCache;
namespace Strings = Engine::Core::Strings;

namespace
{

// The last payload text read or written, with what it parses to. Every call still reads the store afresh; only the
// parse of a text seen before is skipped, which keeps repeated saves of unchanged progress cheap.
struct ParsedPayload
{
    std::string text;
    LocalProgressData data;
    // False until the first Remember; LoadLocal ignores text and data before that.
    bool valid = false;
};

ParsedPayload& LastParsed()
{
    static ParsedPayload parsed;
    return parsed;
}

// Text and data must describe the same payload, because LoadLocal returns the data for an equal
// text without looking at it again.
void Remember(const std::string& text, const LocalProgressData& data)
{
    ParsedPayload& parsed = LastParsed();
    parsed.text = text;
    parsed.data = data;
    parsed.valid = true;
}

// `storedText`, when given, receives the text as stored (for the write-on-change check).
LocalProgressData LoadLocal(std::string* storedText = nullptr)
{
    std::string text = Preferences::GetString(LevelProgressStore::PayloadKey, "");
    LocalProgressData local;
    // A blank payload yields a default record and is not remembered. The raw text still goes to
    // the caller, so SaveAsync compares against what is really stored.
    if (Strings::IsNullOrWhiteSpace(text))
    {
        if (storedText != nullptr)
            *storedText = std::move(text);
        return local;
    }
    // The full text is the key, so a payload changed by other means fails the comparison and is
    // parsed again.
    if (const ParsedPayload& parsed = LastParsed(); parsed.valid && parsed.text == text)
    {
        if (storedText != nullptr)
            *storedText = std::move(text);
        return parsed.data;
    }
    // Copied rather than moved, since the parser and Remember below still need the text.
    if (storedText != nullptr)
        *storedText = text;
    try
    {
        const Engine::IO::JsonValue root = Engine::IO::JsonValue::Parse(text);
        // The JSON literal null means no progress: defaults are returned without a warning.
        if (root.IsNull())
            return local;
        if (!root.IsObject())
            throw Engine::Core::JsonError("The progress payload is not a JSON object.");
        Engine::IO::JsonFieldReader reader;
        reader.ReadRecord(root, LocalProgressData::Fields(), &local, "");
        Remember(text, local);
    }
    catch (const std::exception& error)
    {
        Log::Warning(std::string("[LevelProgressStore] LoadAsync local failed: ") + error.what());
        // Returns a fresh record instead of local, which the reader may have filled in part before
        // it threw.
        return LocalProgressData{};
    }
    return local;
}

// Drops entries without a positive level id and limits the rest: stars 5 and coins -4 become 3 and
// 0. Order is kept and repeated ids are not combined; that is the work of MergeLevelEntries.
std::vector<LevelProgressEntry> CleanLevels(const std::vector<LevelProgressEntry>& levels)
{
    std::vector<LevelProgressEntry> out;
    out.reserve(levels.size());
    for (const auto& entry : levels)
        if (entry.levelId > 0)
            out.emplace_back(entry.levelId, std::clamp(entry.stars, 0, 3), std::max(entry.bestCoins, 0));
    return out;
}

// Drops entries with a blank id and trims the others. Stars have a floor of 0 but no upper limit
// here, unlike the three per level.
std::vector<EnvironmentStarsEntry> CleanEnvironments(const std::vector<EnvironmentStarsEntry>& entries)
{
    std::vector<EnvironmentStarsEntry> out;
    out.reserve(entries.size());
    for (const auto& entry : entries)
        if (!Strings::IsNullOrWhiteSpace(entry.envId))
            out.emplace_back(Strings::Trim(entry.envId), std::max(entry.stars, 0));
    return out;
}

// Counts and lists are cleaned on the way out, while name, avatar, locale and volumes pass through
// as stored. SaveAsync is where the volumes are limited.
LevelProgressData ToProgressData(const LocalProgressData& local)
{
    LevelProgressData data;
    data.lastSelectedLevelId = local.lastSelectedLevelId;
    data.adsRemoved = local.adsRemoved;
    data.boostersSeedVersion = local.boostersSeedVersion;
    data.musicVolume = local.musicVolume;
    data.sfxVolume = local.sfxVolume;
    data.displayName = local.displayName;
    data.avatarId = local.avatarId;
    data.localeCode = local.localeCode;
    data.levels = CleanLevels(local.levels);
    data.environmentStars = CleanEnvironments(local.environmentStars);
    data.coins = std::max(local.coins, 0);
    data.totalStars = std::max(local.totalStars, 0);
    data.lastCompletedLevelId = std::max(local.lastCompletedLevelId, 0);
    data.timeExtendCount = std::max(local.timeExtendCount, 0);
    data.timeStopCount = std::max(local.timeStopCount, 0);
    data.autoShelfCount = std::max(local.autoShelfCount, 0);
    return data;
}

// Highest stars and best coins per level, in the order each level first appears (stored entries first).
std::vector<LevelProgressEntry> MergeLevelEntries(const std::vector<LevelProgressEntry>& stored,
                                                  const std::vector<LevelProgressEntry>& incoming, bool replace)
{
    // Replacing ignores the stored list altogether, so a level missing from incoming disappears
    // from the payload.
    if (replace)
        return CleanLevels(incoming);
    std::vector<LevelProgressEntry> merged;
    merged.reserve(std::max(stored.size(), incoming.size()));
    std::map<int32_t, size_t> index;
    const auto add = [&](const LevelProgressEntry& entry)
    {
        if (entry.levelId <= 0)
            return;
        const int32_t stars = std::max(std::min(entry.stars, 3), 0);
        const int32_t coins = std::max(entry.bestCoins, 0);
        // The current size of merged is the position a new entry will take. If the level is
        // already indexed, try_emplace leaves its position alone and the entry found there is
        // raised instead.
        const auto [it, added] = index.try_emplace(entry.levelId, merged.size());
        if (added)
        {
            merged.emplace_back(entry.levelId, stars, coins);
            return;
        }
        LevelProgressEntry& kept = merged[it->second];
        // Each value is raised on its own: 2 stars with 40 coins, then 1 star with 60 coins, gives
        // 2 stars with 60 coins.
        kept.stars = std::max(kept.stars, stars);
        kept.bestCoins = std::max(kept.bestCoins, coins);
    };
    for (const auto& entry : stored)
        add(entry);
    for (const auto& entry : incoming)
        add(entry);
    return merged;
}

} // namespace

LevelProgressData LevelProgressStore::LoadLocalOnly()
{
    const LocalProgressData local = LoadLocal();
    LevelProgressData data = ToProgressData(local);
    data.Normalize();
    // Normalize may leave a total different from the stored one, so the larger wins: 9 after
    // Normalize and 12 stored gives 12. The 0 guards against negative stored values.
    data.totalStars = std::max({data.totalStars, local.totalStars, 0});
    data.lastCompletedLevelId = std::max({data.lastCompletedLevelId, local.lastCompletedLevelId, 0});
    return data;
}

Engine::World::Task<LevelProgressData> LevelProgressStore::LoadAsync(Engine::World::CancellationToken token)
{
    return LoadAsync({}, true, token);
}

Engine::World::Task<LevelProgressData> LevelProgressStore::LoadAsync(std::vector<int32_t> levelIds,
                                                                     Engine::World::CancellationToken token)
{
    return LoadAsync(std::move(levelIds), true, token);
}

Engine::World::Task<LevelProgressData> LevelProgressStore::LoadAsync(std::vector<int32_t> levelIds,
                                                                     bool includeProgressSummary,
                                                                     Engine::World::CancellationToken token)
{
    LevelProgressData data = ToProgressData(LoadLocal());
    data.Normalize();

    // The ids are passed as a copy because they are needed again below to pick the levels. The
    // final false lets the cache skip whatever it already holds while online.
    const bool refreshed = co_await PlayerStateCache::RefreshAsync(levelIds, includeProgressSummary, token, false);

    // Used whatever the refresh reported, so a cached wallet counts even when the server gave no
    // answer. With no wallet cached, the local counts stay.
    if (const auto wallet = PlayerStateCache::Wallet())
    {
        data.coins = wallet->coins;
        data.timeExtendCount = wallet->timeExtend;
        data.timeStopCount = wallet->timeStop;
        data.autoShelfCount = wallet->autoShelf;
    }
    if (const auto summary = PlayerStateCache::ProgressSummary())
    {
        data.totalStars = summary->totalStars;
        data.lastCompletedLevelId = summary->lastCompletedLevelId;
    }
    // With ids given, the local levels are replaced by the cache's results for them; an empty list
    // keeps the local ones.
    if (!levelIds.empty())
    {
        std::vector<LevelProgressEntry> levels;
        for (const int32_t id : levelIds)
        {
            if (id <= 0)
                continue;
            int32_t stars = 0;
            int32_t bestCoins = 0;
            const bool hasStars = PlayerStateCache::TryGetLevelStars(id, stars);
            const bool hasCoins = PlayerStateCache::TryGetLevelBestCoins(id, bestCoins);
            // A level with nothing achieved is left out: 0 stars and 30 coins is kept, 0 and 0 is
            // not. A failed lookup sets its value to 0, so both numbers are usable here.
            if ((hasStars && stars > 0) || (hasCoins && bestCoins > 0))
                levels.emplace_back(id, stars, bestCoins);
        }
        data.levels = std::move(levels);
    }

    // Saved by merging, because data may hold only the requested levels and replacing would erase
    // the others from the store. The refresh also reports true without an answer if a wallet is
    // cached.
    if (refreshed)
        co_await SaveAsync(data, token, false);
    co_return data;
}

Engine::World::Task<> LevelProgressStore::SaveAsync(const LevelProgressData& data,
                                                    Engine::World::CancellationToken token, bool replaceStoredLevels)
{
    // Stands outside the try so that cancellation reaches the caller instead of being logged as a
    // failed save.
    token.ThrowIfCancellationRequested();
    try
    {
        std::string storedText;
        const LocalProgressData stored = LoadLocal(&storedText);
        LocalProgressData next;
        // A blank name or avatar means "not given" and keeps the stored one. The locale below has
        // no such fallback and is written as it comes.
        next.displayName = Strings::IsNullOrWhiteSpace(data.displayName) ? stored.displayName : data.displayName;
        next.avatarId = Strings::IsNullOrWhiteSpace(data.avatarId) ? stored.avatarId : data.avatarId;
        next.lastSelectedLevelId = data.lastSelectedLevelId;
        next.adsRemoved = data.adsRemoved;
        next.boostersSeedVersion = data.boostersSeedVersion;
        next.musicVolume = std::clamp(data.musicVolume, 0.0f, 1.0f);
        next.sfxVolume = std::clamp(data.sfxVolume, 0.0f, 1.0f);
        next.localeCode = data.localeCode;
        next.levels = MergeLevelEntries(stored.levels, data.levels, replaceStoredLevels);
        // Environment stars are not merged like levels: the incoming list takes the place of the
        // stored one.
        next.environmentStars = CleanEnvironments(data.environmentStars);
        next.coins = std::max(data.coins, 0);
        next.totalStars = std::max(data.totalStars, 0);
        next.lastCompletedLevelId = std::max(data.lastCompletedLevelId, 0);
        next.timeExtendCount = std::max(data.timeExtendCount, 0);
        next.timeStopCount = std::max(data.timeStopCount, 0);
        next.autoShelfCount = std::max(data.autoShelfCount, 0);

        const std::string text = Engine::IO::Json::ToJson(next);
        // Unchanged progress costs one read: the store and its flush to disk are touched only on a change.
        if (text != storedText)
        {
            Preferences::SetString(PayloadKey, text);
            Preferences::Save();
            // Comes after the write, so an exception while storing leaves the remembered parse as
            // it was. The next load of this text then skips parsing.
            Remember(text, next);
        }
    }
    catch (const std::exception& error)
    {
        Log::Warning(std::string("[LevelProgressStore] SaveAsync local failed: ") + error.what());
    }
    return Engine::World::Task<>::CompletedTask();
}

} // namespace QLX::Runtime
