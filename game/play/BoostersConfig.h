#pragma once

#include "platform/assets/Asset.h"

#include <cstdint>

namespace Engine::Core
{
class FieldList;
}

namespace QLX::Playground
{

// The authored booster settings: the level from which each booster is available and its effect durations. One
// instance is made active at boot; the unlock checks by level read it (or the default levels without one).
class BoostersConfig : public Engine::Assets::Asset
{
  public:
    static constexpr const char* TypeName = "QLX.Playground.BoostersConfig";
    static constexpr const char* ResourcePath = "Boosters/BoostersConfig";

    static constexpr std::int32_t DefaultTimeExtendUnlockLevel = 8;
    static constexpr std::int32_t DefaultTimeStopUnlockLevel = 16;
    static constexpr std::int32_t DefaultAutoShelfUnlockLevel = 22;

    // Stored in the asset; nothing reads them.
    std::int32_t seedVersion = 1;
    std::int32_t initialTimeExtendCount = 0;
    std::int32_t initialTimeStopCount = 0;
    std::int32_t initialAutoShelfCount = 0;

    std::int32_t timeExtendUnlockLevel = DefaultTimeExtendUnlockLevel;
    std::int32_t timeStopUnlockLevel = DefaultTimeStopUnlockLevel;
    std::int32_t autoShelfUnlockLevel = DefaultAutoShelfUnlockLevel;
    float timeExtendSeconds = 15;
    float timeStopSeconds = 15;
    float autoShelfSwapDuration = 0.08f;

    // May be none.
    static BoostersConfig* ActiveConfig();
    static void SetActiveConfig(BoostersConfig* config);

    // The field, raised to 1.
    std::int32_t ResolveTimeExtendUnlockLevel() const;
    std::int32_t ResolveTimeStopUnlockLevel() const;
    std::int32_t ResolveAutoShelfUnlockLevel() const;
    // The default level without a configuration.
    static std::int32_t ResolveTimeExtendUnlockLevel(const BoostersConfig* config);
    static std::int32_t ResolveTimeStopUnlockLevel(const BoostersConfig* config);
    static std::int32_t ResolveAutoShelfUnlockLevel(const BoostersConfig* config);

    // max(levelId, 0) >= max(unlockLevel, 1): level 0 and negative ids are never unlocked.
    static bool IsUnlockedForLevel(std::int32_t levelId, std::int32_t unlockLevel);
    static bool IsTimeExtendUnlockedForLevel(std::int32_t levelId, const BoostersConfig* config);
    static bool IsTimeStopUnlockedForLevel(std::int32_t levelId, const BoostersConfig* config);
    static bool IsAutoShelfUnlockedForLevel(std::int32_t levelId, const BoostersConfig* config);

    static const Engine::Core::FieldList& Fields();
    // Idempotent.
    static void RegisterType();
    static void ResetForTests();
};

// The three effect durations in use for a level.
class BoosterDurations
{
  public:
    BoosterDurations(float timeExtendSeconds, float timeStopSeconds, float autoShelfSwapDuration)
        : _timeExtendSeconds(timeExtendSeconds), _timeStopSeconds(timeStopSeconds),
          _autoShelfSwapDuration(autoShelfSwapDuration)
    {
    }

    float TimeExtendSeconds() const { return _timeExtendSeconds; }
    float TimeStopSeconds() const { return _timeStopSeconds; }
    float AutoShelfSwapDuration() const { return _autoShelfSwapDuration; }

  private:
    float _timeExtendSeconds;
    float _timeStopSeconds;
    float _autoShelfSwapDuration;
};

} // namespace QLX::Playground

namespace QLX::Runtime
{
class LevelProgressData;
}

namespace QLX::Playground
{

// Booster counts taken straight off a progress record. Nothing in the game spends through these (counts are spent
// as match deltas); they stay for tools that edit a record by hand.
class BoostersInventory
{
  public:
    // False for no record or a count of 0 or less; otherwise one less and true.
    static bool TryConsumeTimeExtend(Runtime::LevelProgressData* data);
    static bool TryConsumeTimeStop(Runtime::LevelProgressData* data);
    static bool TryConsumeAutoShelf(Runtime::LevelProgressData* data);
};

} // namespace QLX::Playground
