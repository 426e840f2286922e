/*
 * Wraps the cloud economy API and maps its results to the game's own economy types, clamping
 * 64-bit amounts to 32 bits. Operations that reach the cloud first check the sign-in or make sure
 * the configuration is synced. Standard exceptions from cloud calls become neutral results such as
 * false, null, an empty list or a zero count. Each coroutine holds a shared reference to the
 * service, so an owner letting go during an await does not destroy it.
 */
#include "framework/services/economy/NimboEconomyService.h"

#include "platform/cloud/Auth.h"
#include "platform/cloud/Economy.h"
#include "platform/core/Strings.h"

#include <algorithm>

namespace DIVovoziDozo::Services::Economy
{

using Engine::World::CancellationToken;
using Engine::World::Task;
namespace Cloud = Engine::Cloud;

namespace
{

EconomyItemQuantity MapEntry(const Cloud::EconomyQuantity& entry)
{
    return EconomyItemQuantity{entry.Item.Id, ClampToInt32(entry.Amount),
                               NimboEconomyService::ItemTypeOf(entry.Item.Type)};
}

EconomyVirtualPurchase MapDefinition(const Cloud::VirtualPurchaseDefinition& definition)
{
    EconomyVirtualPurchase purchase;
    purchase.Id = definition.Id;
    purchase.Name = definition.Name;
    for (const auto& cost : definition.Costs)
        purchase.Costs.push_back(MapEntry(cost));
    for (const auto& reward : definition.Rewards)
        purchase.Rewards.push_back(MapEntry(reward));
    return purchase;
}

// The exchange keeps currencies and inventory items in separate lists, so the item type follows
// from the list and no type text is read. Currencies come first in the result.
void AppendExchange(std::vector<EconomyItemQuantity>& into, const Cloud::EconomyExchange& exchange)
{
    for (const auto& entry : exchange.Currency)
        into.push_back({entry.Id, ClampToInt32(entry.Amount), EconomyItemType::Currency});
    for (const auto& entry : exchange.Inventory)
        into.push_back({entry.Id, ClampToInt32(entry.Amount), EconomyItemType::Inventory});
}

// The opposite amount; the most negative one becomes the largest positive one.
std::int32_t Negated(std::int32_t amount)
{
    // Widening comes before the minus sign because negating -2147483648 in 32 bits overflows. In
    // 64 bits it gives 2147483648, which is clamped to 2147483647.
    return ClampToInt32(-static_cast<std::int64_t>(amount));
}

} // namespace

// Case is ignored, so currency and CURRENCY match; any other text, even an empty one, counts as
// inventory.
EconomyItemType NimboEconomyService::ItemTypeOf(const std::string& typeText)
{
    return Engine::Core::Strings::Equals(typeText, "CURRENCY", Engine::Core::StringComparison::OrdinalIgnoreCase)
               ? EconomyItemType::Currency
               : EconomyItemType::Inventory;
}

bool NimboEconomyService::IsAvailable() const
{
    return Cloud::Auth::IsSignedIn();
}

// Also marks the service initialized, so operations work without a prior InitializeAsync.
bool NimboEconomyService::SignedIn()
{
    _initialized = true;
    return Cloud::Auth::IsSignedIn();
}

Task<> NimboEconomyService::InitializeAsync(CancellationToken)
{
    _initialized = true;
    return Task<>::CompletedTask();
}

Task<bool> NimboEconomyService::SyncConfigurationAsync(CancellationToken)
{
    // The lock gives null instead of throwing when no shared_ptr owns the service; the coroutine
    // then runs without this hold.
    auto keep = weak_from_this().lock();
    if (!SignedIn())
        co_return false;
    try
    {
        co_await Cloud::Economy::SyncConfigAsync();
        // The flag is set only after the await succeeded. A failed first sync leaves it false, so
        // the next EnsureConfigurationAsync tries again.
        _configSynced = true;
        co_return true;
    }
    catch (const std::exception&)
    {
        co_return false;
    }
}

// Syncs at most until the first success; after that it returns a finished task without asking for
// the sign-in again. SyncConfigurationAsync, called directly, syncs each time.
Task<bool> NimboEconomyService::EnsureConfigurationAsync(CancellationToken token)
{
    if (_configSynced)
        return Task<bool>::FromResult(true);
    return SyncConfigurationAsync(token);
}

Task<std::shared_ptr<EconomyVirtualPurchase>>
NimboEconomyService::GetVirtualPurchaseAsync(const std::string& purchaseId, CancellationToken token)
{
    auto keep = weak_from_this().lock();
    // The parameter is a reference and the caller's string may be gone after a suspension, so it
    // is copied before the first co_await.
    const std::string id = purchaseId;
    if (id.empty())
        co_return nullptr;
    if (!co_await EnsureConfigurationAsync(token))
        co_return nullptr;
    try
    {
        // This lookup is not awaited and relies on the configuration synced just above.
        const auto definition = Cloud::Economy::GetVirtualPurchase(id);
        if (!definition)
            co_return nullptr;
        co_return std::make_shared<EconomyVirtualPurchase>(MapDefinition(*definition));
    }
    catch (const std::exception&)
    {
        co_return nullptr;
    }
}

Task<std::vector<EconomyCurrencyBalance>> NimboEconomyService::GetBalancesAsync(CancellationToken)
{
    auto keep = weak_from_this().lock();
    std::vector<EconomyCurrencyBalance> balances;
    if (!SignedIn())
        co_return balances;
    try
    {
        const auto cloudBalances = co_await Cloud::Economy::GetBalancesAsync();
        for (const auto& balance : cloudBalances)
            balances.push_back({balance.CurrencyId, ClampToInt32(balance.Balance)});
    }
    catch (const std::exception&)
    {
        // Entries mapped before the exception are dropped, so a failure gives an empty list rather
        // than a partial one.
        balances.clear();
    }
    co_return balances;
}

Task<EconomyCurrencyBalance> NimboEconomyService::GetBalanceAsync(std::string currencyId, CancellationToken token)
{
    auto keep = weak_from_this().lock();
    // The whole balance list is fetched for one currency. A currency missing from it, a signed-out
    // player and a failed fetch all end in a balance of 0.
    const auto balances = co_await GetBalancesAsync(token);
    for (const auto& balance : balances)
        if (balance.CurrencyId == currencyId)
            co_return balance;
    co_return EconomyCurrencyBalance{currencyId, 0};
}

Task<EconomyCurrencyBalance> NimboEconomyService::IncrementBalanceAsync(std::string currencyId, std::int32_t amount,
                                                                        CancellationToken token)
{
    auto keep = weak_from_this().lock();
    // An increment by -5 becomes a decrement by 5. Negated turns every negative amount into a
    // positive one, so the two methods cannot keep calling each other.
    if (amount < 0)
        co_return co_await DecrementBalanceAsync(currencyId, Negated(amount), token);
    if (!SignedIn())
        co_return EconomyCurrencyBalance{currencyId, 0};
    try
    {
        const auto balance = co_await Cloud::Economy::IncrementBalanceAsync(currencyId, amount);
        // The result carries the id and balance reported by the cloud, not a locally computed sum.
        co_return EconomyCurrencyBalance{balance.CurrencyId, ClampToInt32(balance.Balance)};
    }
    catch (const std::exception&)
    {
        co_return EconomyCurrencyBalance{currencyId, 0};
    }
}

Task<EconomyCurrencyBalance> NimboEconomyService::DecrementBalanceAsync(std::string currencyId, std::int32_t amount,
                                                                        CancellationToken token)
{
    auto keep = weak_from_this().lock();
    // The mirror of IncrementBalanceAsync: a decrement by -5 becomes an increment by 5.
    if (amount < 0)
        co_return co_await IncrementBalanceAsync(currencyId, Negated(amount), token);
    if (!SignedIn())
        co_return EconomyCurrencyBalance{currencyId, 0};
    try
    {
        const auto balance = co_await Cloud::Economy::DecrementBalanceAsync(currencyId, amount);
        co_return EconomyCurrencyBalance{balance.CurrencyId, ClampToInt32(balance.Balance)};
    }
    catch (const std::exception&)
    {
        co_return EconomyCurrencyBalance{currencyId, 0};
    }
}

Task<std::vector<EconomyVirtualPurchase>> NimboEconomyService::GetVirtualPurchasesAsync(CancellationToken token)
{
    auto keep = weak_from_this().lock();
    std::vector<EconomyVirtualPurchase> purchases;
    // A signed-out player whose configuration was never synced gets the empty list here.
    if (!co_await EnsureConfigurationAsync(token))
        co_return purchases;
    try
    {
        for (const auto& definition : Cloud::Economy::GetVirtualPurchases())
            purchases.push_back(MapDefinition(definition));
    }
    catch (const std::exception&)
    {
        // As with the balances, a failure part-way must not leave a shortened list that looks
        // complete.
        purchases.clear();
    }
    co_return purchases;
}

Task<std::shared_ptr<EconomyPurchaseResult>> NimboEconomyService::MakeVirtualPurchaseAsync(std::string purchaseId,
                                                                                           CancellationToken)
{
    auto keep = weak_from_this().lock();
    // The purchase is sent by id alone, so unlike the definition lookups it does not sync the
    // configuration first.
    if (purchaseId.empty() || !SignedIn())
        co_return nullptr;
    try
    {
        const auto result = co_await Cloud::Economy::MakeVirtualPurchaseAsync(purchaseId);
        auto mapped = std::make_shared<EconomyPurchaseResult>();
        AppendExchange(mapped->Costs, result.Costs);
        AppendExchange(mapped->Rewards, result.Rewards);
        co_return mapped;
    }
    catch (const std::exception&)
    {
        co_return nullptr;
    }
}

Task<EconomyInventoryCount> NimboEconomyService::GetInventoryCountAsync(std::string itemId, CancellationToken)
{
    auto keep = weak_from_this().lock();
    if (itemId.empty())
        co_return EconomyInventoryCount{std::string(), 0};
    if (!SignedIn())
        co_return EconomyInventoryCount{itemId, 0};
    try
    {
        const std::vector<std::string> filter(1, itemId);
        Cloud::InventoryPage page = co_await Cloud::Economy::GetInventoryAsync(filter, 20);
        // The count is the number of inventory entries returned for this item id. Pages of 20, 20
        // and 5 entries add up to 45.
        std::int64_t count = static_cast<std::int64_t>(page.Items().size());
        while (page.HasNext())
        {
            // The next page is reached through the current one, so a page's entries must be
            // counted before it is replaced.
            page = co_await page.GetNextAsync();
            count += static_cast<std::int64_t>(page.Items().size());
        }
        co_return EconomyInventoryCount{itemId, ClampToInt32(count)};
    }
    catch (const std::exception&)
    {
        co_return EconomyInventoryCount{itemId, 0};
    }
}

Task<bool> NimboEconomyService::ConsumeInventoryAsync(std::string itemId, std::int32_t amount, CancellationToken)
{
    auto keep = weak_from_this().lock();
    if (itemId.empty() || amount <= 0 || !SignedIn())
        co_return false;
    try
    {
        // The page size follows the need up to 100: consuming 5 asks for 5 entries, consuming 250
        // asks for 100 at a time.
        const int perFetch = std::clamp(amount, 1, 100);
        const std::vector<std::string> filter(1, itemId);
        Cloud::InventoryPage page = co_await Cloud::Economy::GetInventoryAsync(filter, perFetch);
        std::vector<std::string> instances;
        for (const auto& item : page.Items())
            instances.push_back(item.PlayersInventoryItemId);
        // Fetching stops as soon as enough ids are collected. For 250 with full pages of 100 that
        // is after the third page, with 300 ids in hand.
        while (page.HasNext() && static_cast<std::int64_t>(instances.size()) < amount)
        {
            page = co_await page.GetNextAsync();
            for (const auto& item : page.Items())
                instances.push_back(item.PlayersInventoryItemId);
        }
        // Checked before the first deletion, so a player who owns too few loses nothing. It also
        // keeps the index below within the list.
        if (static_cast<std::int64_t>(instances.size()) < amount)
            co_return false;
        // The deletions run one after another, and only the first amount ids are used; surplus ids
        // from the last page are left alone.
        for (std::int32_t i = 0; i < amount; ++i)
            co_await Cloud::Economy::DeletePlayersInventoryItemAsync(instances[static_cast<size_t>(i)]);
        co_return true;
    }
    catch (const std::exception&)
    {
        co_return false;
    }
}

} // namespace DIVovoziDozo::Services::Economy
