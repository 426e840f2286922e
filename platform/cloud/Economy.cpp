/*
 * Runs the player economy as scheduled service jobs over the cloud database. Each asynchronous
 * call first turns a missing initialisation into a failed task, then captures the current session
 * token and hands a job to CloudRuntime; the job authorises that token and reads or writes the
 * player's rows. Two configurations are in play: the synchronous getters read the snapshot taken
 * by SyncConfigAsync and throw before the first sync, while player jobs follow the project's
 * current one.
 */
#include "platform/cloud/Economy.h"

#include "platform/cloud/CloudErrors.h"
#include "platform/cloud/CloudFaults.h"
#include "platform/cloud/detail/CloudRuntime.h"
#include "platform/cloud/detail/EconomySnapshot.h"
#include "platform/cloud/detail/RandomIds.h"
#include "platform/core/Errors.h"

#include <algorithm>
#include <map>

namespace Engine::Cloud
{
namespace
{

using detail::CloudRuntime;
using detail::EconomyConfig;

// Throws directly from the getter, not through a task. The shared pointer keeps the snapshot alive
// while the caller copies from it, even if another sync replaces it.
std::shared_ptr<const EconomyConfig> Synced()
{
    auto config = detail::EconomySnapshot::Instance().Get();
    if (!config)
        throw Core::InvalidOperationError("The economy configuration has not been synced (call SyncConfigAsync).");
    return config;
}

// The service's own configuration (the project's), which player operations follow whatever the client synced.
std::shared_ptr<const EconomyConfig> ServiceConfig()
{
    auto config = detail::ProjectState::Instance().Economy();
    // An empty configuration stands in for none, so lookups of a currency or purchase end in
    // NotFound instead of touching a null pointer.
    return config ? config : std::make_shared<const EconomyConfig>();
}

// Returns a copy, so the result stays valid after the configuration is replaced. The first match
// is the only one, since ParseEconomy refuses duplicate ids.
template <typename T> std::optional<T> FindIn(const std::vector<T>& list, const std::string& id)
{
    for (const auto& entry : list)
        if (entry.Id == id)
            return entry;
    return std::nullopt;
}

// The result points into config, so callers keep the shared pointer in a local variable for as
// long as they use it.
const CurrencyDefinition& RequireCurrency(const EconomyConfig& config, const std::string& id)
{
    for (const auto& currency : config.currencies)
        if (currency.Id == id)
            return currency;
    throw EconomyError(EconomyErrorCodes::NotFound, "The currency '" + id + "' does not exist.");
}

// Everything one player operation needs: the authorised player, the database, the environment.
struct PlayerScope
{
    std::string player;
    std::string environment;
    // Not owned. The runtime holds the database, and a scope lives only within one job.
    detail::CloudDatabase* database;

    // Built inside the job, so the token is checked when the service carries out the request, not
    // when the client makes the call.
    explicit PlayerScope(const std::string& token)
    {
        CloudRuntime& runtime = CloudRuntime::Instance();
        player = runtime.AuthorisedPlayer(token);
        environment = runtime.Environment();
        database = &runtime.Database();
    }

    int64_t Balance(const CurrencyDefinition& currency) const
    {
        // A player has no stored balance until the first write. With an initial amount of 100 and
        // nothing stored, adding 50 stores 150; after that a changed initial amount no longer
        // affects this player.
        return database->Balance(environment, player, currency.Id).value_or(currency.Initial);
    }
    void SetBalance(const std::string& currencyId, int64_t value) const
    {
        database->SetBalance(environment, player, currencyId, value);
    }
};

// Called in the lambda captures, thus at call time: a job acts for the session that made the call,
// even if another player has signed in before it runs.
std::string SessionToken()
{
    return CloudRuntime::Instance().CurrentSession().token;
}

void RequireNonNegative(int64_t amount)
{
    // Zero passes. A negative increment would be a decrement that skips the balance check, and a
    // negative decrement would add.
    if (amount < 0)
        throw EconomyError(EconomyErrorCodes::InvalidArgument, "Amounts must not be negative.");
}

// An empty id list means no filter. The order of the rows is kept, and ids that match nothing are
// simply absent from the result.
std::vector<PlayersInventoryItem> Filtered(const std::vector<detail::InventoryRow>& rows,
                                           const std::vector<std::string>& itemIds)
{
    std::vector<PlayersInventoryItem> items;
    for (const auto& row : rows)
        if (itemIds.empty() || std::find(itemIds.begin(), itemIds.end(), row.itemId) != itemIds.end())
            items.push_back({row.instanceId, row.itemId});
    return items;
}

// Five items at 2 per fetch give a page of 2 with 3 left, then 2 with 1 left, then 1 with none
// left; a further fetch gives an empty page. Needs perFetch of at least 1, as GetInventoryAsync
// ensures: 0 would never advance, and a negative number would become a huge size.
InventoryPage MakePage(std::vector<PlayersInventoryItem> all, int perFetch)
{
    const size_t count = std::min(all.size(), static_cast<size_t>(perFetch));
    std::vector<PlayersInventoryItem> first(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count));
    std::vector<PlayersInventoryItem> rest(all.begin() + static_cast<std::ptrdiff_t>(count), all.end());
    return InventoryPage(std::move(first), std::move(rest), perFetch);
}

} // namespace

InventoryPage::InventoryPage(std::vector<PlayersInventoryItem> items, std::vector<PlayersInventoryItem> rest,
                             int perFetch)
    : _items(std::move(items)), _rest(std::move(rest)), _perFetch(perFetch)
{
}

// Cuts the next page from the list read by GetInventoryAsync and does not read the database again,
// so items added or deleted since do not show. The page itself is unchanged; asking it again gives
// the same next page.
World::Task<InventoryPage> InventoryPage::GetNextAsync() const
{
    // The error is handed back as a failed task, so callers meet it where they await, like any
    // other failure.
    if (auto failed = CloudRuntime::NotInitialized<InventoryPage>())
        return *failed;
    // The remaining items are copied into the job, so this page may be destroyed before the answer
    // arrives.
    return CloudRuntime::Instance().Schedule<InventoryPage>(CloudOperation::EconomyPlayer,
                                                            [rest = _rest, perFetch = _perFetch, token = SessionToken()]
                                                            {
                                                                // Built only to authorise the token; the items are
                                                                // already at hand.
                                                                PlayerScope scope(token);
                                                                return MakePage(rest, perFetch);
                                                            });
}

bool Economy::IsAvailable()
{
    return CloudRuntime::Instance().IsInitialized();
}

World::Task<> Economy::SyncConfigAsync()
{
    if (auto failed = CloudRuntime::NotInitialized<void>())
        return *failed;
    return CloudRuntime::Instance().Schedule<void>(CloudOperation::EconomySync,
                                                   [token = SessionToken()]
                                                   {
                                                       // Called for its check alone; the player it returns
                                                       // is not needed.
                                                       CloudRuntime::Instance().AuthorisedPlayer(token);
                                                       // Later changes to the project's configuration stay
                                                       // invisible to the getters until the next sync.
                                                       detail::EconomySnapshot::Instance().Set(ServiceConfig());
                                                   });
}

bool Economy::IsConfigSynced()
{
    // Also true after syncing a project without a configuration, because ServiceConfig never
    // returns null.
    return detail::EconomySnapshot::Instance().Get() != nullptr;
}

std::optional<VirtualPurchaseDefinition> Economy::GetVirtualPurchase(const std::string& id)
{
    // An unknown id gives nullopt; only a missing sync throws.
    return FindIn(Synced()->virtualPurchases, id);
}

std::vector<VirtualPurchaseDefinition> Economy::GetVirtualPurchases()
{
    return Synced()->virtualPurchases;
}

std::optional<RealMoneyPurchaseDefinition> Economy::GetRealMoneyPurchase(const std::string& id)
{
    return FindIn(Synced()->realMoneyPurchases, id);
}

std::optional<InventoryItemDefinition> Economy::GetInventoryItem(const std::string& id)
{
    return FindIn(Synced()->items, id);
}

std::optional<CurrencyDefinition> Economy::GetCurrency(const std::string& id)
{
    return FindIn(Synced()->currencies, id);
}

// The configuration, not the stored rows, decides which currencies are listed, so those the player
// has never touched appear with their initial amount.
World::Task<std::vector<PlayerBalance>> Economy::GetBalancesAsync()
{
    using Result = std::vector<PlayerBalance>;
    if (auto failed = CloudRuntime::NotInitialized<Result>())
        return *failed;
    return CloudRuntime::Instance().Schedule<Result>(CloudOperation::EconomyPlayer,
                                                     [token = SessionToken()]
                                                     {
                                                         PlayerScope scope(token);
                                                         Result balances;
                                                         for (const auto& currency : ServiceConfig()->currencies)
                                                             balances.push_back({currency.Id, scope.Balance(currency)});
                                                         return balances;
                                                     });
}

World::Task<PlayerBalance> Economy::IncrementBalanceAsync(const std::string& currencyId, std::int64_t amount)
{
    if (auto failed = CloudRuntime::NotInitialized<PlayerBalance>())
        return *failed;
    return CloudRuntime::Instance().Schedule<PlayerBalance>(
        CloudOperation::EconomyPlayer,
        [currencyId, amount, token = SessionToken()]
        {
            // Thrown within the job, before the player is looked up, so a bad amount is reported
            // ahead of a bad session.
            RequireNonNegative(amount);
            PlayerScope scope(token);
            const auto config = ServiceConfig();
            // An unknown currency throws here, before anything is written.
            const int64_t balance = scope.Balance(RequireCurrency(*config, currencyId)) + amount;
            scope.SetBalance(currencyId, balance);
            return PlayerBalance{currencyId, balance};
        });
}

World::Task<PlayerBalance> Economy::DecrementBalanceAsync(const std::string& currencyId, std::int64_t amount)
{
    if (auto failed = CloudRuntime::NotInitialized<PlayerBalance>())
        return *failed;
    return CloudRuntime::Instance().Schedule<PlayerBalance>(
        CloudOperation::EconomyPlayer,
        [currencyId, amount, token = SessionToken()]
        {
            RequireNonNegative(amount);
            PlayerScope scope(token);
            const auto config = ServiceConfig();
            const int64_t balance = scope.Balance(RequireCurrency(*config, currencyId));
            // A balance equal to the amount is enough: 50 minus 50 leaves 0.
            if (balance < amount)
                throw EconomyError(EconomyErrorCodes::InsufficientBalance,
                                   "The balance of '" + currencyId + "' is too low.");
            scope.SetBalance(currencyId, balance - amount);
            return PlayerBalance{currencyId, balance - amount};
        });
}

// Takes all costs, then grants all rewards, within one database transaction. The checks are made
// along the way, so a later cost can fail after earlier ones were written; this relies on the
// transaction undoing its writes when it is left without Commit.
World::Task<MakeVirtualPurchaseResult> Economy::MakeVirtualPurchaseAsync(const std::string& purchaseId)
{
    if (auto failed = CloudRuntime::NotInitialized<MakeVirtualPurchaseResult>())
        return *failed;
    return CloudRuntime::Instance().Schedule<MakeVirtualPurchaseResult>(
        CloudOperation::EconomyPlayer,
        [purchaseId, token = SessionToken()]
        {
            PlayerScope scope(token);
            const auto config = ServiceConfig();
            // Looked up before the transaction starts, so an unknown purchase touches no data.
            const auto purchase = FindIn(config->virtualPurchases, purchaseId);
            if (!purchase)
                throw EconomyError(EconomyErrorCodes::NotFound, "The purchase '" + purchaseId + "' does not exist.");

            detail::SqliteTransaction transaction(scope.database->Sql());
            // Read once for all item costs; rows deleted by an earlier cost remain in this list.
            const auto inventory = scope.database->Inventory(scope.environment, scope.player);
            MakeVirtualPurchaseResult result;
            for (const auto& cost : purchase->Costs)
            {
                if (cost.Item.Type == "CURRENCY")
                {
                    // Read afresh for each cost, so costs in the same currency add up: with a
                    // balance of 100, costs of 60 and 50 leave 40 after the first and fail on the
                    // second.
                    const int64_t balance = scope.Balance(RequireCurrency(*config, cost.Item.Id));
                    if (balance < cost.Amount)
                        throw EconomyError(EconomyErrorCodes::InsufficientBalance,
                                           "The balance of '" + cost.Item.Id + "' is too low.");
                    scope.SetBalance(cost.Item.Id, balance - cost.Amount);
                    result.Costs.Currency.push_back({cost.Item.Id, cost.Amount});
                    continue;
                }
                // Counts only rows that were really deleted. If two costs name the same item, the
                // second skips the rows the first removed, since deleting them again does not
                // succeed. The count is tested before the delete, so no more than the cost is
                // taken.
                int64_t taken = 0;
                for (const auto& row : inventory)
                    if (row.itemId == cost.Item.Id && taken < cost.Amount &&
                        scope.database->DeleteInventoryItem(scope.environment, scope.player, row.instanceId))
                        ++taken;
                if (taken < cost.Amount)
                    throw EconomyError(EconomyErrorCodes::InsufficientBalance,
                                       "Not enough '" + cost.Item.Id + "' in the inventory.");
                result.Costs.Inventory.push_back({cost.Item.Id, cost.Amount});
            }
            // Rewards follow the costs, so a purchase cannot be paid for with what it grants.
            for (const auto& reward : purchase->Rewards)
            {
                if (reward.Item.Type == "CURRENCY")
                {
                    const int64_t balance = scope.Balance(RequireCurrency(*config, reward.Item.Id));
                    scope.SetBalance(reward.Item.Id, balance + reward.Amount);
                    result.Rewards.Currency.push_back({reward.Item.Id, reward.Amount});
                    continue;
                }
                // Items do not stack: a reward of 3 adds three rows, each with its own instance
                // id, so they can be deleted one by one.
                for (int64_t i = 0; i < reward.Amount; ++i)
                    scope.database->AddInventoryItem(scope.environment, scope.player, detail::RandomIds::InstanceId(),
                                                     reward.Item.Id);
                result.Rewards.Inventory.push_back({reward.Item.Id, reward.Amount});
            }
            // The last step that can fail; the result is returned only once costs and rewards are
            // stored together.
            transaction.Commit();
            return result;
        });
}

World::Task<InventoryPage> Economy::GetInventoryAsync(const std::vector<std::string>& itemIds, int itemsPerFetch)
{
    if (auto failed = CloudRuntime::NotInitialized<InventoryPage>())
        return *failed;
    // 0 becomes 1 and 500 becomes 100. The lower bound keeps paging moving forward.
    const int perFetch = std::clamp(itemsPerFetch, 1, 100);
    return CloudRuntime::Instance().Schedule<InventoryPage>(
        CloudOperation::EconomyPlayer,
        [itemIds, perFetch, token = SessionToken()]
        {
            PlayerScope scope(token);
            // Reads and filters the whole inventory at once; the page carries what does not fit
            // for GetNextAsync.
            return MakePage(Filtered(scope.database->Inventory(scope.environment, scope.player), itemIds), perFetch);
        });
}

World::Task<> Economy::DeletePlayersInventoryItemAsync(const std::string& playersInventoryItemId)
{
    if (auto failed = CloudRuntime::NotInitialized<void>())
        return *failed;
    return CloudRuntime::Instance().Schedule<void>(
        CloudOperation::EconomyPlayer,
        [playersInventoryItemId, token = SessionToken()]
        {
            PlayerScope scope(token);
            // Takes the instance id of one owned item, not the item's configuration id. The delete
            // is limited to this player and environment, so another player's instance, or one
            // already deleted, ends in NotFound.
            if (!scope.database->DeleteInventoryItem(scope.environment, scope.player, playersInventoryItemId))
                throw EconomyError(EconomyErrorCodes::NotFound,
                                   "The inventory item '" + playersInventoryItemId + "' does not exist.");
        });
}

} // namespace Engine::Cloud
