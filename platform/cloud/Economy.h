#pragma once

#include "platform/engine/Task.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Cloud
{

struct EconomyItemReference
{
    std::string Id;
    // "CURRENCY" for a currency, "INVENTORY_ITEM" for an inventory item.
    std::string Type;
};

struct EconomyQuantity
{
    EconomyItemReference Item;
    std::int64_t Amount = 0;
};

struct VirtualPurchaseDefinition
{
    std::string Id;
    std::string Name;
    std::vector<EconomyQuantity> Costs;
    std::vector<EconomyQuantity> Rewards;
};

struct RealMoneyReward
{
    // The rewarded item's id; none when the reward names nothing.
    std::optional<std::string> ItemId;
    std::int64_t Amount = 0;
};

struct RealMoneyPurchaseDefinition
{
    std::string Id;
    std::string Name;
    // The store's product id.
    std::string ProductId;
    std::vector<RealMoneyReward> Rewards;
};

struct InventoryItemDefinition
{
    std::string Id;
    std::string Name;
    // The custom data as compact JSON text; none when the item has none.
    std::optional<std::string> CustomDataJson;
};

struct CurrencyDefinition
{
    std::string Id;
    std::string Name;
    std::int64_t Initial = 0;
};

struct PlayerBalance
{
    std::string CurrencyId;
    std::int64_t Balance = 0;
};

struct EconomyAmountEntry
{
    std::string Id;
    std::int64_t Amount = 0;
};

struct EconomyExchange
{
    std::vector<EconomyAmountEntry> Currency;
    std::vector<EconomyAmountEntry> Inventory;
};

struct MakeVirtualPurchaseResult
{
    EconomyExchange Costs;
    EconomyExchange Rewards;
};

struct PlayersInventoryItem
{
    std::string PlayersInventoryItemId;
    std::string InventoryItemId;
};

// One page of the player's inventory; GetNextAsync fetches the next (HasNext false: an empty page).
class InventoryPage
{
  public:
    InventoryPage() = default;
    InventoryPage(std::vector<PlayersInventoryItem> items, std::vector<PlayersInventoryItem> rest, int perFetch);

    const std::vector<PlayersInventoryItem>& Items() const { return _items; }
    bool HasNext() const { return !_rest.empty(); }
    World::Task<InventoryPage> GetNextAsync() const;

  private:
    std::vector<PlayersInventoryItem> _items;
    std::vector<PlayersInventoryItem> _rest;
    int _perFetch = 20;
};

// The economy of the embedded cloud: the configuration (synced from the project) and the signed-in player's
// balances and inventory. Reading the configuration before a sync throws InvalidOperationError; unknown ids give
// none.
class Economy
{
  public:
    // The cloud is initialized.
    static bool IsAvailable();
    static World::Task<> SyncConfigAsync();
    static bool IsConfigSynced();

    static std::optional<VirtualPurchaseDefinition> GetVirtualPurchase(const std::string& id);
    static std::vector<VirtualPurchaseDefinition> GetVirtualPurchases();
    static std::optional<RealMoneyPurchaseDefinition> GetRealMoneyPurchase(const std::string& id);
    static std::optional<InventoryItemDefinition> GetInventoryItem(const std::string& id);
    static std::optional<CurrencyDefinition> GetCurrency(const std::string& id);

    static World::Task<std::vector<PlayerBalance>> GetBalancesAsync();
    static World::Task<PlayerBalance> IncrementBalanceAsync(const std::string& currencyId, std::int64_t amount);
    // Insufficient balance: EconomyError(EconomyErrorCodes::InsufficientBalance).
    static World::Task<PlayerBalance> DecrementBalanceAsync(const std::string& currencyId, std::int64_t amount);
    static World::Task<MakeVirtualPurchaseResult> MakeVirtualPurchaseAsync(const std::string& purchaseId);
    // Empty `itemIds`: every item.
    static World::Task<InventoryPage> GetInventoryAsync(const std::vector<std::string>& itemIds = {},
                                                        int itemsPerFetch = 20);
    static World::Task<> DeletePlayersInventoryItemAsync(const std::string& playersInventoryItemId);
};

} // namespace Engine::Cloud
