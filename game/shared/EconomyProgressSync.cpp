/*
 * Keeps one process-wide sync flag and one process-wide map of purchases, and fills both from a
 * cloud-backed economy service. Preloading looks the service up, then makes sure the configuration
 * is synced, and only then fetches ids, so it requests no definition until a sync has succeeded.
 * Lookups read the map alone and never start a fetch, so a purchase has to be preloaded or cached
 * before it can be found.
 */
#include "game/shared/EconomyProgressSync.h"

#include "framework/core/ServicesLocator.h"
#include "framework/services/economy/EconomyServiceRegistrar.h"
#include "framework/services/economy/EconomyTypes.h"
#include "framework/services/economy/IEconomyService.h"
#include "platform/core/Strings.h"
#include "platform/engine/CancellationToken.h"

#include <map>

namespace QLX::Playground
{

using DIVovoziDozo::ServicesLocator;
using DIVovoziDozo::Services::Economy::EconomyServiceRegistrar;
using DIVovoziDozo::Services::Economy::IEconomyService;

namespace
{
bool g_economyConfigSynced = false;
// Ordinal, case-sensitive keys.
std::map<std::string, EconomyProgressSync::PurchasePtr, std::less<>> g_cachedPurchases;
} // namespace

bool EconomyProgressSync::TryGetEconomyService(EconomyServicePtr& service)
{
    service.reset();
    if (!ServicesLocator::TryGet(service))
    {
        // Registration runs only when the first lookup finds nothing. The second lookup's result
        // needs no check of its own, because the return line tests the pointer.
        EconomyServiceRegistrar::EnsureRegistered(true);
        ServicesLocator::TryGet(service);
    }
    return service && service->IsCloudBacked() && service->IsAvailable();
}

Engine::World::Task<bool> EconomyProgressSync::TrySyncEconomyConfigOnceAsync()
{
    if (g_economyConfigSynced)
        co_return true;
    EconomyServicePtr service;
    if (!TryGetEconomyService(service))
        co_return false;
    co_await service->InitializeAsync(Engine::World::CancellationToken::None());
    const bool synced = co_await service->SyncConfigurationAsync(Engine::World::CancellationToken::None());
    // A sync that returns false leaves the flag unset, so the next call goes through
    // initialisation and sync again.
    if (synced)
        g_economyConfigSynced = true;
    co_return synced;
}

bool EconomyProgressSync::TryGetCachedVirtualPurchase(std::string_view purchaseId, PurchasePtr& purchase)
{
    purchase.reset();
    if (Engine::Core::Strings::IsNullOrWhiteSpace(purchaseId))
        return false;
    // The map's transparent std::less<> lets the string_view be searched as it is, without
    // building a std::string for each lookup.
    const auto found = g_cachedPurchases.find(purchaseId);
    if (found == g_cachedPurchases.end())
        return false;
    purchase = found->second;
    return purchase != nullptr;
}

void EconomyProgressSync::CacheVirtualPurchase(const PurchasePtr& purchase)
{
    if (!purchase || Engine::Core::Strings::IsNullOrWhiteSpace(purchase->Id))
        return;
    // Assignment replaces an earlier definition with the same Id; callers that already hold the
    // old shared pointer keep the old object.
    g_cachedPurchases[purchase->Id] = purchase;
}

// The list is taken by value so that it lives in the coroutine's frame and stays valid across each
// co_await, whatever the caller does with its own.
Engine::World::Task<> EconomyProgressSync::PreloadVirtualPurchasesAsync(std::vector<std::string> purchaseIds)
{
    if (purchaseIds.empty())
        co_return;
    EconomyServicePtr service;
    if (!TryGetEconomyService(service))
        co_return;
    if (!co_await TrySyncEconomyConfigOnceAsync())
        co_return;
    for (const std::string& id : purchaseIds)
    {
        // The map is checked again on each turn, so with {"a", "a"} the second turn is skipped
        // once the first has cached a purchase whose Id is "a".
        if (Engine::Core::Strings::IsNullOrWhiteSpace(id) || g_cachedPurchases.count(id) > 0)
            continue;
        PurchasePtr purchase = co_await service->GetVirtualPurchaseAsync(id, Engine::World::CancellationToken::None());
        CacheVirtualPurchase(purchase);
    }
}

bool EconomyProgressSync::IsConfigSynced()
{
    return g_economyConfigSynced;
}

std::size_t EconomyProgressSync::CachedPurchaseCount()
{
    return g_cachedPurchases.size();
}

void EconomyProgressSync::ResetForTests()
{
    g_economyConfigSynced = false;
    g_cachedPurchases.clear();
}

} // namespace QLX::Playground
