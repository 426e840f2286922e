/*
 * Reads the economy definitions from JSON and answers lookups in them by id or product id.
 * FromJsonText parses the text, fills the lists of currencies, items, virtual purchases and
 * real-money purchases in that order, then checks that the ids used in costs and rewards exist.
 * One set of ids spans the four lists during the load. A fault in a definition throws, so a
 * catalog is returned only after the checks have passed. The finished catalog has no methods that
 * change it, and the lookups return pointers into its own lists.
 */
#include "server/EconomyCatalog.h"

#include "platform/core/Errors.h"
#include "server/ServerData.h"
#include "server/detail/JsonFields.h"

#include <nlohmann/json.hpp>

#include <set>

namespace QLX::Server
{
namespace
{

using detail::ReadInt;
using detail::ReadString;
using nlohmann::json;

[[noreturn]] void Invalid(const std::string& what)
{
    throw Engine::Core::InvalidDataError("Economy configuration: " + what);
}

std::string RequireId(const json& entry, const char* list)
{
    std::string id = ReadString(entry, "id");
    if (id.empty())
        Invalid(std::string("an entry of '") + list + "' has no id.");
    return id;
}

// A missing list gives no amounts, so a purchase may cost or pay nothing; owner is used only in
// error messages.
std::vector<EconomyAmount> ReadAmounts(const json& entry, const char* key, const std::string& owner)
{
    std::vector<EconomyAmount> amounts;
    const auto it = entry.find(key);
    if (it == entry.end())
        return amounts;
    if (!it->is_array())
        Invalid("'" + std::string(key) + "' of '" + owner + "' is not a list.");
    for (const auto& item : *it)
    {
        EconomyAmount amount{ReadString(item, "id"), ReadInt(item, "amount", 0)};
        // Zero and negative amounts are refused because the list already fixes the sign: a cost of
        // -5 would add 5 when it is subtracted from a balance.
        if (amount.id.empty() || amount.amount <= 0)
            Invalid("'" + std::string(key) + "' of '" + owner + "' holds an entry without id or positive amount.");
        amounts.push_back(std::move(amount));
    }
    return amounts;
}

const json& ListOf(const json& root, const char* key)
{
    // Static, because the function returns a reference and the empty list must outlive the call.
    // With it, the text {} loads as an empty catalog.
    static const json kEmpty = json::array();
    const auto it = root.find(key);
    if (it == root.end())
        return kEmpty;
    if (!it->is_array())
        Invalid(std::string("'") + key + "' is not a list.");
    return *it;
}

// Linear scan that returns the first match, or null; the pointer refers to an element of the list
// and lasts no longer than it.
template <typename T> const T* FindById(const std::vector<T>& list, const std::string& id)
{
    for (const auto& entry : list)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

} // namespace

EconomyCatalog EconomyCatalog::FromJsonText(const std::string& text)
{
    json root;
    try
    {
        root = json::parse(text);
    }
    catch (const json::exception& e)
    {
        Invalid(std::string("not JSON (") + e.what() + ").");
    }
    if (!root.is_object())
        Invalid("the top level is not an object.");

    EconomyCatalog catalog;
    std::set<std::string> ids;
    const auto claim = [&ids](const std::string& id)
    {
        // insert reports false for an id already in the set, so a currency and a purchase cannot
        // share an id either.
        if (!ids.insert(id).second)
            Invalid("the id '" + id + "' is defined twice.");
    };
    for (const auto& entry : ListOf(root, "currencies"))
    {
        CurrencyDefinition currency{RequireId(entry, "currencies"), ReadString(entry, "name"),
                                    ReadInt(entry, "initial", 0)};
        // Claimed before the move below, which may leave currency.id empty.
        claim(currency.id);
        catalog._currencies.push_back(std::move(currency));
    }
    for (const auto& entry : ListOf(root, "inventoryItems"))
    {
        InventoryItemDefinition item{
            RequireId(entry, "inventoryItems"), ReadString(entry, "name"), ReadInt(entry, "initialCount", 0), {}};
        // A null customData counts as absent; an empty object is kept as {} and so differs from
        // none.
        if (const auto it = entry.find("customData"); it != entry.end() && !it->is_null())
            item.customDataJson = it->dump();
        claim(item.id);
        catalog._items.push_back(std::move(item));
    }
    for (const auto& entry : ListOf(root, "virtualPurchases"))
    {
        VirtualPurchaseDefinition purchase;
        purchase.id = RequireId(entry, "virtualPurchases");
        purchase.name = ReadString(entry, "name");
        purchase.costs = ReadAmounts(entry, "costs", purchase.id);
        purchase.rewards = ReadAmounts(entry, "rewards", purchase.id);
        claim(purchase.id);
        catalog._virtualPurchases.push_back(std::move(purchase));
    }
    for (const auto& entry : ListOf(root, "realMoneyPurchases"))
    {
        RealMoneyPurchaseDefinition purchase;
        purchase.id = RequireId(entry, "realMoneyPurchases");
        purchase.name = ReadString(entry, "name");
        purchase.productId = ReadString(entry, "productId");
        purchase.rewards = ReadAmounts(entry, "rewards", purchase.id);
        claim(purchase.id);
        catalog._realMoneyPurchases.push_back(std::move(purchase));
    }

    // Every amount must name something the catalog defines, or a purchase could pay in nothing.
    const auto checkKnown = [&catalog](const std::vector<EconomyAmount>& amounts, const std::string& owner)
    {
        for (const auto& amount : amounts)
            if (!catalog.FindCurrency(amount.id) && !catalog.FindInventoryItem(amount.id))
                Invalid("'" + owner + "' refers to the unknown id '" + amount.id + "'.");
    };
    for (const auto& purchase : catalog._virtualPurchases)
    {
        // Only currencies and items count as known, so a purchase id used as a reward is refused.
        checkKnown(purchase.costs, purchase.id);
        checkKnown(purchase.rewards, purchase.id);
    }
    for (const auto& purchase : catalog._realMoneyPurchases)
        checkKnown(purchase.rewards, purchase.id);
    return catalog;
}

EconomyCatalog EconomyCatalog::LoadFile(const std::string& path)
{
    return FromJsonText(ServerData::ReadText(path));
}

const CurrencyDefinition* EconomyCatalog::FindCurrency(const std::string& id) const
{
    return FindById(_currencies, id);
}

const InventoryItemDefinition* EconomyCatalog::FindInventoryItem(const std::string& id) const
{
    return FindById(_items, id);
}

const VirtualPurchaseDefinition* EconomyCatalog::FindVirtualPurchase(const std::string& id) const
{
    return FindById(_virtualPurchases, id);
}

const RealMoneyPurchaseDefinition* EconomyCatalog::FindRealMoneyPurchaseByProduct(const std::string& productId) const
{
    // Definitions with an empty product id do load, and an empty query would otherwise match the
    // first of them.
    if (productId.empty())
        return nullptr;
    for (const auto& purchase : _realMoneyPurchases)
        if (purchase.productId == productId)
            return &purchase;
    return nullptr;
}

} // namespace QLX::Server
