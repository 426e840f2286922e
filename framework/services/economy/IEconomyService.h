#pragma once

#include "framework/core/IService.h"
#include "framework/services/economy/EconomyTypes.h"
#include "platform/engine/CancellationToken.h"
#include "platform/engine/Task.h"

#include <memory>
#include <string>

namespace DIVovoziDozo::Services::Economy
{

// Read access to the virtual-economy configuration; purchases themselves run through the game's server functions.
class IEconomyService : public IService
{
  public:
    virtual bool IsAvailable() const = 0;
    virtual bool IsCloudBacked() const = 0;
    virtual Engine::World::Task<> InitializeAsync(Engine::World::CancellationToken token) = 0;
    // True when the configuration was synced.
    virtual Engine::World::Task<bool> SyncConfigurationAsync(Engine::World::CancellationToken token) = 0;
    // Null for an unknown id or without a configuration.
    virtual Engine::World::Task<std::shared_ptr<EconomyVirtualPurchase>>
    GetVirtualPurchaseAsync(const std::string& purchaseId, Engine::World::CancellationToken token) = 0;
};

} // namespace DIVovoziDozo::Services::Economy
