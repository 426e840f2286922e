/*
 * Holds the active booster configuration and answers from which level each booster is available.
 * The level checks take a configuration as an argument and do not consult the active one
 * themselves; a null argument selects the built-in default levels. Each check resolves the unlock
 * level first and then compares it in IsUnlockedForLevel, so the rules are the same for all three
 * boosters. The inventory functions are separate and lower a count directly in a progress record.
 */
#include "game/play/BoostersConfig.h"

#include "game/state/LevelProgressData.h"
#include "platform/assets/AssetRef.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/core/Fields.h"

#include <algorithm>

namespace QLX::Playground
{

namespace
{
// A weak handle: a destroyed asset reads as no active configuration.
Engine::Assets::AssetRef<BoostersConfig> g_active;

// Changes the caller's count in place and never takes it below zero: 2 becomes 1 and gives true,
// while 0 or a negative count is left as it is and gives false.
bool TryConsume(std::int32_t& count)
{
    if (count <= 0)
        return false;
    --count;
    return true;
}
} // namespace

BoostersConfig* BoostersConfig::ActiveConfig()
{
    return g_active.Get();
}

void BoostersConfig::SetActiveConfig(BoostersConfig* config)
{
    g_active = config;
}

// The raise happens on reading and leaves the field alone: an authored 0 or -3 counts as level 1,
// and 8 stays 8.
std::int32_t BoostersConfig::ResolveTimeExtendUnlockLevel() const
{
    return std::max(timeExtendUnlockLevel, 1);
}

std::int32_t BoostersConfig::ResolveTimeStopUnlockLevel() const
{
    return std::max(timeStopUnlockLevel, 1);
}

std::int32_t BoostersConfig::ResolveAutoShelfUnlockLevel() const
{
    return std::max(autoShelfUnlockLevel, 1);
}

// The static overload accepts null, so callers can pass ActiveConfig() straight in. A given
// configuration goes through the member function and gets its lower limit of 1.
std::int32_t BoostersConfig::ResolveTimeExtendUnlockLevel(const BoostersConfig* config)
{
    return config != nullptr ? config->ResolveTimeExtendUnlockLevel() : DefaultTimeExtendUnlockLevel;
}

std::int32_t BoostersConfig::ResolveTimeStopUnlockLevel(const BoostersConfig* config)
{
    return config != nullptr ? config->ResolveTimeStopUnlockLevel() : DefaultTimeStopUnlockLevel;
}

std::int32_t BoostersConfig::ResolveAutoShelfUnlockLevel(const BoostersConfig* config)
{
    return config != nullptr ? config->ResolveAutoShelfUnlockLevel() : DefaultAutoShelfUnlockLevel;
}

// The unlock level itself counts as unlocked: with 8, level 8 passes and level 7 does not. An
// unlock level of 0 is treated as 1, so level 0 still fails.
bool BoostersConfig::IsUnlockedForLevel(std::int32_t levelId, std::int32_t unlockLevel)
{
    return std::max(levelId, 0) >= std::max(unlockLevel, 1);
}

bool BoostersConfig::IsTimeExtendUnlockedForLevel(std::int32_t levelId, const BoostersConfig* config)
{
    return IsUnlockedForLevel(levelId, ResolveTimeExtendUnlockLevel(config));
}

bool BoostersConfig::IsTimeStopUnlockedForLevel(std::int32_t levelId, const BoostersConfig* config)
{
    return IsUnlockedForLevel(levelId, ResolveTimeStopUnlockLevel(config));
}

bool BoostersConfig::IsAutoShelfUnlockedForLevel(std::int32_t levelId, const BoostersConfig* config)
{
    return IsUnlockedForLevel(levelId, ResolveAutoShelfUnlockLevel(config));
}

// Built on the first call and shared afterwards; a new serialised field has to be added to this
// list as well as to the class.
const Engine::Core::FieldList& BoostersConfig::Fields()
{
    using C = BoostersConfig;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<C>()
                                                    .Add("seedVersion", &C::seedVersion)
                                                    .Add("initialTimeExtendCount", &C::initialTimeExtendCount)
                                                    .Add("initialTimeStopCount", &C::initialTimeStopCount)
                                                    .Add("initialAutoShelfCount", &C::initialAutoShelfCount)
                                                    .Add("timeExtendUnlockLevel", &C::timeExtendUnlockLevel)
                                                    .Add("timeStopUnlockLevel", &C::timeStopUnlockLevel)
                                                    .Add("autoShelfUnlockLevel", &C::autoShelfUnlockLevel)
                                                    .Add("timeExtendSeconds", &C::timeExtendSeconds)
                                                    .Add("timeStopSeconds", &C::timeStopSeconds)
                                                    .Add("autoShelfSwapDuration", &C::autoShelfSwapDuration);
    return list;
}

void BoostersConfig::RegisterType()
{
    Engine::Assets::RegisterAssetType<BoostersConfig>(TypeName, "QLX.Playground");
}

// Drops only the active handle; the asset type stays registered.
void BoostersConfig::ResetForTests()
{
    g_active = nullptr;
}

// The null test has to come first, since the short circuit is what keeps a missing record from
// being dereferenced.
bool BoostersInventory::TryConsumeTimeExtend(Runtime::LevelProgressData* data)
{
    return data != nullptr && TryConsume(data->timeExtendCount);
}

bool BoostersInventory::TryConsumeTimeStop(Runtime::LevelProgressData* data)
{
    return data != nullptr && TryConsume(data->timeStopCount);
}

bool BoostersInventory::TryConsumeAutoShelf(Runtime::LevelProgressData* data)
{
    return data != nullptr && TryConsume(data->autoShelfCount);
}

} // namespace QLX::Playground
