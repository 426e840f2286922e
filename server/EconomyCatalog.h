#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QLX::Server
{

struct EconomyAmount
{
    std::string id;
    int64_t amount = 0;
};

struct CurrencyDefinition
{
    std::string id;
    std::string name;
    int64_t initial = 0;
};

struct InventoryItemDefinition
{
    std::string id;
    std::string name;
    int64_t initialCount = 0;
    // Compact JSON text of the item's custom data; empty when it has none.
    std::string customDataJson;
};

struct VirtualPurchaseDefinition
{
    std::string id;
    std::string name;
    std::vector<EconomyAmount> costs;
    std::vector<EconomyAmount> rewards;
};

struct RealMoneyPurchaseDefinition
{
    std::string id;
    std::string name;
    // The store's product id that this purchase credits (e.g. "001_bookmarks_pack_small").
    std::string productId;
    std::vector<EconomyAmount> rewards;
};

// The server's own economy definitions (economy.json): prices and rewards always come from here, never from the
// client.
class EconomyCatalog
{
  public:
    // Malformed text or definitions throw InvalidDataError.
    static EconomyCatalog FromJsonText(const std::string& text);
    static EconomyCatalog LoadFile(const std::string& path);

    const std::vector<CurrencyDefinition>& Currencies() const { return _currencies; }
    const std::vector<InventoryItemDefinition>& InventoryItems() const { return _items; }
    const std::vector<VirtualPurchaseDefinition>& VirtualPurchases() const { return _virtualPurchases; }
    const std::vector<RealMoneyPurchaseDefinition>& RealMoneyPurchases() const { return _realMoneyPurchases; }

    const CurrencyDefinition* FindCurrency(const std::string& id) const;
    const InventoryItemDefinition* FindInventoryItem(const std::string& id) const;
    const VirtualPurchaseDefinition* FindVirtualPurchase(const std::string& id) const;
    const RealMoneyPurchaseDefinition* FindRealMoneyPurchaseByProduct(const std::string& productId) const;

  private:
    std::vector<CurrencyDefinition> _currencies;
    std::vector<InventoryItemDefinition> _items;
    std::vector<VirtualPurchaseDefinition> _virtualPurchases;
    std::vector<RealMoneyPurchaseDefinition> _realMoneyPurchases;
};

} // namespace QLX::Server
