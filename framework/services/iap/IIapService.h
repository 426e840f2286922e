#pragma once

#include "framework/core/IService.h"
#include "framework/services/iap/IapTypes.h"
#include "platform/engine/CancellationToken.h"
#include "platform/engine/Task.h"

#include <string>
#include <vector>

namespace DIVovoziDozo::Services::Iap
{

// Real-money purchases through the platform store.
class IIapService : public IService
{
  public:
    virtual bool IsAvailable() const = 0;
    virtual bool IsInitialized() const = 0;
    virtual Engine::World::Task<bool> InitializeAsync(const std::vector<IapProductDefinition>& products,
                                                      Engine::World::CancellationToken token) = 0;
    // False (info left empty) without a store or for an unknown product.
    virtual bool TryGetProductInfo(const std::string& productId, IapProductInfo& info) const = 0;
    virtual Engine::World::Task<IapPurchaseResult> PurchaseAsync(const std::string& productId,
                                                                 Engine::World::CancellationToken token) = 0;
    virtual bool ConfirmPendingPurchase(const std::string& productId) = 0;
    // Purchases the store delivered that are not confirmed yet (also those it delivered again at start-up, which no
    // purchase waited for), as Succeeded results needing confirmation, so the server can credit them.
    virtual std::vector<IapPurchaseResult> PendingPurchases() const = 0;
};

} // namespace DIVovoziDozo::Services::Iap
