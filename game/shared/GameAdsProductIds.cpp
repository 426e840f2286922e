/*
 * Answers whether a product id removes ads, from one set shared by the whole process. Ids are
 * trimmed both when stored and when looked up, and the set's ordering ignores case, so both sides
 * meet in the same form. Each public method takes the same mutex before it touches the set.
 */
#include "game/shared/GameAdsProductIds.h"

#include "platform/core/Strings.h"

#include <mutex>
#include <set>

namespace QLX::Playground
{

namespace
{

// Ids that differ only in case count as the same key, so "No_Ads" finds "no_ads", and inserting it
// adds no second entry.
struct IgnoreCaseLess
{
    bool operator()(const std::string& a, const std::string& b) const
    {
        return Engine::Core::Strings::Compare(a, b, Engine::Core::StringComparison::OrdinalIgnoreCase) < 0;
    }
};

using IdSet = std::set<std::string, IgnoreCaseLess>;

IdSet BuiltIn()
{
    return {"remove_ads", "removeads", "no_ads", "disable_ads"};
}

std::mutex g_syncRoot;
IdSet g_removeAdsProductIds = BuiltIn();

} // namespace

bool GameAdsProductIds::IsRemoveAdsProduct(std::string_view productId)
{
    if (Engine::Core::Strings::IsNullOrWhiteSpace(productId))
        return false;
    const std::string id = Engine::Core::Strings::Trim(productId);
    std::lock_guard lock(g_syncRoot);
    return g_removeAdsProductIds.count(id) > 0;
}

void GameAdsProductIds::Configure(const std::vector<std::string>& extraProductIds)
{
    std::lock_guard lock(g_syncRoot);
    for (const std::string& id : extraProductIds)
    {
        if (!Engine::Core::Strings::IsNullOrWhiteSpace(id))
            g_removeAdsProductIds.insert(Engine::Core::Strings::Trim(id));
    }
}

void GameAdsProductIds::ResetForTests()
{
    std::lock_guard lock(g_syncRoot);
    g_removeAdsProductIds = BuiltIn();
}

} // namespace QLX::Playground
