/*
 * Stands in for a store where none can be used, keeping no state and giving fixed answers through
 * the same interface.
 */
#pragma once

#include "framework/services/iap/IIapService.h"

namespace DIVovoziDozo::Services::Iap
{

// No store: nothing can be bought, nothing fails.
class NullIapService : public IIapService
{
  public:
    bool IsAvailable() const override { return false; }
    // True although InitializeAsync gives false and IsAvailable is false, so this value alone
    // doesn't tell a caller that purchases can be made.
    bool IsInitialized() const override { return true; }
    Engine::World::Task<bool> InitializeAsync(const std::vector<IapProductDefinition>& products,
                                              Engine::World::CancellationToken token) override;
    bool TryGetProductInfo(const std::string& productId, IapProductInfo& info) const override;
    Engine::World::Task<IapPurchaseResult> PurchaseAsync(const std::string& productId,
                                                         Engine::World::CancellationToken token) override;
    bool ConfirmPendingPurchase(const std::string&) override { return false; }
    std::vector<IapPurchaseResult> PendingPurchases() const override { return {}; }
};

} // namespace DIVovoziDozo::Services::Iap
