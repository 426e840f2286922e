/*
 * Checks how the game finds an economy service, syncs its configuration and caches purchase
 * definitions. CountingEconomy stands in for the cloud service: a test sets its answers, runs
 * EconomyProgressSync, then reads the counters and the list of requested ids to see what really
 * reached the service. The service registry and the sync state are static, so the fixture clears
 * them around each test. Tasks move forward as the host is stepped, which Run does within a fixed
 * limit.
 */
#include "game/shared/EconomyProgressSync.h"

#include "framework/core/ServicesLocator.h"
#include "framework/services/ServicesModule.h"
#include "framework/services/economy/EconomyTypes.h"
#include "framework/services/economy/IEconomyService.h"
#include "framework/services/economy/LocalEconomyService.h"
#include "platform/app/TestHost.h"
#include "platform/core/Errors.h"
#include "platform/core/TypeRegistry.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QLX::Playground
{
namespace
{

using DIVovoziDozo::ServicesLocator;
using DIVovoziDozo::Services::Economy::EconomyVirtualPurchase;
using DIVovoziDozo::Services::Economy::IEconomyService;

// An economy service that counts what it is asked and answers as told.
class CountingEconomy : public IEconomyService
{
  public:
    bool IsAvailable() const override { return available; }
    bool IsCloudBacked() const override { return cloudBacked; }
    Engine::World::Task<> InitializeAsync(Engine::World::CancellationToken) override
    {
        // Counted so that tests can tell whether a sync attempt initializes the service again.
        ++initializations;
        co_return;
    }
    Engine::World::Task<bool> SyncConfigurationAsync(Engine::World::CancellationToken) override
    {
        // Counted before the throw, so failed attempts show up in the total.
        ++syncs;
        if (syncThrows)
            throw Engine::Core::InvalidOperationError("economy down");
        co_return syncResult;
    }
    Engine::World::Task<std::shared_ptr<EconomyVirtualPurchase>>
    GetVirtualPurchaseAsync(const std::string& purchaseId, Engine::World::CancellationToken) override
    {
        // Recorded before the throw, so an id whose lookup fails still appears in the list.
        asked.push_back(purchaseId);
        if (purchaseId == throwOn)
            throw Engine::Core::InvalidOperationError("lookup failed");
        const auto found = definitions.find(purchaseId);
        // An unknown id is answered with null and not with an error; the preload tests rely on
        // that difference.
        co_return found == definitions.end() ? nullptr : found->second;
    }

    static std::shared_ptr<EconomyVirtualPurchase> Definition(const std::string& id)
    {
        auto purchase = std::make_shared<EconomyVirtualPurchase>();
        purchase->Id = id;
        purchase->Name = id + " name";
        return purchase;
    }

    bool available = true;
    bool cloudBacked = true;
    bool syncResult = true;
    bool syncThrows = false;
    std::string throwOn;
    // The key is the id asked for, which need not equal the Id inside the definition; the alias
    // test makes use of that.
    std::map<std::string, std::shared_ptr<EconomyVirtualPurchase>> definitions;
    std::vector<std::string> asked;
    int initializations = 0;
    int syncs = 0;
};

class EconomyProgressSyncTest : public ::testing::Test
{
  protected:
    // Three separate sets of statics are cleared. A service, a registrar state or a finished sync
    // left by an earlier test would change the results of the next.
    void SetUp() override
    {
        ServicesLocator::ResetForTests();
        DIVovoziDozo::Services::ServicesModule::ResetStatics();
        EconomyProgressSync::ResetForTests();
    }
    void TearDown() override
    {
        ServicesLocator::ResetForTests();
        EconomyProgressSync::ResetForTests();
    }

    // Returns the concrete type, so the test keeps a handle on the same object the registry holds
    // and can change its answers later.
    std::shared_ptr<CountingEconomy> Register()
    {
        auto economy = std::make_shared<CountingEconomy>();
        ServicesLocator::Register<IEconomyService>(economy);
        return economy;
    }

    // Steps the host up to 20 times, so a task that hangs fails the check instead of blocking the
    // run. The task's result is then read, which is why tests that expect a fault do their own
    // stepping and look at IsFaulted.
    template <class T> decltype(auto) Run(const Engine::World::Task<T>& task)
    {
        for (int i = 0; i < 20 && !task.IsCompleted(); ++i)
            host.Step();
        EXPECT_TRUE(task.IsCompleted());
        if constexpr (std::is_void_v<T>)
            task.Result();
        else
            return task.Result();
    }

    Engine::App::TestHost host;
};

TEST_F(EconomyProgressSyncTest, OnlyACloudBackedAvailableServiceCounts)
{
    struct Case
    {
        bool cloudBacked;
        bool available;
        bool usable;
    };
    for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}})
    {
        // Clears the service of the previous case, so that the lookup can only find the one
        // registered next.
        ServicesLocator::ResetForTests();
        auto economy = Register();
        economy->cloudBacked = c.cloudBacked;
        economy->available = c.available;
        EconomyProgressSync::EconomyServicePtr found;
        // Usable needs both flags: cloud-backed but unavailable fails, and so does available but
        // local.
        EXPECT_EQ(EconomyProgressSync::TryGetEconomyService(found), c.usable);
        // Handed out either way.
        EXPECT_EQ(found, economy);
    }
}

// The lookup has a lasting effect: it returns false because the fallback is not cloud-backed, yet
// that service is now registered, and a later TryGet finds the same object.
TEST_F(EconomyProgressSyncTest, WithNoServiceTheRegistrarPutsOneInFirst)
{
    EconomyProgressSync::EconomyServicePtr found;
    // No cloud-backed type is registered here, so the registrar's fallback is the local economy.
    EXPECT_FALSE(EconomyProgressSync::TryGetEconomyService(found));
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->IsCloudBacked());
    std::shared_ptr<IEconomyService> registered;
    EXPECT_TRUE(ServicesLocator::TryGet(registered));
    EXPECT_EQ(registered, found);
}

TEST_F(EconomyProgressSyncTest, WithTheLocalEconomyNothingIsSyncedOrFetched)
{
    ServicesLocator::Register<IEconomyService>(
        std::make_shared<DIVovoziDozo::Services::Economy::LocalEconomyService>());
    EXPECT_FALSE(Run(EconomyProgressSync::TrySyncEconomyConfigOnceAsync()));
    // The preload completes without an error although the service is not usable; the empty cache
    // and the unset sync flag are the signs that it did nothing.
    Run(EconomyProgressSync::PreloadVirtualPurchasesAsync({"BUY_EXTENDER_TIME"}));
    EXPECT_EQ(EconomyProgressSync::CachedPurchaseCount(), 0u);
    EXPECT_FALSE(EconomyProgressSync::IsConfigSynced());
}

TEST_F(EconomyProgressSyncTest, ASyncSucceedsOnceAndIsNeverAskedAgain)
{
    auto economy = Register();
    EXPECT_TRUE(Run(EconomyProgressSync::TrySyncEconomyConfigOnceAsync()));
    // Answered from the remembered success: both counters stay at 1.
    EXPECT_TRUE(Run(EconomyProgressSync::TrySyncEconomyConfigOnceAsync()));
    EXPECT_EQ(economy->initializations, 1);
    EXPECT_EQ(economy->syncs, 1);
    // Even a service that has gone unavailable since does not undo it.
    economy->available = false;
    EXPECT_TRUE(Run(EconomyProgressSync::TrySyncEconomyConfigOnceAsync()));
    EXPECT_EQ(economy->syncs, 1);
}

// A false answer and an exception both leave the sync open for another attempt. The exception also
// reaches the caller, as a faulted task.
TEST_F(EconomyProgressSyncTest, AFailedOrThrowingSyncIsTriedAgainNextTime)
{
    auto economy = Register();
    economy->syncResult = false;
    EXPECT_FALSE(Run(EconomyProgressSync::TrySyncEconomyConfigOnceAsync()));
    EXPECT_FALSE(EconomyProgressSync::IsConfigSynced());

    economy->syncThrows = true;
    auto failing = EconomyProgressSync::TrySyncEconomyConfigOnceAsync();
    for (int i = 0; i < 5 && !failing.IsCompleted(); ++i)
        host.Step();
    EXPECT_TRUE(failing.IsFaulted());
    EXPECT_FALSE(EconomyProgressSync::IsConfigSynced());

    economy->syncThrows = false;
    economy->syncResult = true;
    EXPECT_TRUE(Run(EconomyProgressSync::TrySyncEconomyConfigOnceAsync()));
    // One attempt returned false, one threw and one succeeded, which makes three. Initialization
    // is repeated with each attempt, not remembered from the first.
    EXPECT_EQ(economy->syncs, 3);
    EXPECT_EQ(economy->initializations, 3);
}

TEST_F(EconomyProgressSyncTest, PreloadSkipsBlanksAndCachedIdsAndRetriesWhatCameBackEmpty)
{
    auto economy = Register();
    economy->definitions["BUY_EXTENDER_TIME"] = CountingEconomy::Definition("BUY_EXTENDER_TIME");
    // "MISSING" answers nothing, so each repeat asks again; the repeat of a found id is served by the cache.
    Run(EconomyProgressSync::PreloadVirtualPurchasesAsync(
        {"BUY_EXTENDER_TIME", "", "   ", "MISSING", "BUY_EXTENDER_TIME", "MISSING"}));
    // Of six entries, the two blanks are dropped and the second BUY_EXTENDER_TIME comes from the
    // cache, which leaves three requests. The preload also ran the sync, hence the count of 1
    // below.
    EXPECT_EQ(economy->asked, (std::vector<std::string>{"BUY_EXTENDER_TIME", "MISSING", "MISSING"}));
    EXPECT_EQ(economy->syncs, 1);
    EconomyProgressSync::PurchasePtr purchase;
    EXPECT_TRUE(EconomyProgressSync::TryGetCachedVirtualPurchase("BUY_EXTENDER_TIME", purchase));
    EXPECT_EQ(purchase->Name, "BUY_EXTENDER_TIME name");
    EXPECT_FALSE(EconomyProgressSync::TryGetCachedVirtualPurchase("MISSING", purchase));
    // A failed lookup clears the output, which still held the definition found just before.
    EXPECT_EQ(purchase, nullptr);

    // A second preload asks only for what is still missing; ids are exact text, not trimmed.
    economy->asked.clear();
    Run(EconomyProgressSync::PreloadVirtualPurchasesAsync({"BUY_EXTENDER_TIME", " BUY_EXTENDER_TIME", "MISSING"}));
    // The id with a leading space counts as a different one, so it is requested although the plain
    // id is cached. The sync is not repeated.
    EXPECT_EQ(economy->asked, (std::vector<std::string>{" BUY_EXTENDER_TIME", "MISSING"}));
    EXPECT_EQ(economy->syncs, 1);
}

TEST_F(EconomyProgressSyncTest, DefinitionsAreKeptUnderTheirOwnIdAndAnErrorKeepsWhatCameBefore)
{
    auto economy = Register();
    // Asked for as ALIAS but answered with a definition whose Id is BUY_TIME_PAUSE. The cache
    // files it under the latter, so looking up ALIAS finds nothing.
    economy->definitions["ALIAS"] = CountingEconomy::Definition("BUY_TIME_PAUSE");
    economy->definitions["BUY_AUTO_SHELF"] = CountingEconomy::Definition("BUY_AUTO_SHELF");
    economy->throwOn = "BROKEN";
    // Ids are fetched in list order and the first error ends the run: ALIAS is already cached,
    // BROKEN throws, and BUY_AUTO_SHELF is not requested.
    auto preload = EconomyProgressSync::PreloadVirtualPurchasesAsync({"ALIAS", "BROKEN", "BUY_AUTO_SHELF"});
    for (int i = 0; i < 10 && !preload.IsCompleted(); ++i)
        host.Step();
    EXPECT_TRUE(preload.IsFaulted());
    EconomyProgressSync::PurchasePtr purchase;
    EXPECT_TRUE(EconomyProgressSync::TryGetCachedVirtualPurchase("BUY_TIME_PAUSE", purchase));
    EXPECT_FALSE(EconomyProgressSync::TryGetCachedVirtualPurchase("ALIAS", purchase));
    EXPECT_FALSE(EconomyProgressSync::TryGetCachedVirtualPurchase("BUY_AUTO_SHELF", purchase));
    EXPECT_EQ(economy->asked, (std::vector<std::string>{"ALIAS", "BROKEN"}));
}

TEST_F(EconomyProgressSyncTest, TheCacheTakesOnlyNamedDefinitionsAndComparesIdsExactly)
{
    // A null definition and one with a blank id are ignored without an error.
    EconomyProgressSync::CacheVirtualPurchase(nullptr);
    EconomyProgressSync::CacheVirtualPurchase(CountingEconomy::Definition("  "));
    EXPECT_EQ(EconomyProgressSync::CachedPurchaseCount(), 0u);
    EconomyProgressSync::CacheVirtualPurchase(CountingEconomy::Definition("Buy_Pack"));
    EconomyProgressSync::PurchasePtr purchase;
    EXPECT_TRUE(EconomyProgressSync::TryGetCachedVirtualPurchase("Buy_Pack", purchase));
    // Lookups differ by case and by surrounding spaces, so neither variant matches Buy_Pack.
    EXPECT_FALSE(EconomyProgressSync::TryGetCachedVirtualPurchase("BUY_PACK", purchase));
    EXPECT_FALSE(EconomyProgressSync::TryGetCachedVirtualPurchase(" Buy_Pack", purchase));
    EXPECT_FALSE(EconomyProgressSync::TryGetCachedVirtualPurchase("", purchase));
    EXPECT_EQ(purchase, nullptr);
    // An empty list, or no usable service, fetches nothing.
    Run(EconomyProgressSync::PreloadVirtualPurchasesAsync({}));
    // The one entry is Buy_Pack, cached directly above; the empty preload neither added to the
    // cache nor cleared it.
    EXPECT_EQ(EconomyProgressSync::CachedPurchaseCount(), 1u);
}

} // namespace
} // namespace QLX::Playground
