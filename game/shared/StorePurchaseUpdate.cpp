/*
 * Keeps what a purchase left behind as absolute figures and as deltas, and turns them into the
 * number a display should show. Both constructors end in the same normalising step, so a record
 * built through them has non-null item maps. The two item lookups share one helper, and the two
 * resolving methods try the carried absolute figure first and look at the delta only when there is
 * none.
 */
#include "game/shared/StorePurchaseUpdate.h"

#include "platform/core/Strings.h"

#include <algorithm>
#include <utility>

namespace QLX::Playground::UI::Store
{
namespace
{

// The null check is needed because a default-initialised record still holds two null maps.
bool TryGet(const StorePurchaseUpdate::ItemMapPtr& map, std::string_view itemId, int32_t& value)
{
    value = 0;
    if (!map || Engine::Core::Strings::IsNullOrWhiteSpace(itemId))
        return false;
    auto it = map->find(itemId);
    if (it == map->end())
        return false;
    value = it->second;
    return true;
}

StorePurchaseUpdate::ItemMapPtr OrEmpty(StorePurchaseUpdate::ItemMapPtr map)
{
    return map ? std::move(map) : StorePurchaseUpdate::EmptyItems();
}

// Records without items all point at the one empty map instead of allocating their own.
StorePurchaseUpdate::ItemMapPtr Share(StorePurchaseUpdate::ItemMap map)
{
    if (map.empty())
        return StorePurchaseUpdate::EmptyItems();
    return std::make_shared<const StorePurchaseUpdate::ItemMap>(std::move(map));
}

} // namespace

StorePurchaseUpdate::StorePurchaseUpdate(std::string purchaseId, int32_t coins, int32_t coinsDelta,
                                         ItemMapPtr itemCounts, ItemMapPtr itemDeltas)
    : _purchaseId(std::move(purchaseId)), _coins(coins), _coinsDelta(coinsDelta),
      _itemCounts(OrEmpty(std::move(itemCounts))), _itemDeltas(OrEmpty(std::move(itemDeltas)))
{
}

StorePurchaseUpdate::StorePurchaseUpdate(std::string purchaseId, int32_t coins, int32_t coinsDelta, ItemMap itemCounts,
                                         ItemMap itemDeltas)
    : StorePurchaseUpdate(std::move(purchaseId), coins, coinsDelta, Share(std::move(itemCounts)),
                          Share(std::move(itemDeltas)))
{
}

bool StorePurchaseUpdate::TryGetItemCount(std::string_view itemId, int32_t& count) const
{
    return TryGet(_itemCounts, itemId, count);
}

bool StorePurchaseUpdate::TryGetItemDelta(std::string_view itemId, int32_t& delta) const
{
    return TryGet(_itemDeltas, itemId, delta);
}

const StorePurchaseUpdate::ItemMapPtr& StorePurchaseUpdate::EmptyItems()
{
    // Built on the first call, so it is ready for any constructor that needs it, whatever the
    // start-up order.
    static const ItemMapPtr empty = std::make_shared<const ItemMap>();
    return empty;
}

std::string StorePurchaseUpdate::DailyPurchaseId(int dayIndex)
{
    // Index 4 gives "daily_day_5"; index 0 and index -3 both give "daily_day_1".
    return "daily_day_" + std::to_string(dayIndex < 0 ? 1 : dayIndex + 1);
}

std::optional<int32_t> StorePurchaseUpdate::ResolveCoins(const std::function<int32_t()>& cachedCoins) const
{
    if (_coins >= 0)
        return _coins;
    // The delta serves only as a signal here: its amount is not added to the cached balance.
    if (_coinsDelta != 0 && cachedCoins)
        return std::max(cachedCoins(), 0);
    return std::nullopt;
}

int32_t StorePurchaseUpdate::ResolveItemCount(std::string_view itemId, int32_t currentCount) const
{
    int32_t value = 0;
    // Presence decides, not value: a carried count of 0 sets the booster to 0.
    if (TryGetItemCount(itemId, value))
        return std::max(value, 0);
    if (TryGetItemDelta(itemId, value) && value != 0)
    {
        // Added in 64 bits because the 32-bit sum could overflow: 2147483647 plus 5 is held at
        // 2147483647, and 3 plus -5 ends at 0.
        const int64_t sum = static_cast<int64_t>(currentCount) + value;
        return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
    }
    return std::max(currentCount, 0);
}

} // namespace QLX::Playground::UI::Store
