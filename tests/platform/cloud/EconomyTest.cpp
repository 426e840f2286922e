/*
 * Drives the economy service from configuration to purchases against one small shared
 * configuration. A test signs a player in, hands the configuration to CloudProject, and then
 * either syncs it to read definitions or calls the player operations directly. Balances and
 * inventory carry over from call to call within a test, so the expected numbers depend on the
 * order of the lines. Failures are read as request codes from the ended task, except for a refused
 * configuration or an unsynced read, which throw at once.
 */
#include "CloudTestWorld.h"

#include "platform/cloud/Economy.h"

#include <vector>

namespace Engine::Cloud::Testing
{
namespace
{

// The numbers are chosen to work together: a start of 100 and a price of 50 leave room for one
// purchase in PlayerBalancesAndPurchases but not two, and a reward of 2 gives enough items for two
// pages of one. PLAIN has no customData, to cover the missing case.
constexpr const char* kEconomy = R"({
  "currencies": [{"id": "BOOKMARK", "name": "Bookmarks", "initial": 100}],
  "inventoryItems": [
    {"id": "TIME_EXTEND", "name": "Time Extend", "customData": {"effectSeconds": 20}},
    {"id": "PLAIN", "name": "Plain"}],
  "virtualPurchases": [
    {"id": "BUY_EXTENDER_TIME", "name": "Time Extend", "costs": [{"id": "BOOKMARK", "amount": 50}],
     "rewards": [{"id": "TIME_EXTEND", "amount": 2}]}],
  "realMoneyPurchases": [
    {"id": "BOOKMARKS-PACK-SMALL", "name": "Small", "productId": "001_bookmarks_pack_small",
     "rewards": [{"id": "BOOKMARK", "amount": 300}]}]
})";

TEST(Economy, ConfigurationIsReadOnlyAfterASync)
{
    CloudTestWorld world;
    world.StartSignedIn();
    CloudProject::SetEconomyConfiguration(kEconomy);
    EXPECT_TRUE(Economy::IsAvailable());
    EXPECT_FALSE(Economy::IsConfigSynced());
    // Setting the configuration on the project isn't enough: definitions can be read only after
    // SyncConfigAsync has completed.
    EXPECT_THROW(Economy::GetVirtualPurchase("BUY_EXTENDER_TIME"), Core::InvalidOperationError);
    world.Await(Economy::SyncConfigAsync());

    const auto purchase = Economy::GetVirtualPurchase("BUY_EXTENDER_TIME");
    ASSERT_TRUE(purchase);
    EXPECT_EQ(purchase->Name, "Time Extend");
    ASSERT_EQ(purchase->Costs.size(), 1u);
    EXPECT_EQ(purchase->Costs[0].Item.Id, "BOOKMARK");
    // The JSON gives only an id for a cost or reward; the type follows from the list that defines
    // it, here currencies, and inventoryItems for TIME_EXTEND.
    EXPECT_EQ(purchase->Costs[0].Item.Type, "CURRENCY");
    EXPECT_EQ(purchase->Costs[0].Amount, 50);
    EXPECT_EQ(purchase->Rewards[0].Item.Type, "INVENTORY_ITEM");
    EXPECT_EQ(Economy::GetVirtualPurchases().size(), 1u);

    const auto pack = Economy::GetRealMoneyPurchase("BOOKMARKS-PACK-SMALL");
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->ProductId, "001_bookmarks_pack_small");
    EXPECT_EQ(pack->Rewards.at(0).ItemId, std::optional<std::string>("BOOKMARK"));
    EXPECT_EQ(pack->Rewards.at(0).Amount, 300);

    // Custom data comes back as compact JSON text, so the space after the colon in kEconomy is
    // gone.
    EXPECT_EQ(Economy::GetInventoryItem("TIME_EXTEND")->CustomDataJson,
              std::optional<std::string>("{\"effectSeconds\":20}"));
    EXPECT_EQ(Economy::GetInventoryItem("PLAIN")->CustomDataJson, std::nullopt);
    // An unknown id gives an empty result after a sync, not an exception.
    EXPECT_FALSE(Economy::GetInventoryItem("GOLD"));
    EXPECT_FALSE(Economy::GetVirtualPurchase("BUY_GOLD"));
    EXPECT_EQ(Economy::GetCurrency("BOOKMARK")->Initial, 100);
}

TEST(Economy, BadConfigurationIsRefusedAndTheOldOneKept)
{
    CloudTestWorld world;
    world.StartSignedIn();
    CloudProject::SetEconomyConfiguration(kEconomy);
    // In order: JSON cut short, a currency id used twice, and a cost that names an undefined id.
    const char* bad[] = {"{", R"({"currencies":[{"id":"A"},{"id":"A"}]})",
                         R"({"virtualPurchases":[{"id":"P","costs":[{"id":"NOPE","amount":1}]}]})"};
    for (const char* text : bad)
        EXPECT_THROW(CloudProject::SetEconomyConfiguration(text), Core::InvalidDataError) << text;
    // The sync comes after all three refusals, so finding the purchase shows that none of them
    // replaced or emptied the first configuration.
    world.Await(Economy::SyncConfigAsync());
    EXPECT_TRUE(Economy::GetVirtualPurchase("BUY_EXTENDER_TIME"));
}

TEST(Economy, PlayerBalancesAndPurchases)
{
    CloudTestWorld world;
    world.StartSignedIn();
    CloudProject::SetEconomyConfiguration(kEconomy);
    auto balances = world.Await(Economy::GetBalancesAsync());
    ASSERT_EQ(balances.size(), 1u);
    EXPECT_EQ(balances[0].Balance, 100);

    EXPECT_EQ(world.Await(Economy::IncrementBalanceAsync("BOOKMARK", 5)).Balance, 105);
    EXPECT_EQ(world.Await(Economy::DecrementBalanceAsync("BOOKMARK", 10)).Balance, 95);
    // The balance is 100 + 5 - 10 = 95 here, so 96 is the smallest amount that must be refused.
    EXPECT_EQ(RequestCode(world.ErrorOf(Economy::DecrementBalanceAsync("BOOKMARK", 96))),
              EconomyErrorCodes::InsufficientBalance);
    EXPECT_EQ(RequestCode(world.ErrorOf(Economy::IncrementBalanceAsync("GOLD", 1))), EconomyErrorCodes::NotFound);

    const auto result = world.Await(Economy::MakeVirtualPurchaseAsync("BUY_EXTENDER_TIME"));
    EXPECT_EQ(result.Costs.Currency.at(0).Amount, 50);
    EXPECT_EQ(result.Rewards.Inventory.at(0).Id, "TIME_EXTEND");
    // 95 - 50 = 45, which is below the price of 50, so the second purchase fails and must leave
    // the 45 untouched.
    EXPECT_EQ(world.Await(Economy::GetBalancesAsync()).at(0).Balance, 45);
    EXPECT_EQ(RequestCode(world.ErrorOf(Economy::MakeVirtualPurchaseAsync("BUY_EXTENDER_TIME"))),
              EconomyErrorCodes::InsufficientBalance);
    EXPECT_EQ(world.Await(Economy::GetBalancesAsync()).at(0).Balance, 45);

    // The purchase granted two TIME_EXTEND items, each its own inventory entry, so a page size of
    // 1 leaves one for GetNextAsync.
    const auto first = world.Await(Economy::GetInventoryAsync({"TIME_EXTEND"}, 1));
    ASSERT_EQ(first.Items().size(), 1u);
    EXPECT_TRUE(first.HasNext());
    const auto second = world.Await(first.GetNextAsync());
    ASSERT_EQ(second.Items().size(), 1u);
    EXPECT_FALSE(second.HasNext());
    // Deletion takes the id of the single owned entry, not the item id, so the other TIME_EXTEND
    // remains.
    world.Await(Economy::DeletePlayersInventoryItemAsync(second.Items()[0].PlayersInventoryItemId));
    EXPECT_EQ(world.Await(Economy::GetInventoryAsync()).Items().size(), 1u);
    EXPECT_EQ(RequestCode(world.ErrorOf(Economy::DeletePlayersInventoryItemAsync("nope"))),
              EconomyErrorCodes::NotFound);
    // An item that is defined but not owned gives an empty page, not an error.
    EXPECT_TRUE(world.Await(Economy::GetInventoryAsync({"PLAIN"})).Items().empty());
}

} // namespace
} // namespace Engine::Cloud::Testing
