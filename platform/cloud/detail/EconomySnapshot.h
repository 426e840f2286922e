#pragma once

#include "platform/cloud/detail/ProjectState.h"

#include <memory>
#include <mutex>

namespace Engine::Cloud::detail
{

// The economy configuration as the client last synced it.
class EconomySnapshot
{
  public:
    static EconomySnapshot& Instance();

    // Null before the first sync.
    std::shared_ptr<const EconomyConfig> Get();
    void Set(std::shared_ptr<const EconomyConfig> config);
    void Reset();

  private:
    std::mutex _mutex;
    std::shared_ptr<const EconomyConfig> _config;
};

} // namespace Engine::Cloud::detail
