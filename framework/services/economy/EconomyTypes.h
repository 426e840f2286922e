#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace DIVovoziDozo::Services::Economy
{

enum class EconomyItemType
{
    Currency = 0,
    Inventory = 1,
};

// One cost or reward entry.
struct EconomyItemQuantity
{
    std::string ItemId;
    std::int32_t Amount = 0;
    EconomyItemType ItemType = EconomyItemType::Currency;
};

struct EconomyCurrencyBalance
{
    std::string CurrencyId;
    std::int32_t Balance = 0;
};

struct EconomyInventoryCount
{
    std::string ItemId;
    std::int32_t Count = 0;
};

// A virtual purchase definition: what it costs and what it grants.
class EconomyVirtualPurchase
{
  public:
    std::string Id;
    std::string Name;
    std::vector<EconomyItemQuantity> Costs;
    std::vector<EconomyItemQuantity> Rewards;
};

class EconomyPurchaseResult
{
  public:
    std::vector<EconomyItemQuantity> Costs;
    std::vector<EconomyItemQuantity> Rewards;
};

// 64-bit counts from the cloud clamped into the 32-bit range.
std::int32_t ClampToInt32(std::int64_t value);

} // namespace DIVovoziDozo::Services::Economy
