/*
 * Checks which service ends up registered for analytics, economy, ads and purchases, and what the
 * fallback services answer when no real one is in use. A registrar's EnsureRegistered picks a
 * service from a factory, a built-in type or a fallback, depending on its flag. For analytics and
 * purchases the tests also call it again and expect the first choice to stay. The last two tests
 * cover the result type for ads and the fallbacks, which report that they are unavailable through
 * return values and finished tasks instead of errors.
 */
#include "ServicesTestWorld.h"

#include "framework/services/ads/AdsServiceRegistrar.h"
#include "framework/services/ads/NullAdsService.h"
#include "framework/services/analytics/AnalyticsServiceRegistrar.h"
#include "framework/services/analytics/NimboAnalyticsService.h"
#include "framework/services/analytics/NullAnalyticsService.h"
#include "framework/services/economy/EconomyServiceRegistrar.h"
#include "framework/services/economy/LocalEconomyService.h"
#include "framework/services/economy/NimboEconomyService.h"
#include "framework/services/iap/IapServiceRegistrar.h"
#include "framework/services/iap/NullIapService.h"
#include "framework/services/iap/VantorIapService.h"

namespace DIVovoziDozo::Services
{
namespace
{

using Testing::LinesWith;
using Testing::ServicesTestWorld;

// Looks at the object behind the interface pointer. An empty pointer gives false, so a missing
// registration fails the check instead of crashing; a type derived from Expected would also count.
template <class Expected, class I> bool IsA(const std::shared_ptr<I>& service)
{
    return std::dynamic_pointer_cast<Expected>(service) != nullptr;
}

// The order is factory, then cloud type if preferred, then the null service. A factory that gives
// null does not end the search: with the cloud preferred the result is the cloud service,
// otherwise the null service.
TEST(AnalyticsServiceRegistrar, FactoryThenTheCloudTypeByNameThenTheFallback)
{
    struct Case
    {
        const char* name;
        // 0: no factory, 1: a factory giving null, 2: a factory giving its own service.
        int factory;
        bool preferNimbo;
        const char* expected;
    };
    const Case cases[] = {
        {"no factory, cloud preferred", 0, true, "nimbo"},
        {"factory giving null still tries the cloud type", 1, true, "nimbo"},
        {"factory giving null, cloud not preferred", 1, false, "null"},
        {"no factory, cloud not preferred", 0, false, "null"},
        {"factory's service", 2, true, "factory"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs a world with nothing registered, because EnsureRegistered leaves an
        // existing service in place.
        ServicesTestWorld world;
        // Has the same type as the fallback, so only comparing pointers can show that the
        // factory's own object was registered.
        auto own = std::make_shared<Analytics::NullAnalyticsService>();
        int calls = 0;
        // With 0 no factory is set at all, which is a different path from a factory that gives
        // null. The lambda states its return type so that both results become the interface
        // pointer.
        if (c.factory > 0)
            Analytics::AnalyticsServiceRegistrar::RegisterFactory(
                [&, kind = c.factory]() -> std::shared_ptr<Analytics::IAnalyticsService>
                {
                    ++calls;
                    return kind == 2 ? own : nullptr;
                });
        Engine::Core::Log::ScopedCapture capture;
        Analytics::AnalyticsServiceRegistrar::EnsureRegistered(c.preferNimbo);
        const auto registered = ServicesTestWorld::Registered<Analytics::IAnalyticsService>();
        ASSERT_NE(registered, nullptr);
        // The factory is asked exactly once, even when it gives null; it is not tried again before
        // the fallback.
        EXPECT_EQ(calls, c.factory > 0 ? 1 : 0);
        if (std::string(c.expected) == "nimbo")
            EXPECT_TRUE(IsA<Analytics::NimboAnalyticsService>(registered));
        else if (std::string(c.expected) == "factory")
            EXPECT_EQ(registered, own);
        else
            EXPECT_TRUE(IsA<Analytics::NullAnalyticsService>(registered));
        EXPECT_TRUE(capture.Entries().empty()) << "nothing is logged";
        // Once something is registered, later calls change nothing.
        Analytics::AnalyticsServiceRegistrar::RegisterFactory([own] { return own; });
        // Both a working factory and the cloud preference are offered now, and neither may replace
        // the service registered earlier.
        Analytics::AnalyticsServiceRegistrar::EnsureRegistered(true);
        EXPECT_EQ(ServicesTestWorld::Registered<Analytics::IAnalyticsService>(), registered);
    }
}

// The economy follows the same order as analytics, but ends in a local economy that works without
// the cloud. Each block has its own world so that no registration carries over to the next.
TEST(EconomyServiceRegistrar, FactoryThenTheCloudTypeByNameThenTheLocalEconomy)
{
    {
        ServicesTestWorld world;
        Economy::EconomyServiceRegistrar::RegisterFactory([] { return nullptr; });
        Economy::EconomyServiceRegistrar::EnsureRegistered(true);
        EXPECT_TRUE(IsA<Economy::NimboEconomyService>(ServicesTestWorld::Registered<Economy::IEconomyService>()));
    }
    {
        ServicesTestWorld world;
        Economy::EconomyServiceRegistrar::EnsureRegistered(false);
        EXPECT_TRUE(IsA<Economy::LocalEconomyService>(ServicesTestWorld::Registered<Economy::IEconomyService>()));
    }
    {
        ServicesTestWorld world;
        auto own = std::make_shared<Economy::LocalEconomyService>();
        Economy::EconomyServiceRegistrar::RegisterFactory([own] { return own; });
        Economy::EconomyServiceRegistrar::EnsureRegistered(true);
        // Compares the pointer, since the local fallback has the same type as the factory's
        // service. The cloud was preferred in this block, so the factory must have been asked
        // first.
        EXPECT_EQ(ServicesTestWorld::Registered<Economy::IEconomyService>(), own);
    }
}

// Unlike analytics and economy, the flag here governs the factory itself: a factory that would
// give a service is passed over when the flag is false.
TEST(AdsServiceRegistrar, TheCustomFactoryOnlyWhenPreferred)
{
    struct Case
    {
        const char* name;
        bool factorySet;
        bool factoryGivesOne;
        bool preferCustomFactory;
        bool expectFactoryService;
    };
    const Case cases[] = {
        {"preferred and given", true, true, true, true},
        {"not preferred although a factory is set", true, true, false, false},
        {"preferred, factory gives none", true, false, true, false},
        {"preferred, no factory", false, false, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServicesTestWorld world;
        auto own = std::make_shared<Ads::NullAdsService>();
        if (c.factorySet)
            Ads::AdsServiceRegistrar::RegisterFactory(
                [&, gives = c.factoryGivesOne]() -> std::shared_ptr<Ads::IAdsService>
                { return gives ? own : nullptr; });
        Ads::AdsServiceRegistrar::EnsureRegistered(c.preferCustomFactory);
        const auto registered = ServicesTestWorld::Registered<Ads::IAdsService>();
        ASSERT_NE(registered, nullptr);
        // The registered service is a NullAdsService in all four cases, so identity with the
        // factory's object is what tells them apart. When the factory gives none or is not used,
        // the registrar has made its own.
        EXPECT_EQ(registered == own, c.expectFactoryService);
        EXPECT_TRUE(IsA<Ads::NullAdsService>(registered));
    }
}

TEST(IapServiceRegistrar, LogsItsChoiceAndKeepsTheFirstService)
{
    {
        ServicesTestWorld world;
        Engine::Core::Log::ScopedCapture capture;
        Iap::IapServiceRegistrar::EnsureRegistered(true);
        const auto first = ServicesTestWorld::Registered<Iap::IIapService>();
        EXPECT_TRUE(IsA<Iap::VantorIapService>(first));
        Iap::IapServiceRegistrar::EnsureRegistered(true);
        EXPECT_EQ(ServicesTestWorld::Registered<Iap::IIapService>(), first);
        // The exact list fixes the order and the number of lines. The first call writes two lines
        // and the second only the last one, so an existing service is detected before the line
        // about the define is logged.
        EXPECT_EQ(LinesWith(capture, "[IAP]"),
                  (std::vector<std::string>{"[IAP] DIVOVOZIDOZO_USE_IAP defined.",
                                            "[IAP] Registered service type=VantorIapService.",
                                            "[IAP] Service already registered."}));
    }
    {
        ServicesTestWorld world;
        Engine::Core::Log::ScopedCapture capture;
        Iap::IapServiceRegistrar::EnsureRegistered(false);
        EXPECT_TRUE(IsA<Iap::NullIapService>(ServicesTestWorld::Registered<Iap::IIapService>()));
        EXPECT_EQ(LinesWith(capture, "[IAP]"), (std::vector<std::string>{"[IAP] Fallback to NullIapService."}));
    }
}

// Passing null as the message must give an empty string, so callers can show or log it without a
// check. Only Completed counts as success; a cancelled ad does not.
TEST(AdsShowResult, OnlyCompletedIsASuccessAndNullMessagesAreEmpty)
{
    struct Case
    {
        Ads::AdsShowResult result;
        Ads::AdsShowStatus status;
        bool success;
    };
    const Case cases[] = {
        {Ads::AdsShowResult::Completed(nullptr), Ads::AdsShowStatus::Completed, true},
        {Ads::AdsShowResult::NotReady(nullptr), Ads::AdsShowStatus::NotReady, false},
        {Ads::AdsShowResult::Unavailable(nullptr), Ads::AdsShowStatus::Unavailable, false},
        {Ads::AdsShowResult::Failed(nullptr), Ads::AdsShowStatus::Failed, false},
        {Ads::AdsShowResult::Cancelled(nullptr), Ads::AdsShowStatus::Cancelled, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.result.Status(), c.status);
        EXPECT_EQ(c.result.IsSuccess(), c.success);
        EXPECT_EQ(c.result.Message(), "");
    }
    EXPECT_EQ(Ads::AdsShowResult::Failed("boom").Message(), "boom");
}

// Callers use these services through the same interfaces as real ones, so start-up must be able to
// finish and each request must end by itself. The world is never stepped here, which means that a
// task needing a later frame would fail the checks.
TEST(Fallbacks, AnswerWithoutFailing)
{
    ServicesTestWorld world;

    Analytics::NullAnalyticsService analytics;
    EXPECT_EQ(analytics.ProviderName(), "None");
    EXPECT_FALSE(analytics.IsAvailable());
    // Initialized but not available: code waiting for start-up can go on, while code that asks
    // first knows that events will not be sent.
    EXPECT_TRUE(analytics.IsInitialized());
    EXPECT_TRUE(analytics.InitializeAsync({}).IsCompletedSuccessfully());
    const Analytics::AnalyticsParameters parameters = {{"a", 1}};
    EXPECT_FALSE(analytics.SendEvent("Level_Result", &parameters));
    EXPECT_FALSE(analytics.SendEvent("Level_Result"));

    Ads::NullAdsService ads;
    EXPECT_EQ(ads.ProviderName(), "None");
    EXPECT_FALSE(ads.IsAvailable());
    EXPECT_FALSE(ads.IsBannerVisible());
    EXPECT_TRUE(ads.InitializeAsync({}).IsCompletedSuccessfully());
    EXPECT_FALSE(ads.CanShowRewarded("any"));
    // The three requests are started while the array is built; the loop only looks at the finished
    // tasks.
    struct AdCase
    {
        Engine::World::Task<Ads::AdsShowResult> task;
        const char* message;
    };
    const AdCase adCases[] = {
        {ads.ShowRewardedAsync("p", {}), "Rewarded ads unavailable."},
        {ads.ShowInterstitialAsync("p", {}), "Interstitial ads unavailable."},
        {ads.ShowBannerAsync("p", Ads::AdsBannerPosition::Top, {}), "Banner ads unavailable."},
    };
    for (const auto& c : adCases)
    {
        ASSERT_TRUE(c.task.IsCompletedSuccessfully());
        // Missing ads are reported as a status inside a successful task, so callers read the
        // result and need no error handling for this case.
        EXPECT_EQ(c.task.Result().Status(), Ads::AdsShowStatus::Unavailable);
        EXPECT_EQ(c.task.Result().Message(), c.message);
    }
    // No banner was ever shown, so this only has to return without an error.
    ads.HideBanner();

    Economy::LocalEconomyService economy;
    // The local economy counts as available although no cloud stands behind it, so the two
    // questions must be asked separately. Syncing succeeds, and looking up a purchase gives null.
    EXPECT_TRUE(economy.IsAvailable());
    EXPECT_FALSE(economy.IsCloudBacked());
    EXPECT_TRUE(economy.InitializeAsync({}).IsCompletedSuccessfully());
    EXPECT_TRUE(economy.SyncConfigurationAsync({}).Result());
    EXPECT_EQ(economy.GetVirtualPurchaseAsync("BUY_EXTENDER_TIME", {}).Result(), nullptr);

    Iap::NullIapService iap;
    EXPECT_FALSE(iap.IsAvailable());
    EXPECT_TRUE(iap.IsInitialized());
    // Initializing answers false because there is no shop, even though IsInitialized was already
    // true before the call. The two must not be taken for the same thing.
    EXPECT_FALSE(iap.InitializeAsync({Iap::IapProductDefinition("a", Iap::IapProductType::Consumable)}, {}).Result());
    // Filled with real-looking values first, so the checks below can show that a failed lookup
    // resets the caller's object and leaves no old product in it.
    Iap::IapProductInfo info("x", "1", Engine::Core::Decimal(1), "EUR", "t", "d", true);
    EXPECT_FALSE(iap.TryGetProductInfo("a", info));
    EXPECT_EQ(info.ProductId(), "");
    EXPECT_FALSE(info.IsAvailableToPurchase());
    const auto purchase = iap.PurchaseAsync("coins_small", {});
    ASSERT_TRUE(purchase.IsCompletedSuccessfully());
    // The purchase ends as Failed but still names the requested product, so a caller can match the
    // answer to its request. Transaction and receipt stay empty, and nothing is left waiting for
    // confirmation.
    EXPECT_EQ(purchase.Result().Status(), Iap::IapPurchaseStatus::Failed);
    EXPECT_EQ(purchase.Result().ProductId(), "coins_small");
    EXPECT_EQ(purchase.Result().TransactionId(), "");
    EXPECT_EQ(purchase.Result().Receipt(), "");
    EXPECT_EQ(purchase.Result().FailureReason(), "IAP unavailable");
    EXPECT_FALSE(purchase.Result().RequiresConfirmation());
    EXPECT_FALSE(iap.ConfirmPendingPurchase("coins_small"));
    EXPECT_TRUE(iap.PendingPurchases().empty());
}

} // namespace
} // namespace DIVovoziDozo::Services
