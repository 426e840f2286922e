#pragma once

#include "game/board/LevelRuntimeConfig.h"

#include <cstdint>
#include <memory>

namespace QLX::Runtime
{

// Defined by the levels module; the store only parks copies of it.
class LevelGenProfile;

// The one-shot hand-over of the next level across a scene load: either a generator profile with a seed or a
// ready config. Each item is handed out once; parking a profile drops a parked config. Main thread only.
class RuntimeLevelConfigStore
{
  public:
    // Parks a copy of every setting of the profile (the producer's object is never referenced afterwards) and
    // drops any parked config. An absent profile is ignored. A template so that the copy is made where the
    // profile's type is complete.
    template <class Profile = LevelGenProfile> static void Set(const Profile* profile, int32_t seed)
    {
        if (profile == nullptr)
        {
            return;
        }
        ParkProfile(std::make_shared<Profile>(*profile), seed);
    }

    // Parks a deep copy of the config. An absent config is ignored; a parked profile stays parked.
    static void Set(const LevelRuntimeConfig* config);
    static void Set(const std::shared_ptr<const LevelRuntimeConfig>& config) { Set(config.get()); }

    // Hands out a new copy of the parked profile and its seed, and drops it; false with (none, 0) otherwise.
    template <class Profile = LevelGenProfile> static bool TryConsume(std::shared_ptr<Profile>& profile, int32_t& seed)
    {
        profile.reset();
        seed = 0;
        std::shared_ptr<const Profile> parked;
        if (!TakeProfile(parked, seed))
        {
            return false;
        }
        profile = std::make_shared<Profile>(*parked);
        return true;
    }

    // Hands out a copy of the parked config and drops it; false with none otherwise.
    static bool TryConsumeRuntime(std::shared_ptr<LevelRuntimeConfig>& config);

    // Empties both slots; the start-up registration hook calls it so that every run starts clean.
    static void ResetState();

  private:
    static void ParkProfile(std::shared_ptr<const LevelGenProfile> profile, int32_t seed);
    static bool TakeProfile(std::shared_ptr<const LevelGenProfile>& profile, int32_t& seed);
};

} // namespace QLX::Runtime
