#pragma once

#include "framework/services/economy/IEconomyService.h"

#include <memory>
#include <vector>

namespace DIVovoziDozo::Services::Economy
{

// The economy over the cloud services. Not being signed in, and every cloud error, answer as false, null, zero or
// empty; nothing fails its task. Cancellation tokens are not passed on to the cloud.
class NimboEconomyService : public IEconomyService, public std::enable_shared_from_this<NimboEconomyService>
{
  public:
    static constexpr const char* ModuleName = "DIVovoziDozo.Services.Economy.Nimbo";
    static constexpr const char* TypeName = "DIVovoziDozo.Services.Economy.NimboEconomyService";

    // Whether the player is signed in to the cloud, read at each call.
    bool IsAvailable() const override;
    bool IsCloudBacked() const override { return true; }
    Engine::World::Task<> InitializeAsync(Engine::World::CancellationToken token) override;
    // Syncs on every call.
    Engine::World::Task<bool> SyncConfigurationAsync(Engine::World::CancellationToken token) override;
    // Syncs only until a sync has succeeded.
    Engine::World::Task<std::shared_ptr<EconomyVirtualPurchase>>
    GetVirtualPurchaseAsync(const std::string& purchaseId, Engine::World::CancellationToken token) override;

    virtual Engine::World::Task<std::vector<EconomyCurrencyBalance>>
    GetBalancesAsync(Engine::World::CancellationToken token);
    virtual Engine::World::Task<EconomyCurrencyBalance>
    IncrementBalanceAsync(std::string currencyId, std::int32_t amount, Engine::World::CancellationToken token);
    virtual Engine::World::Task<EconomyCurrencyBalance>
    DecrementBalanceAsync(std::string currencyId, std::int32_t amount, Engine::World::CancellationToken token);

    Engine::World::Task<EconomyCurrencyBalance> GetBalanceAsync(std::string currencyId,
                                                                Engine::World::CancellationToken token);
    Engine::World::Task<std::vector<EconomyVirtualPurchase>>
    GetVirtualPurchasesAsync(Engine::World::CancellationToken token);
    Engine::World::Task<std::shared_ptr<EconomyPurchaseResult>>
    MakeVirtualPurchaseAsync(std::string purchaseId, Engine::World::CancellationToken token);
    Engine::World::Task<EconomyInventoryCount> GetInventoryCountAsync(std::string itemId,
                                                                      Engine::World::CancellationToken token);
    Engine::World::Task<bool> ConsumeInventoryAsync(std::string itemId, std::int32_t amount,
                                                    Engine::World::CancellationToken token);

    // Currency for the configuration's type text "CURRENCY" in any case; every other text, empty included, is an
    // inventory item.
    static EconomyItemType ItemTypeOf(const std::string& typeText);

    bool IsInitialized() const { return _initialized; }
    bool IsConfigSynced() const { return _configSynced; }

  private:
    bool SignedIn();
    Engine::World::Task<bool> EnsureConfigurationAsync(Engine::World::CancellationToken token);

    bool _initialized = false;
    bool _configSynced = false;
};

} // namespace DIVovoziDozo::Services::Economy
