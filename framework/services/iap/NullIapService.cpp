/*
 * Answers each request at once with an already completed task, so callers need no special path
 * when there is no store.
 */
#include "framework/services/iap/NullIapService.h"

namespace DIVovoziDozo::Services::Iap
{

using Engine::World::Task;

Task<bool> NullIapService::InitializeAsync(const std::vector<IapProductDefinition>&, Engine::World::CancellationToken)
{
    return Task<bool>::FromResult(false);
}

bool NullIapService::TryGetProductInfo(const std::string&, IapProductInfo& info) const
{
    info = IapProductInfo();
    return false;
}

Task<IapPurchaseResult> NullIapService::PurchaseAsync(const std::string& productId, Engine::World::CancellationToken)
{
    // A normal result with status Failed, carrying the id untrimmed as the caller gave it.
    return Task<IapPurchaseResult>::FromResult(IapPurchaseResult::Failure(productId, "IAP unavailable"));
}

} // namespace DIVovoziDozo::Services::Iap
