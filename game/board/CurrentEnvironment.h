#pragma once

#include <functional>
#include <string>

namespace QLX::Runtime
{

// Where the board reads the environment recorded for the level being played. The player-state layer registers
// its source at start-up; with none registered the id is blank, which the board's readers treat as "no
// environment".
class CurrentEnvironment
{
  public:
    static void SetProvider(std::function<std::string()> provider);
    static std::string Id();
};

} // namespace QLX::Runtime
