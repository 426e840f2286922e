/*
 * Checks the service-side set-up and stores it in the shared ProjectState. JSON text is parsed
 * into a new object first, without the lock; only a complete result is swapped in under the
 * project's mutex, so an exception on the way leaves the previous configuration in place. The
 * economy parser reads currencies and items before purchases, because costs and rewards are
 * resolved against the ids collected so far.
 */
#include "platform/cloud/CloudProject.h"

#include "platform/cloud/detail/ProjectState.h"
#include "platform/core/Errors.h"

#include <set>

namespace Engine::Cloud
{
namespace
{

using detail::ProjectState;

// Being noreturn lets the checks below call this in place of a return or an else branch. The
// prefix names the configuration at fault, as in "Economy configuration: an entry has no id".
[[noreturn]] void Invalid(const std::string& what, const std::string& problem)
{
    throw Core::InvalidDataError(what + ": " + problem);
}

IO::JsonValue ParseObject(const std::string& text, const std::string& what)
{
    IO::JsonValue root;
    std::string error;
    if (!IO::JsonValue::TryParse(text, root, &error))
        Invalid(what, "not JSON (" + error + ")");
    if (!root.IsObject())
        Invalid(what, "the top level is not an object");
    return root;
}

// Hands out a reference into the parsed tree, so root must outlive the loop over it. A null list
// counts as empty, and the static array gives that case something lasting to refer to; any other
// non-list is an error.
const IO::JsonValue::Array& ListOf(const IO::JsonValue& root, const char* key, const std::string& what)
{
    static const IO::JsonValue::Array kEmpty;
    const IO::JsonValue& list = root.Get(key);
    if (list.IsNull())
        return kEmpty;
    if (!list.IsArray())
        Invalid(what, std::string("'") + key + "' is not a list");
    return list.Items();
}

std::string RequireId(const IO::JsonValue& entry, const std::string& what)
{
    std::string id = entry.Get("id").AsString();
    if (id.empty())
        Invalid(what, "an entry has no id");
    return id;
}

// Resolves each id to a currency or an inventory item and stores the kind with it, which
// MakeVirtualPurchaseAsync later branches on. A purchase id is in neither set, so a purchase
// cannot be a cost or a reward.
std::vector<EconomyQuantity> Quantities(const IO::JsonValue& entry, const char* key,
                                        const std::set<std::string>& currencies, const std::set<std::string>& items,
                                        const std::string& what)
{
    std::vector<EconomyQuantity> quantities;
    for (const auto& amount : ListOf(entry, key, what))
    {
        EconomyQuantity quantity;
        quantity.Item.Id = amount.Get("id").AsString();
        quantity.Amount = amount.Get("amount").AsInt64();
        if (currencies.count(quantity.Item.Id))
            quantity.Item.Type = "CURRENCY";
        else if (items.count(quantity.Item.Id))
            quantity.Item.Type = "INVENTORY_ITEM";
        else
            Invalid(what, "'" + quantity.Item.Id + "' is neither a currency nor an item");
        // Zero is refused as well. A negative cost would otherwise raise a balance when paid.
        if (quantity.Amount <= 0)
            Invalid(what, "amounts must be positive");
        quantities.push_back(std::move(quantity));
    }
    return quantities;
}

std::shared_ptr<detail::EconomyConfig> ParseEconomy(const std::string& text)
{
    const std::string what = "Economy configuration";
    const IO::JsonValue root = ParseObject(text, what);
    auto config = std::make_shared<detail::EconomyConfig>();
    // One set for all four lists: a currency and an item, or two kinds of purchase, cannot share
    // an id. That keeps the lookup in Quantities unambiguous.
    std::set<std::string> ids;
    std::set<std::string> currencies;
    std::set<std::string> items;
    const auto claim = [&](const std::string& id)
    {
        if (!ids.insert(id).second)
            Invalid(what, "the id '" + id + "' is defined twice");
    };
    for (const auto& entry : ListOf(root, "currencies", what))
    {
        CurrencyDefinition currency{RequireId(entry, what), entry.Get("name").AsString(),
                                    entry.Get("initial").AsInt64()};
        // Must come before the move below, which empties the id.
        claim(currency.Id);
        currencies.insert(currency.Id);
        config->currencies.push_back(std::move(currency));
    }
    for (const auto& entry : ListOf(root, "inventoryItems", what))
    {
        InventoryItemDefinition item{RequireId(entry, what), entry.Get("name").AsString(), std::nullopt};
        // An explicit null is treated like a missing key; anything else is kept as JSON text and
        // not interpreted here.
        if (const auto* custom = entry.Find("customData"); custom && !custom->IsNull())
            item.CustomDataJson = custom->ToString();
        claim(item.Id);
        items.insert(item.Id);
        config->items.push_back(std::move(item));
    }
    for (const auto& entry : ListOf(root, "virtualPurchases", what))
    {
        VirtualPurchaseDefinition purchase;
        purchase.Id = RequireId(entry, what);
        purchase.Name = entry.Get("name").AsString();
        // Both sets are complete by now, so the order of the lists within the JSON text does not
        // matter.
        purchase.Costs = Quantities(entry, "costs", currencies, items, what);
        purchase.Rewards = Quantities(entry, "rewards", currencies, items, what);
        claim(purchase.Id);
        config->virtualPurchases.push_back(std::move(purchase));
    }
    for (const auto& entry : ListOf(root, "realMoneyPurchases", what))
    {
        RealMoneyPurchaseDefinition purchase;
        purchase.Id = RequireId(entry, what);
        purchase.Name = entry.Get("name").AsString();
        purchase.ProductId = entry.Get("productId").AsString();
        // Quantities checks the ids, but only id and amount are kept: whether a reward is a
        // currency or an item is not stored here.
        for (const auto& quantity : Quantities(entry, "rewards", currencies, items, what))
            purchase.Rewards.push_back({quantity.Item.Id, quantity.Amount});
        claim(purchase.Id);
        config->realMoneyPurchases.push_back(std::move(purchase));
    }
    return config;
}

std::shared_ptr<detail::RemoteConfigData> ParseRemote(const std::string& text)
{
    const std::string what = "Remote configuration";
    const IO::JsonValue root = ParseObject(text, what);
    auto data = std::make_shared<detail::RemoteConfigData>();
    data->settings = root.Get("settings");
    // Null settings become an empty object, so a configuration may consist of overrides alone.
    if (data->settings.IsNull())
        data->settings = IO::JsonValue::MakeObject();
    if (!data->settings.IsObject())
        Invalid(what, "'settings' is not an object");
    for (const auto& entry : ListOf(root, "overrides", what))
    {
        detail::RemoteOverride rule;
        const IO::JsonValue& conditions = entry.Get("conditions");
        rule.userConditions = conditions.Get("user");
        rule.appConditions = conditions.Get("app");
        rule.settings = entry.Get("settings");
        // Null conditions for "user" or "app" are accepted, while the settings of an override must
        // be an object.
        const auto objectOrNull = [](const IO::JsonValue& v) { return v.IsNull() || v.IsObject(); };
        if (!objectOrNull(rule.userConditions) || !objectOrNull(rule.appConditions) || !rule.settings.IsObject())
            Invalid(what, "an override needs object conditions and settings");
        // Keeps the order of the text, which matters because later overrides win.
        data->overrides.push_back(std::move(rule));
    }
    return data;
}

} // namespace

void CloudProject::RegisterFunction(const std::string& name, FunctionHandler handler)
{
    if (name.empty())
        throw Core::ArgumentError("name", "A server function needs a name.");
    // An empty handler is refused here, at registration, rather than when a client first calls the
    // function.
    if (!handler)
        throw Core::ArgumentNullError("handler");
    auto& project = ProjectState::Instance();
    std::lock_guard lock(project.mutex);
    // Registering a name again replaces its handler.
    project.functions[name] = std::move(handler);
}

void CloudProject::UnregisterFunction(const std::string& name)
{
    auto& project = ProjectState::Instance();
    std::lock_guard lock(project.mutex);
    // An unknown name is ignored.
    project.functions.erase(name);
}

bool CloudProject::HasFunction(const std::string& name)
{
    return ProjectState::Instance().FindFunction(name).has_value();
}

void CloudProject::SetEconomyConfiguration(const std::string& jsonText)
{
    // Parsed before the lock is taken: an exception leaves the old configuration untouched, and
    // the mutex is held only for the swap.
    auto parsed = ParseEconomy(jsonText);
    auto& project = ProjectState::Instance();
    std::lock_guard lock(project.mutex);
    project.economy = std::move(parsed);
}

void CloudProject::SetRemoteConfiguration(const std::string& jsonText)
{
    auto parsed = ParseRemote(jsonText);
    auto& project = ProjectState::Instance();
    std::lock_guard lock(project.mutex);
    project.remote = std::move(parsed);
}

void CloudProject::Clear()
{
    auto& project = ProjectState::Instance();
    std::lock_guard lock(project.mutex);
    project.functions.clear();
    // Drops only the project's reference; an operation that still holds the shared pointer keeps
    // its configuration until it ends.
    project.economy.reset();
    project.remote.reset();
    // Back to one linked account per provider, the default of Auth::SetLinkLimitPerProvider.
    project.linkLimit = 1;
}

} // namespace Engine::Cloud
