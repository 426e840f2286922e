/*
 * Declares the economy service that EconomyServiceRegistrar falls back to when no other choice
 * yields one, so callers still find an implementation.
 */
#pragma once

#include "framework/services/economy/IEconomyService.h"

namespace DIVovoziDozo::Services::Economy
{

// The economy without a backend: available, nothing defined.
class LocalEconomyService : public IEconomyService
{
  public:
    bool IsAvailable() const override { return true; }
    // Callers can tell this service from a cloud-backed one here, since IsAvailable and the
    // configuration sync both report success.
    bool IsCloudBacked() const override { return false; }
    Engine::World::Task<> InitializeAsync(Engine::World::CancellationToken token) override;
    Engine::World::Task<bool> SyncConfigurationAsync(Engine::World::CancellationToken token) override;
    Engine::World::Task<std::shared_ptr<EconomyVirtualPurchase>>
    GetVirtualPurchaseAsync(const std::string& purchaseId, Engine::World::CancellationToken token) override;
};

} // namespace DIVovoziDozo::Services::Economy
