#pragma once

#include "game/levels/LevelGenProfile.h"

#include <memory>
#include <string>

namespace QLX::LevelTool
{

// Reads a generator profile from its asset JSON ({"$type": ..., field: value}, only what differs from the defaults),
// given either a path to a .json file or a path under assets/Resources without extension.
class ProfileLoader
{
  public:
    // A copy of the profile; throws an error with a clear message when the file is missing or is not a profile.
    static std::unique_ptr<Runtime::LevelGenProfile> Load(const std::string& profile);
};

} // namespace QLX::LevelTool
