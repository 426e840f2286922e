/*
 * Answers each asynchronous call with a task that is already complete, so nothing is awaited and
 * the cancellation tokens are ignored.
 */
#include "framework/services/economy/LocalEconomyService.h"

namespace DIVovoziDozo::Services::Economy
{

using Engine::World::Task;

Task<> LocalEconomyService::InitializeAsync(Engine::World::CancellationToken)
{
    return Task<>::CompletedTask();
}

Task<bool> LocalEconomyService::SyncConfigurationAsync(Engine::World::CancellationToken)
{
    return Task<bool>::FromResult(true);
}

Task<std::shared_ptr<EconomyVirtualPurchase>>
LocalEconomyService::GetVirtualPurchaseAsync(const std::string&, Engine::World::CancellationToken)
{
    // Null is the interface's answer for an unknown id, which here means every id.
    return Task<std::shared_ptr<EconomyVirtualPurchase>>::FromResult(nullptr);
}

} // namespace DIVovoziDozo::Services::Economy
