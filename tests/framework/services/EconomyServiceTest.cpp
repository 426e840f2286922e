/*
 * Runs NimboEconomyService against a cloud project configured from JSON text and checks what
 * callers get back. The fixture sets the configuration and creates the service; a test then signs
 * in or leaves the player signed out, awaits calls through the world and reads CloudFaults to see
 * how often the cloud was reached. Purchase definitions depend on a configuration sync, which
 * happens on demand and is kept once it has succeeded. Two table tests check the conversion of
 * type texts and of 64-bit amounts without a world.
 */
#include "ServicesTestWorld.h"

#include "framework/services/economy/NimboEconomyService.h"
#include "platform/cloud/CloudFaults.h"
#include "platform/cloud/CloudProject.h"
#include "platform/cloud/Economy.h"

#include <limits>

namespace DIVovoziDozo::Services::Economy
{
namespace
{

using Engine::Cloud::CloudFaults;
using Engine::Cloud::CloudOperation;
using Testing::ServicesTestWorld;

// The purchase reaches the edges of the mapping: its rewards mix an inventory item with a
// currency, and 3000000000 GEM do not fit into 32 bits. The initial 100 BOOKMARK are the start of
// the sums in the balance test.
constexpr const char* kEconomy = R"({
  "currencies": [{"id": "BOOKMARK", "name": "Bookmarks", "initial": 100},
                 {"id": "GEM", "name": "Gems", "initial": 0}],
  "inventoryItems": [{"id": "TIME_EXTEND", "name": "Time Extend"}],
  "virtualPurchases": [
    {"id": "BUY_EXTENDER_TIME", "name": "Time Extend", "costs": [{"id": "BOOKMARK", "amount": 50}],
     "rewards": [{"id": "TIME_EXTEND", "amount": 2}, {"id": "GEM", "amount": 3000000000}]}]
})";

class NimboEconomyServiceTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Set before a test signs in or reads a purchase, so that the first sync already finds
        // this configuration.
        Engine::Cloud::CloudProject::SetEconomyConfiguration(kEconomy);
        economy = std::make_shared<NimboEconomyService>();
    }
    // Declared before economy, so the service is destroyed first, while the world still exists.
    ServicesTestWorld world;
    std::shared_ptr<NimboEconomyService> economy;
};

// The cloud runs but nobody is signed in, so each request has to give its empty answer: null,
// false, an empty list or 0. The two call counts show that neither a sync nor a player request was
// sent. IsCloudBacked is true even so, unlike IsAvailable.
TEST_F(NimboEconomyServiceTest, SignedOutItAnswersEmptyWithoutCallingTheCloud)
{
    world.StartCloud();
    EXPECT_FALSE(economy->IsAvailable());
    EXPECT_TRUE(economy->IsCloudBacked());
    EXPECT_EQ(world.Await(economy->GetVirtualPurchaseAsync("BUY_EXTENDER_TIME", {})), nullptr);
    EXPECT_FALSE(world.Await(economy->SyncConfigurationAsync({})));
    EXPECT_TRUE(world.Await(economy->GetBalancesAsync({})).empty());
    EXPECT_EQ(world.Await(economy->IncrementBalanceAsync("BOOKMARK", 5, {})).Balance, 0);
    EXPECT_EQ(world.Await(economy->MakeVirtualPurchaseAsync("BUY_EXTENDER_TIME", {})), nullptr);
    EXPECT_EQ(world.Await(economy->GetInventoryCountAsync("TIME_EXTEND", {})).Count, 0);
    EXPECT_FALSE(world.Await(economy->ConsumeInventoryAsync("TIME_EXTEND", 1, {})));
    EXPECT_EQ(CloudFaults::CallCount(CloudOperation::EconomySync), 0);
    EXPECT_EQ(CloudFaults::CallCount(CloudOperation::EconomyPlayer), 0);
    EXPECT_TRUE(economy->IsInitialized()) << "asking whether the player is signed in initialises the service";
}

TEST_F(NimboEconomyServiceTest, PurchaseDefinitionsAreMappedWithTheirTypesAndClamps)
{
    world.SignInToCloud();
    EXPECT_TRUE(economy->IsAvailable());
    // No sync is requested beforehand: the first read has to fetch the configuration by itself.
    const auto purchase = world.Await(economy->GetVirtualPurchaseAsync("BUY_EXTENDER_TIME", {}));
    ASSERT_NE(purchase, nullptr);
    EXPECT_EQ(purchase->Id, "BUY_EXTENDER_TIME");
    EXPECT_EQ(purchase->Name, "Time Extend");
    struct Row
    {
        std::string id;
        std::int32_t amount;
        EconomyItemType type;
    };
    // Flattens each entry to a text such as "BOOKMARK 50 Currency", so one comparison covers
    // order, amount and type, and a failure prints something readable.
    auto rows = [](const std::vector<EconomyItemQuantity>& entries)
    {
        std::vector<std::string> out;
        for (const auto& e : entries)
            out.push_back(e.ItemId + " " + std::to_string(e.Amount) + " " +
                          (e.ItemType == EconomyItemType::Currency ? "Currency" : "Inventory"));
        return out;
    };
    EXPECT_EQ(rows(purchase->Costs), (std::vector<std::string>{"BOOKMARK 50 Currency"}));
    // The 3000000000 GEM of the configuration arrive as 2147483647, the largest 32-bit value, and
    // the rewards keep their configured order.
    EXPECT_EQ(rows(purchase->Rewards),
              (std::vector<std::string>{"TIME_EXTEND 2 Inventory", "GEM 2147483647 Currency"}));
    EXPECT_EQ(world.Await(economy->GetVirtualPurchaseAsync("BUY_GOLD", {})), nullptr) << "unknown id, no error";
    EXPECT_EQ(world.Await(economy->GetVirtualPurchaseAsync("", {})), nullptr);
    EXPECT_EQ(world.Await(economy->GetVirtualPurchasesAsync({})).size(), 1u);
}

// One fault is injected, so the first read fails and answers null. The second read syncs again and
// succeeds, and the third uses what is already there, which makes two syncs. The explicit call
// then brings the count to 3.
TEST_F(NimboEconomyServiceTest, ASucceededSyncIsNotRepeatedAndAFailedOneIsRetried)
{
    world.SignInToCloud();
    CloudFaults::Inject(CloudOperation::EconomySync, Engine::Cloud::Fault::Request(1), 1);
    EXPECT_EQ(world.Await(economy->GetVirtualPurchaseAsync("BUY_EXTENDER_TIME", {})), nullptr);
    EXPECT_FALSE(economy->IsConfigSynced());
    EXPECT_NE(world.Await(economy->GetVirtualPurchaseAsync("BUY_EXTENDER_TIME", {})), nullptr);
    EXPECT_NE(world.Await(economy->GetVirtualPurchaseAsync("BUY_EXTENDER_TIME", {})), nullptr);
    EXPECT_EQ(CloudFaults::CallCount(CloudOperation::EconomySync), 2);
    EXPECT_TRUE(world.Await(economy->SyncConfigurationAsync({})));
    EXPECT_EQ(CloudFaults::CallCount(CloudOperation::EconomySync), 3) << "an explicit sync always syncs";
}

// Letter case is ignored but the whole text has to match, so a trailing space or another ending is
// enough to fail. Whatever does not match counts as inventory, the empty text included.
TEST(NimboEconomyService, OnlyTheCurrencyTypeTextInAnyCaseIsACurrency)
{
    struct Case
    {
        const char* text;
        EconomyItemType type;
    };
    const Case cases[] = {
        {"CURRENCY", EconomyItemType::Currency},    {"currency", EconomyItemType::Currency},
        {"Currency", EconomyItemType::Currency},    {"INVENTORY_ITEM", EconomyItemType::Inventory},
        {"", EconomyItemType::Inventory},           {"CURRENCY ", EconomyItemType::Inventory},
        {"CURRENCIES", EconomyItemType::Inventory},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NimboEconomyService::ItemTypeOf(c.text), c.type) << "'" << c.text << "'";
}

// Values outside the range stop at its ends and do not wrap: 2147483648 is one above the maximum
// and gives 2147483647, while -2147483649 is one below the minimum and gives the minimum. Negative
// values inside the range, such as -5, pass unchanged.
TEST(EconomyItemQuantity, SixtyFourBitCountsAreClampedIntoThirtyTwoBits)
{
    struct Case
    {
        std::int64_t cloud;
        std::int32_t expected;
    };
    const Case cases[] = {
        {0, 0},
        {2147483647LL, 2147483647},
        {2147483648LL, 2147483647},
        {std::numeric_limits<std::int64_t>::max(), 2147483647},
        {-2147483648LL, std::numeric_limits<std::int32_t>::min()},
        {-2147483649LL, std::numeric_limits<std::int32_t>::min()},
        {-5, -5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClampToInt32(c.cloud), c.expected) << c.cloud;
}

// The calls build on each other, so their order matters: 100 less 30 is 70, and a decrement by -5
// then raises it to 75.
TEST_F(NimboEconomyServiceTest, BalancesAndInventoryGoThroughTheCloud)
{
    world.SignInToCloud();
    EXPECT_EQ(world.Await(economy->GetBalanceAsync("BOOKMARK", {})).Balance, 100);
    EXPECT_EQ(world.Await(economy->IncrementBalanceAsync("BOOKMARK", -30, {})).Balance, 70)
        << "a negative increment decrements";
    EXPECT_EQ(world.Await(economy->DecrementBalanceAsync("BOOKMARK", -5, {})).Balance, 75);
    // This zero reports the refusal and is not the new balance. The 75 stay in the account, and
    // the purchase below, which costs 50, depends on them.
    EXPECT_EQ(world.Await(economy->DecrementBalanceAsync("BOOKMARK", 1000, {})).Balance, 0)
        << "a refused decrement answers zero";
    // Written straight to the cloud to get a balance above the 32-bit range, which the service's
    // own read then has to clamp.
    world.Await(Engine::Cloud::Economy::IncrementBalanceAsync("GEM", 3'000'000'000LL));
    EXPECT_EQ(world.Await(economy->GetBalanceAsync("GEM", {})).Balance, 2147483647);
    // An unknown currency still gives a result, and it carries the id that was asked for.
    EXPECT_EQ(world.Await(economy->GetBalanceAsync("UNKNOWN", {})).CurrencyId, "UNKNOWN");

    const auto result = world.Await(economy->MakeVirtualPurchaseAsync("BUY_EXTENDER_TIME", {}));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->Costs.size(), 1u);
    EXPECT_EQ(result->Costs[0].ItemType, EconomyItemType::Currency);
    EXPECT_EQ(world.Await(economy->GetInventoryCountAsync("TIME_EXTEND", {})).Count, 2);
    // The purchase gave 2, so asking for 3 is refused. The refusal must take nothing, or the next
    // call for 2 would fail as well.
    EXPECT_FALSE(world.Await(economy->ConsumeInventoryAsync("TIME_EXTEND", 3, {})));
    EXPECT_TRUE(world.Await(economy->ConsumeInventoryAsync("TIME_EXTEND", 2, {})));
    EXPECT_EQ(world.Await(economy->GetInventoryCountAsync("TIME_EXTEND", {})).Count, 0);
    EXPECT_EQ(world.Await(economy->GetInventoryCountAsync("", {})).ItemId, "");
}

} // namespace
} // namespace DIVovoziDozo::Services::Economy
