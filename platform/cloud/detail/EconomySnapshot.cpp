/*
 * Guards one shared pointer to an immutable configuration: Set swaps the pointer under the lock,
 * and readers holding the earlier one keep a complete, unchanged configuration.
 */
#include "platform/cloud/detail/EconomySnapshot.h"

namespace Engine::Cloud::detail
{

EconomySnapshot& EconomySnapshot::Instance()
{
    static EconomySnapshot snapshot;
    return snapshot;
}

std::shared_ptr<const EconomyConfig> EconomySnapshot::Get()
{
    std::lock_guard lock(_mutex);
    return _config;
}

void EconomySnapshot::Set(std::shared_ptr<const EconomyConfig> config)
{
    std::lock_guard lock(_mutex);
    _config = std::move(config);
}

void EconomySnapshot::Reset()
{
    Set(nullptr);
}

} // namespace Engine::Cloud::detail
