/*
 * Looks up, changes and cleans the player's progress, and builds the field tables of its stored
 * form. Levels and environments are plain vectors searched from the front, so with duplicates the
 * first entry answers until Normalize merges them. Getters limit what they return and leave the
 * stored value alone, while setters store the limited value. totalStars and lastCompletedLevelId
 * are derived from the levels: SetStars and Normalize refresh them, but code that edits the vector
 * directly has to call RecomputeTotals itself.
 */
#include "game/state/LevelProgressData.h"

#include "platform/core/Fields.h"
#include "platform/core/Strings.h"

#include <algorithm>
#include <map>

namespace QLX::Runtime
{

using Engine::Core::FieldList;
namespace Strings = Engine::Core::Strings;

namespace
{

// Folds only ASCII letters, whatever the locale: "Room-A" becomes "room-a", and the bytes of other
// UTF-8 characters pass through unchanged.
std::string FoldCase(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return out;
}

} // namespace

const FieldList& LevelProgressEntry::Fields()
{
    static const FieldList list = FieldList::Of<LevelProgressEntry>()
                                      .Add("levelId", &LevelProgressEntry::levelId)
                                      .Add("stars", &LevelProgressEntry::stars)
                                      .Add("bestCoins", &LevelProgressEntry::bestCoins);
    return list;
}

const FieldList& EnvironmentStarsEntry::Fields()
{
    static const FieldList list = FieldList::Of<EnvironmentStarsEntry>()
                                      .Add("envId", &EnvironmentStarsEntry::envId)
                                      .Add("stars", &EnvironmentStarsEntry::stars);
    return list;
}

const FieldList& LocalProgressData::Fields()
{
    // The entries follow the struct's declaration order, so a reordering has to be made in both
    // places. LevelProgressData's version has no entry here.
    static const FieldList list = FieldList::Of<LocalProgressData>()
                                      .Add("lastSelectedLevelId", &LocalProgressData::lastSelectedLevelId)
                                      .Add("adsRemoved", &LocalProgressData::adsRemoved)
                                      .Add("displayName", &LocalProgressData::displayName)
                                      .Add("avatarId", &LocalProgressData::avatarId)
                                      .Add("musicVolume", &LocalProgressData::musicVolume)
                                      .Add("sfxVolume", &LocalProgressData::sfxVolume)
                                      .Add("localeCode", &LocalProgressData::localeCode)
                                      .Add("boostersSeedVersion", &LocalProgressData::boostersSeedVersion)
                                      .Add("levels", &LocalProgressData::levels)
                                      .Add("environmentStars", &LocalProgressData::environmentStars)
                                      .Add("coins", &LocalProgressData::coins)
                                      .Add("totalStars", &LocalProgressData::totalStars)
                                      .Add("lastCompletedLevelId", &LocalProgressData::lastCompletedLevelId)
                                      .Add("timeExtendCount", &LocalProgressData::timeExtendCount)
                                      .Add("timeStopCount", &LocalProgressData::timeStopCount)
                                      .Add("autoShelfCount", &LocalProgressData::autoShelfCount);
    return list;
}

int32_t LevelProgressData::GetStars(int32_t levelId) const
{
    if (levelId <= 0)
        return 0;
    // An unknown level reads as 0, the same as a level played without stars. A stored 5 reads as
    // 3.
    for (const auto& entry : levels)
        if (entry.levelId == levelId)
            return std::clamp(entry.stars, 0, 3);
    return 0;
}

int32_t LevelProgressData::GetBestCoins(int32_t levelId) const
{
    if (levelId <= 0)
        return 0;
    for (const auto& entry : levels)
        if (entry.levelId == levelId)
            return std::max(entry.bestCoins, 0);
    return 0;
}

bool LevelProgressData::IsCompleted(int32_t levelId) const
{
    return GetStars(levelId) > 0;
}

void LevelProgressData::SetStars(int32_t levelId, int32_t stars)
{
    if (levelId <= 0)
        return;
    const int32_t value = std::clamp(stars, 0, 3);
    const auto it = std::find_if(levels.begin(), levels.end(), [&](const auto& e) { return e.levelId == levelId; });
    // An existing entry keeps its best coins; a new one starts with 0 of them.
    if (it != levels.end())
        it->stars = value;
    else
        levels.emplace_back(levelId, value, 0);
    RecomputeTotals();
}

int32_t LevelProgressData::GetEnvironmentStars(std::string_view envId) const
{
    if (Strings::IsNullOrWhiteSpace(envId))
        return 0;
    // The query is trimmed and folded but the stored id is only folded, so stored ids are expected
    // to be trimmed already. SetEnvironmentStars and Normalize both store them that way.
    const std::string key = FoldCase(Strings::Trim(envId));
    for (const auto& entry : environmentStars)
        if (FoldCase(entry.envId) == key)
            return std::max(entry.stars, 0);
    return 0;
}

void LevelProgressData::SetEnvironmentStars(std::string_view envId, int32_t stars)
{
    if (Strings::IsNullOrWhiteSpace(envId))
        return;
    const std::string id = Strings::Trim(envId);
    const std::string key = FoldCase(id);
    // Only the lower bound applies: unlike a level, an environment may hold more than 3 stars.
    const int32_t value = std::max(stars, 0);
    for (auto& entry : environmentStars)
        if (FoldCase(entry.envId) == key)
        {
            // The newest spelling replaces the stored one, whereas Normalize keeps the first it
            // meets.
            entry.envId = id;
            entry.stars = value;
            return;
        }
    environmentStars.emplace_back(id, value);
}

void LevelProgressData::Normalize()
{
    {
        // Keyed by the trimmed id ignoring case; the first spelling stays, the last stars win.
        std::vector<EnvironmentStarsEntry> merged;
        // Maps the folded id to a position in merged. A position stays valid when the vector
        // grows, which a pointer would not.
        std::map<std::string, size_t> index;
        for (const auto& entry : environmentStars)
        {
            if (Strings::IsNullOrWhiteSpace(entry.envId))
                continue;
            const std::string id = Strings::Trim(entry.envId);
            // The current size is the position a new entry is about to take. With " Attic" at 4
            // stars followed by "attic" at 2, the first adds "Attic" at position 0 and the second
            // finds that position, leaving "Attic" with 2.
            const auto [it, added] = index.try_emplace(FoldCase(id), merged.size());
            if (added)
                merged.emplace_back(id, std::max(entry.stars, 0));
            else
                merged[it->second].stars = std::max(entry.stars, 0);
        }
        environmentStars = std::move(merged);
    }
    {
        std::vector<LevelProgressEntry> merged;
        std::map<int32_t, size_t> index;
        for (const auto& entry : levels)
        {
            if (entry.levelId <= 0)
                continue;
            const int32_t stars = std::max(std::min(entry.stars, 3), 0);
            const int32_t coins = std::max(entry.bestCoins, 0);
            // Stars and coins are merged separately, so the kept entry may combine two results:
            // level 5 with 2 stars and 10 coins, then with 1 star and 40 coins, ends as 2 stars
            // and 40 coins. Entries stay in the order their ids first appeared.
            const auto [it, added] = index.try_emplace(entry.levelId, merged.size());
            if (added)
            {
                merged.emplace_back(entry.levelId, stars, coins);
                continue;
            }
            LevelProgressEntry& kept = merged[it->second];
            kept.stars = std::max(kept.stars, stars);
            kept.bestCoins = std::max(kept.bestCoins, coins);
        }
        levels = std::move(merged);
    }
    lastSelectedLevelId = std::max(lastSelectedLevelId, 1);
    // Has to follow the merge above, or a level listed twice would count twice in the total.
    RecomputeTotals();
    musicVolume = std::clamp(musicVolume, 0.0f, 1.0f);
    sfxVolume = std::clamp(sfxVolume, 0.0f, 1.0f);
    timeExtendCount = std::max(timeExtendCount, 0);
    timeStopCount = std::max(timeStopCount, 0);
    autoShelfCount = std::max(autoShelfCount, 0);
    for (auto& entry : levels)
        entry.bestCoins = std::max(entry.bestCoins, 0);
}

void LevelProgressData::RecomputeTotals()
{
    // Summed in 64 bits and capped at the end, so a very long list cannot overflow the 32-bit
    // total.
    int64_t total = 0;
    int32_t lastCompleted = 0;
    for (const auto& entry : levels)
    {
        const int32_t stars = std::clamp(entry.stars, 0, 3);
        total += stars;
        // This is the highest level id with a star, not the one played last. Levels 4, 1 and 7
        // with 1, 3 and 0 stars give a total of 4 and a last completed level of 4. With no stars
        // at all it is 0.
        if (stars >= 1)
            lastCompleted = std::max(lastCompleted, entry.levelId);
    }
    totalStars = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
    lastCompletedLevelId = lastCompleted;
}

} // namespace QLX::Runtime
