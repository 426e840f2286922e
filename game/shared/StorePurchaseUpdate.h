#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace QLX::Playground::UI::Store
{

// What one purchase or claimed reward changed in the wallet, as every coins and booster display reads it.
// Copies are cheap: the item maps are shared, read-only, and never changed once the record is built.
class StorePurchaseUpdate
{
  public:
    // Keys compare exactly (case-sensitive); lookups by string_view need no temporary string.
    using ItemMap = std::map<std::string, int32_t, std::less<>>;
    using ItemMapPtr = std::shared_ptr<const ItemMap>;

    static constexpr int32_t CoinsNotCarried = -1;

    static constexpr const char* TimeExtendItemId = "TIME_EXTEND";
    static constexpr const char* TimeStopItemId = "TIME_PAUSE";
    static constexpr const char* AutoShelfItemId = "AUTO_SHELF";

    // Only a default-initialised record has null maps; the game never produces one.
    StorePurchaseUpdate() = default;
    // A null map becomes the one shared empty map.
    StorePurchaseUpdate(std::string purchaseId, int32_t coins, int32_t coinsDelta, ItemMapPtr itemCounts,
                        ItemMapPtr itemDeltas);
    // Takes fresh maps the producer built for this record.
    StorePurchaseUpdate(std::string purchaseId, int32_t coins, int32_t coinsDelta, ItemMap itemCounts,
                        ItemMap itemDeltas);

    const std::string& PurchaseId() const { return _purchaseId; }
    int32_t Coins() const { return _coins; }
    int32_t CoinsDelta() const { return _coinsDelta; }
    // Null only on a default-initialised record.
    const ItemMapPtr& ItemCounts() const { return _itemCounts; }
    const ItemMapPtr& ItemDeltas() const { return _itemDeltas; }

    // False with 0 for a blank id, a null map or an absent key.
    bool TryGetItemCount(std::string_view itemId, int32_t& count) const;
    bool TryGetItemDelta(std::string_view itemId, int32_t& delta) const;

    // The one empty map every record built with a null map shares.
    static const ItemMapPtr& EmptyItems();

    // The purchase id of a daily claim: "daily_day_N" with the 1-based day (day index 0 or below gives day 1).
    static std::string DailyPurchaseId(int dayIndex);

    // The listeners' reading of the coins: the carried balance when there is one; the cache's balance (asked only
    // then) when the record carries none but says the coins changed; nothing when the coin display should stay.
    std::optional<int32_t> ResolveCoins(const std::function<int32_t()>& cachedCoins) const;

    // The listeners' reading of one booster: an absolute count wins over a delta, a zero delta changes nothing, and
    // the result never goes below 0.
    int32_t ResolveItemCount(std::string_view itemId, int32_t currentCount) const;

  private:
    std::string _purchaseId;
    int32_t _coins = 0;
    int32_t _coinsDelta = 0;
    ItemMapPtr _itemCounts;
    ItemMapPtr _itemDeltas;
};

} // namespace QLX::Playground::UI::Store
