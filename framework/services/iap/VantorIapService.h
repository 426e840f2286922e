#pragma once

#include "framework/services/iap/IIapService.h"
#include "platform/engine/TaskCompletionSource.h"
#include "platform/iap/IStoreListener.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace DIVovoziDozo::Services::Iap
{

// Purchases through the platform store. Every delivery is answered pending, so the store keeps it (and delivers
// it again on the next start) until ConfirmPendingPurchase, which the caller does once the server credited it.
// Log lines carry "[IAP]" and never a receipt.
class VantorIapService : public IIapService,
                         public Engine::Iap::IStoreListener,
                         public std::enable_shared_from_this<VantorIapService>
{
  public:
    VantorIapService();
    ~VantorIapService() override;

    bool IsAvailable() const override;
    bool IsInitialized() const override;
    Engine::World::Task<bool> InitializeAsync(const std::vector<IapProductDefinition>& products,
                                              Engine::World::CancellationToken token) override;
    bool TryGetProductInfo(const std::string& productId, IapProductInfo& info) const override;
    Engine::World::Task<IapPurchaseResult> PurchaseAsync(const std::string& productId,
                                                         Engine::World::CancellationToken token) override;
    bool ConfirmPendingPurchase(const std::string& productId) override;
    std::vector<IapPurchaseResult> PendingPurchases() const override;

    // "A:0;B:1;" for a consumable A and a non-consumable B; entries with empty ids are left out.
    static std::string CatalogSignature(const std::vector<IapProductDefinition>& products);

    void OnInitialized(std::shared_ptr<Engine::Iap::StoreController> store) override;
    void OnInitializeFailed(Engine::Iap::InitializationFailureReason reason, const std::string& message) override;
    Engine::Iap::PurchaseProcessingResult OnPurchaseDelivered(std::shared_ptr<Engine::Iap::Product> product) override;
    void OnPurchaseFailed(std::shared_ptr<Engine::Iap::Product> product,
                          Engine::Iap::PurchaseFailureReason reason) override;

  private:
    struct Waiting;

    Engine::World::Task<bool> WaitForInitialization(Engine::World::CancellationToken token);
    // Removes and gives the waiting purchase of the id, if any.
    std::shared_ptr<Waiting> TakeWaiting(const std::string& productId);

    mutable std::mutex _lock;
    std::map<std::string, std::shared_ptr<Waiting>> _purchaseTasks;
    std::map<std::string, std::shared_ptr<Engine::Iap::Product>> _pendingPurchases;
    std::shared_ptr<Engine::Iap::StoreController> _controller;
    std::optional<Engine::World::TaskCompletionSource<bool>> _initializeTcs;
    bool _initializing = false;
    std::string _productsSignature;
};

} // namespace DIVovoziDozo::Services::Iap
