#pragma once

#include "platform/engine/Task.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace DIVovoziDozo::Services::Economy
{
class IEconomyService;
class EconomyVirtualPurchase;
} // namespace DIVovoziDozo::Services::Economy

namespace QLX::Playground
{

// Makes sure the cloud economy's configuration was synced once in the run, and keeps the virtual-purchase
// definitions fetched so far by purchase id (exact text). Main thread only.
class EconomyProgressSync
{
  public:
    using EconomyServicePtr = std::shared_ptr<DIVovoziDozo::Services::Economy::IEconomyService>;
    using PurchasePtr = std::shared_ptr<DIVovoziDozo::Services::Economy::EconomyVirtualPurchase>;

    // The registered economy service (registering one when there is none), handed out either way; true only when
    // it is cloud-backed and available.
    static bool TryGetEconomyService(EconomyServicePtr& service);
    // True at once after an earlier success; otherwise initialises and syncs the service. A service error ends the
    // task with that error and a later call tries again.
    static Engine::World::Task<bool> TrySyncEconomyConfigOnceAsync();

    static bool TryGetCachedVirtualPurchase(std::string_view purchaseId, PurchasePtr& purchase);
    // Stored under its own Id; ignored for none or a blank Id.
    static void CacheVirtualPurchase(const PurchasePtr& purchase);
    // Fetches, in order, the definitions of the ids not cached yet (blank ids skipped). An error ends the task;
    // what was cached before it stays.
    static Engine::World::Task<> PreloadVirtualPurchasesAsync(std::vector<std::string> purchaseIds);

    static bool IsConfigSynced();
    static std::size_t CachedPurchaseCount();
    static void ResetForTests();
};

} // namespace QLX::Playground
