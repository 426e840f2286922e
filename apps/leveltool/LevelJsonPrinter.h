#pragma once

#include "game/levels/LevelBlobStatic.h"

#include <string>

namespace QLX::LevelTool
{

// A level file's record as JSON: every field, in the order the file holds them.
class LevelJsonPrinter
{
  public:
    static std::string ToJson(const Runtime::LevelBlobStatic& blob);
};

} // namespace QLX::LevelTool
