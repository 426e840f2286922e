/*
 * Gives locked read access to the project's functions, economy, remote configuration and link
 * limit, each getter returning a copy or a shared pointer.
 */
#include "platform/cloud/detail/ProjectState.h"

namespace Engine::Cloud::detail
{

ProjectState& ProjectState::Instance()
{
    static ProjectState state;
    return state;
}

std::optional<FunctionHandler> ProjectState::FindFunction(const std::string& name)
{
    std::lock_guard lock(mutex);
    const auto it = functions.find(name);
    if (it == functions.end())
        return std::nullopt;
    // Copied out, so the caller runs the handler without holding the lock.
    return it->second;
}

std::shared_ptr<const EconomyConfig> ProjectState::Economy()
{
    std::lock_guard lock(mutex);
    return economy;
}

std::shared_ptr<const RemoteConfigData> ProjectState::Remote()
{
    std::lock_guard lock(mutex);
    return remote;
}

int ProjectState::LinkLimit()
{
    std::lock_guard lock(mutex);
    return linkLimit;
}

} // namespace Engine::Cloud::detail
