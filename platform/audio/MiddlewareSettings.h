#pragma once

#include <memory>
#include <string>

namespace Engine::Audio
{

// The middleware's integration settings object. The game may read it and assign another one; the stand-in takes
// nothing from it (banks come from the bank folder).
class MiddlewareSettings
{
  public:
    std::string Name = "MiddlewareSettings";
    bool LoadBanksAtStart = false;

    static std::shared_ptr<MiddlewareSettings> Instance();
    static void SetInstance(std::shared_ptr<MiddlewareSettings> settings);
};

} // namespace Engine::Audio
