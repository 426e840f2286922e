#pragma once

#include <cstdint>
#include <memory>

namespace QLX::Runtime
{

class LevelGenProfile;
class LevelRuntimeConfig;

// Makes a complete, playable level from a seed and a profile; the same pair gives the same level everywhere.
// Each generation keeps its scratch lists in its own context.
class LevelGenerator
{
  public:
    static std::shared_ptr<const LevelRuntimeConfig> Generate(int32_t seed, const LevelGenProfile* profile);
};

} // namespace QLX::Runtime
