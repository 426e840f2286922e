#pragma once

#include <cstdint>
#include <memory>

namespace QLX::Runtime
{

class LevelGenProfile;
class LevelRuntimeConfig;

// Makes a complete, playable level from a seed and a profile; the same pair gives the same level everywhere.
// Not reentrant: generation shares a scratch list and runs on the main thread.
class LevelGenerator
{
  public:
    static std::shared_ptr<const LevelRuntimeConfig> Generate(int32_t seed, const LevelGenProfile* profile);
};

} // namespace QLX::Runtime
