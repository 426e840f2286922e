#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Core
{
class FieldList;
}

namespace QLX::Runtime
{

// One level's result.
struct LevelProgressEntry
{
    int32_t levelId = 0;
    int32_t stars = 0;
    int32_t bestCoins = 0;

    LevelProgressEntry() = default;
    LevelProgressEntry(int32_t levelId, int32_t stars, int32_t bestCoins)
        : levelId(levelId), stars(stars), bestCoins(bestCoins)
    {
    }
    static const Engine::Core::FieldList& Fields();
    bool operator==(const LevelProgressEntry&) const = default;
};

// Stars collected in one environment (room variant).
struct EnvironmentStarsEntry
{
    std::string envId;
    int32_t stars = 0;

    EnvironmentStarsEntry() = default;
    EnvironmentStarsEntry(std::string_view envId, int32_t stars) : envId(envId), stars(stars) {}
    static const Engine::Core::FieldList& Fields();
    bool operator==(const EnvironmentStarsEntry&) const = default;
};

// The local progress payload exactly as it is stored (field order is the JSON's).
struct LocalProgressData
{
    int32_t lastSelectedLevelId = 1;
    bool adsRemoved = false;
    std::string displayName;
    std::string avatarId;
    float musicVolume = 1.0f;
    float sfxVolume = 1.0f;
    std::string localeCode;
    int32_t boostersSeedVersion = 0;
    std::vector<LevelProgressEntry> levels;
    std::vector<EnvironmentStarsEntry> environmentStars;
    int32_t coins = 0;
    int32_t totalStars = 0;
    int32_t lastCompletedLevelId = 0;
    int32_t timeExtendCount = 0;
    int32_t timeStopCount = 0;
    int32_t autoShelfCount = 0;

    static const Engine::Core::FieldList& Fields();
};

// The player's progress as the screens work with it; callers change it and hand it back to the store's save.
class LevelProgressData
{
  public:
    int32_t version = 6;
    std::vector<LevelProgressEntry> levels;
    std::vector<EnvironmentStarsEntry> environmentStars;
    int32_t lastSelectedLevelId = 1;
    int32_t coins = 0;
    int32_t totalStars = 0;
    bool adsRemoved = false;
    std::string displayName;
    std::string avatarId;
    float musicVolume = 1.0f;
    float sfxVolume = 1.0f;
    std::string localeCode;
    int32_t lastCompletedLevelId = 0;
    // Carried and stored unchanged.
    int32_t boostersSeedVersion = 0;
    int32_t timeExtendCount = 0;
    int32_t timeStopCount = 0;
    int32_t autoShelfCount = 0;

    int32_t GetStars(int32_t levelId) const;
    int32_t GetBestCoins(int32_t levelId) const;
    bool IsCompleted(int32_t levelId) const;
    // Sets (lower stars replace higher ones) and recomputes the totals.
    void SetStars(int32_t levelId, int32_t stars);
    int32_t GetEnvironmentStars(std::string_view envId) const;
    void SetEnvironmentStars(std::string_view envId, int32_t stars);
    // One entry per level (highest stars and coins) and per environment id ignoring case (last stars win), ids
    // cleaned, totals recomputed from the levels, volumes within 0..1, counts floored at 0.
    void Normalize();
    // totalStars and lastCompletedLevelId from the levels.
    void RecomputeTotals();
};

} // namespace QLX::Runtime
