/*
 * Runs the in-app purchase service against a scripted store and checks its results, its log lines
 * and its list of purchases awaiting confirmation. ScriptStore sets the receipt key and the
 * catalogue, a test may then script a delay or an outcome, and the world moves time on until the
 * tasks finish. A delivered purchase stays pending in both the service and the store until
 * ConfirmPendingPurchase is called, which is why it can come back after a restart. Initialisation
 * has to succeed before product queries and purchases get anything but a refusal.
 */
#include "ServicesTestWorld.h"

#include "framework/services/iap/VantorIapService.h"
#include "platform/core/Strings.h"
#include "platform/engine/CancellationTokenSource.h"
#include "platform/iap/PurchasingStandIn.h"
#include "platform/iap/ReceiptSigner.h"

namespace DIVovoziDozo::Services::Iap
{
namespace
{

using Engine::Iap::PurchaseFailureReason;
using Engine::Iap::PurchaseOutcome;
using Engine::Iap::PurchasingStandIn;
using Testing::LinesWith;
using Testing::ServicesTestWorld;

const std::string kKey = "test-receipt-key";

// coins_small is padded here but not in the store's catalogue, so the tests that use this list
// also depend on the service trimming ids.
std::vector<IapProductDefinition> Catalogue()
{
    return {IapProductDefinition(" coins_small ", IapProductType::Consumable),
            IapProductDefinition("remove_ads", IapProductType::NonConsumable)};
}

void ScriptStore()
{
    PurchasingStandIn::SetReceiptKey(kKey);
    // The flag after the description says whether the product can be bought. "retired" has false,
    // which leads to the refusal "Product not available."
    PurchasingStandIn::SetCatalog({
        {"coins_small", "0,99 €", Engine::Core::Decimal::Parse("0.99"), "EUR", "Coins", "A few coins", true, {}},
        {"remove_ads", "2,99 €", Engine::Core::Decimal::Parse("2.99"), "EUR", "No ads", "No more ads", true, {}},
        {"retired", "1,00 €", Engine::Core::Decimal::Parse("1"), "EUR", "Old", "Gone", false, {}},
    });
}

std::shared_ptr<VantorIapService> Initialized(ServicesTestWorld& world,
                                              std::vector<IapProductDefinition> products = Catalogue())
{
    auto s = std::make_shared<VantorIapService>();
    // A non-fatal check, because gtest's ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(world.Await(s->InitializeAsync(products, {})));
    return s;
}

class VantorIapServiceTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ScriptStore();
        service = std::make_shared<VantorIapService>();
    }

    std::shared_ptr<VantorIapService> Initialized(std::vector<IapProductDefinition> products = Catalogue())
    {
        // The qualification is required: inside the class the plain name finds this member, which
        // hides the free function.
        return Iap::Initialized(world, std::move(products));
    }

    ServicesTestWorld world;
    std::shared_ptr<VantorIapService> service;
};

TEST_F(VantorIapServiceTest, InitialisesOnceWithItsCatalogueAndSaysSo)
{
    EXPECT_FALSE(service->IsInitialized());
    EXPECT_EQ(VantorIapService::CatalogSignature(Catalogue()), "coins_small:0;remove_ads:1;");
    Engine::Core::Log::ScopedCapture capture;
    // Neither call is awaited yet, so the second one arrives while the first is still running and
    // takes the path that logs "already in progress".
    const auto first = service->InitializeAsync(Catalogue(), {});
    const auto second = service->InitializeAsync(Catalogue(), {});
    EXPECT_TRUE(world.Await(first));
    EXPECT_TRUE(world.Await(second)) << "a call during the first waits for the same outcome";
    EXPECT_TRUE(service->IsInitialized());
    EXPECT_TRUE(service->IsAvailable());
    EXPECT_TRUE(world.Await(service->InitializeAsync(Catalogue(), {})));
    // One start line and one AddProduct line per product show that the store was set up once for
    // three calls. The second and the third call add a single line each.
    EXPECT_EQ(LinesWith(capture, "[IAP]"),
              (std::vector<std::string>{
                  "[IAP] Initialize start products=2 signature='coins_small:0;remove_ads:1;'.",
                  "[IAP] AddProduct id='coins_small' type=Consumable.",
                  "[IAP] AddProduct id='remove_ads' type=NonConsumable.", "[IAP] Initialize already in progress.",
                  "[IAP] Initialized products=2 available=True.", "[IAP] Initialize skipped: already initialized."}));
}

TEST_F(VantorIapServiceTest, RefusedAndFailedInitialisations)
{
    Engine::Core::Log::ScopedCapture capture;
    EXPECT_FALSE(world.Await(service->InitializeAsync({}, {})));
    EXPECT_TRUE(capture.Contains(Engine::Core::LogType::Warning, "[IAP] Initialize failed: empty product list."));

    PurchasingStandIn::SetInitOutcome(Engine::Iap::InitOutcome::Fail);
    EXPECT_FALSE(world.Await(service->InitializeAsync(Catalogue(), {})));
    EXPECT_TRUE(capture.Contains(Engine::Core::LogType::Warning,
                                 "[IAP] Initialize failed reason=PurchasingUnavailable message='Scripted"));
    // The failed attempt above has still fixed the catalogue signature, so a different list is
    // refused even though nothing is initialised. The empty list before it fixed nothing, or
    // Catalogue() would have been refused as different too.
    EXPECT_FALSE(
        world.Await(service->InitializeAsync({IapProductDefinition("other", IapProductType::Consumable)}, {})));
    EXPECT_TRUE(
        capture.Contains(Engine::Core::LogType::Warning, "[IAP] Initialize failed: different catalog signature."));
    PurchasingStandIn::SetInitOutcome(Engine::Iap::InitOutcome::Succeed);
    EXPECT_TRUE(world.Await(service->InitializeAsync(Catalogue(), {}))) << "the same catalogue starts again";
}

TEST_F(VantorIapServiceTest, ACatalogueOfEmptyIdsStillStartsAndSkipsEachEntry)
{
    Engine::Core::Log::ScopedCapture capture;
    // With no answer from the store the task stays open, which lets the test look at the start
    // alone. Both ids trim to nothing and are skipped, so the signature is empty, while products=2
    // counts the list as it was passed in.
    PurchasingStandIn::SetInitOutcome(Engine::Iap::InitOutcome::NoAnswer);
    const auto task = service->InitializeAsync({IapProductDefinition("  ", IapProductType::Consumable),
                                                IapProductDefinition("", IapProductType::Subscription)},
                                               {});
    world.Step(3);
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_EQ(LinesWith(capture, "Skipping invalid product"),
              (std::vector<std::string>{"[IAP] Skipping invalid product at index=0.",
                                        "[IAP] Skipping invalid product at index=1."}));
    EXPECT_TRUE(capture.Contains("[IAP] Initialize start products=2 signature=''."));
}

TEST_F(VantorIapServiceTest, ACancelledInitialisationWaitGivesFalseWhileTheStoreGoesOn)
{
    PurchasingStandIn::SetDelay(1.0);
    Engine::World::CancellationTokenSource source;
    const auto task = service->InitializeAsync(Catalogue(), source.Token());
    world.Step(2);
    // Cancelling ends only the caller's wait. The store answers after 1 second and the service
    // still takes that answer, so it is initialised once time has moved on by another 1.5 seconds.
    source.Cancel();
    EXPECT_FALSE(world.Await(task));
    world.host.Advance(1.5);
    EXPECT_TRUE(service->IsInitialized());
}

TEST_F(VantorIapServiceTest, ProductInformationWithTrimmedIds)
{
    IapProductInfo info;
    EXPECT_FALSE(service->TryGetProductInfo("coins_small", info)) << "no store yet";
    service = Initialized();
    ASSERT_TRUE(service->TryGetProductInfo("  coins_small ", info));
    EXPECT_EQ(info.ProductId(), "coins_small");
    EXPECT_EQ(info.LocalizedPriceString(), "0,99 €");
    EXPECT_EQ(info.LocalizedPrice(), Engine::Core::Decimal::Parse("0.99"));
    EXPECT_EQ(info.IsoCurrencyCode(), "EUR");
    EXPECT_EQ(info.LocalizedTitle(), "Coins");
    EXPECT_TRUE(info.IsAvailableToPurchase());
    // info still holds coins_small from the lookup above. A miss resets it, so a caller must not
    // count on the old contents.
    EXPECT_FALSE(service->TryGetProductInfo("unknown", info));
    EXPECT_EQ(info.ProductId(), "");
    EXPECT_FALSE(service->TryGetProductInfo("   ", info));
}

TEST(VantorIapService, PurchaseOutcomesAndRefusals)
{
    struct Case
    {
        const char* name;
        std::string productId;
        std::optional<PurchaseOutcome> outcome;
        IapPurchaseStatus status;
        std::string reason;
        bool receipt;
    };
    const std::vector<Case> cases = {
        {"delivered", " coins_small ", PurchaseOutcome::Deliver(), IapPurchaseStatus::Succeeded, "", true},
        {"user cancelled", "coins_small", PurchaseOutcome::UserCancel(), IapPurchaseStatus::Canceled, "UserCancelled",
         false},
        {"already pending at the store", "coins_small",
         PurchaseOutcome::Fail(PurchaseFailureReason::ExistingPurchasePending), IapPurchaseStatus::Deferred,
         "ExistingPurchasePending", false},
        {"declined", "coins_small", PurchaseOutcome::Fail(PurchaseFailureReason::PaymentDeclined),
         IapPurchaseStatus::Failed, "PaymentDeclined", false},
        {"the store throws", "coins_small", PurchaseOutcome::Throw(), IapPurchaseStatus::Failed,
         "InitiatePurchase failed: ", false},
        {"unknown product", "gold", std::nullopt, IapPurchaseStatus::Failed, "Product not found.", false},
        {"product not for sale", "retired", std::nullopt, IapPurchaseStatus::Failed, "Product not available.", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServicesTestWorld world;
        ScriptStore();
        auto iap = Initialized(world, {IapProductDefinition("coins_small", IapProductType::Consumable),
                                       IapProductDefinition("retired", IapProductType::Consumable)});
        if (c.outcome)
            PurchasingStandIn::SetPurchaseOutcome(Engine::Core::Strings::Trim(c.productId), *c.outcome);
        const IapPurchaseResult result = world.Await(iap->PurchaseAsync(c.productId, {}));
        EXPECT_EQ(result.Status(), c.status);
        EXPECT_EQ(result.ProductId(), Engine::Core::Strings::Trim(c.productId));
        // Only as many characters as the expected text has are compared: for the throwing store
        // that is "InitiatePurchase failed: ", and whatever follows is left open. An empty
        // expectation compares nothing.
        EXPECT_EQ(result.FailureReason().substr(0, c.reason.size()), c.reason);
        EXPECT_EQ(!result.Receipt().empty(), c.receipt);
        EXPECT_EQ(!result.TransactionId().empty(), c.receipt);
        EXPECT_EQ(result.RequiresConfirmation(), c.receipt);
    }
    ServicesTestWorld world;
    const auto uninitialised = std::make_shared<VantorIapService>();
    EXPECT_EQ(world.Await(uninitialised->PurchaseAsync("coins_small", {})).FailureReason(), "IAP not initialized.");
}

TEST_F(VantorIapServiceTest, OnePurchasePerProductAtATime)
{
    service = Initialized();
    PurchasingStandIn::SetDelay(1.0);
    const auto first = service->PurchaseAsync("coins_small", {});
    // The delay keeps the first purchase open. The refusal is there without a step of the world,
    // and the padded id counts as the same product, while remove_ads is not held up.
    const auto again = service->PurchaseAsync(" coins_small", {});
    ASSERT_TRUE(again.IsCompleted());
    EXPECT_EQ(again.Result().FailureReason(), "Purchase already in progress.");
    const auto other = service->PurchaseAsync("remove_ads", {});
    world.host.Advance(1.5);
    EXPECT_TRUE(world.Await(first).IsSuccess());
    EXPECT_TRUE(world.Await(other).IsSuccess());
}

TEST_F(VantorIapServiceTest, ACancelledPurchaseIsStillRecordedWhenTheStoreDeliversIt)
{
    service = Initialized();
    PurchasingStandIn::SetDelay(1.0);
    Engine::World::CancellationTokenSource source;
    const auto purchase = service->PurchaseAsync("coins_small", source.Token());
    world.Step(2);
    source.Cancel();
    world.Step();
    EXPECT_TRUE(purchase.IsCanceled());
    // Cancelling gives up the wait, not the purchase. Nothing is pending yet because the store
    // needs 1 second; after 1.5 seconds more it has delivered, and the service records the
    // purchase though its task was cancelled.
    EXPECT_TRUE(service->PendingPurchases().empty());
    world.host.Advance(1.5);
    ASSERT_EQ(service->PendingPurchases().size(), 1u);
    EXPECT_TRUE(service->ConfirmPendingPurchase("coins_small"));
    EXPECT_FALSE(service->ConfirmPendingPurchase("coins_small")) << "confirming twice";
}

TEST_F(VantorIapServiceTest, AnUncreditedPurchaseComesBackAfterARestartUntilConfirmed)
{
    Engine::Core::Log::ScopedCapture capture;
    service = Initialized();
    const IapPurchaseResult bought = world.Await(service->PurchaseAsync("coins_small", {}));
    ASSERT_TRUE(bought.IsSuccess());
    ASSERT_EQ(service->PendingPurchases().size(), 1u);

    // The app ends before the server credited the purchase.
    PurchasingStandIn::SimulateRestart();
    // The purchase was not confirmed, so the store keeps it across the restart and delivers it to
    // the new service; the steps give it time to arrive. The same transaction id shows that it is
    // the old purchase and not a second one.
    service = Initialized();
    world.Step(3);
    const auto pending = service->PendingPurchases();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].ProductId(), "coins_small");
    EXPECT_EQ(pending[0].TransactionId(), bought.TransactionId());
    EXPECT_TRUE(pending[0].RequiresConfirmation());
    Engine::Iap::ReceiptSigner::Contents contents;
    ASSERT_TRUE(Engine::Iap::ReceiptSigner::Verify(pending[0].Receipt(), kKey, contents));
    EXPECT_EQ(contents.TransactionId, bought.TransactionId());

    // Confirming clears the purchase on both sides, in the service and in the store, so the next
    // restart has nothing to deliver.
    EXPECT_TRUE(service->ConfirmPendingPurchase(" coins_small "));
    EXPECT_TRUE(service->PendingPurchases().empty());
    EXPECT_TRUE(PurchasingStandIn::PendingPurchases().empty());
    PurchasingStandIn::SimulateRestart();
    service = Initialized();
    world.Step(3);
    EXPECT_TRUE(service->PendingPurchases().empty()) << "a confirmed purchase is not delivered again";

    const std::string signature = bought.Receipt().substr(bought.Receipt().find("Signature"));
    for (const auto& entry : capture.Entries())
    {
        // The text in signature begins with the word "Signature"; skipping 12 characters passes
        // its nine letters and three more, and the next 40 are a piece of the receipt to search
        // for. The capture has run since the start of the test, so the loop covers the purchase,
        // the redelivery and the confirmation.
        EXPECT_EQ(entry.text.find(signature.substr(12, 40)), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find("Payload"), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find(kKey), std::string::npos) << entry.text;
    }
}

} // namespace
} // namespace DIVovoziDozo::Services::Iap
