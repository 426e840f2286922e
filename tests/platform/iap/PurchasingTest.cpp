/*
 * Tests the purchasing flow end to end against the scripted store: a listener is registered with a
 * product catalogue, purchases are started through the store controller, and answers are queued to
 * the main thread and reach the listener when a test steps a frame. The store's settings are
 * global and its state lives in a temporary data folder, so a purchase can be followed across a
 * simulated restart. Further tests cover receipt signing, the source of the key, damaged state and
 * catalogue files.
 */
#include "platform/iap/Purchasing.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/engine/MainThread.h"
#include "platform/iap/Product.h"
#include "platform/iap/PurchasingStandIn.h"
#include "platform/iap/ReceiptKey.h"
#include "platform/iap/ReceiptSigner.h"
#include "platform/iap/StoreController.h"
#include "platform/io/File.h"
#include "platform/io/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace Engine::Iap;
using Engine::Core::Decimal;
using Engine::World::MainThread;

namespace
{

const char* kSmall = "001_bookmarks_pack_small";
const char* kMedium = "002_bookmarks_pack_medium";
// The store signs with this key and the tests verify with it, so both sides must use the same
// constant.
const char* kKey = "unit-test-receipt-key";

// Takes the fields in one call so that catalogues can be written as tables. Passing available as
// false gives a product that is listed but cannot be bought.
StoreProductData Sold(std::string id, std::string priceText, Decimal price, std::string currency, std::string title,
                      std::string description, bool available)
{
    StoreProductData d;
    d.Id = std::move(id);
    d.PriceText = std::move(priceText);
    d.Price = price;
    d.Currency = std::move(currency);
    d.Title = std::move(title);
    d.Description = std::move(description);
    d.Available = available;
    return d;
}

// Turns every callback into one line of text, so a test can compare the order and content of
// events as strings. The products and receipts are kept beside the log for later steps.
class RecordingListener : public IStoreListener
{
  public:
    void OnInitialized(std::shared_ptr<StoreController> s) override
    {
        store = std::move(s);
        log.push_back("Initialized");
    }
    // Leaves store null, so after a failed initialisation a test may look at the log but not start
    // a purchase.
    void OnInitializeFailed(InitializationFailureReason reason, const std::string&) override
    {
        log.push_back(std::string("InitializeFailed ") + InitializationFailureReasonName(reason));
    }
    PurchaseProcessingResult OnPurchaseDelivered(std::shared_ptr<Product> product) override
    {
        log.push_back("Delivered " + product->Definition().Id + " " + product->TransactionId());
        delivered.push_back(product);
        // The receipt text is copied at delivery, so it can still be compared after a restart has
        // produced new product objects.
        receipts.push_back(product->Receipt());
        return answer;
    }
    void OnPurchaseFailed(std::shared_ptr<Product> product, PurchaseFailureReason reason) override
    {
        log.push_back("Failed " + product->Definition().Id + " " + PurchaseFailureReasonName(reason));
    }

    // Pending means that the store must keep the purchase until it is confirmed. A test sets
    // Complete to finish it within the delivery callback.
    PurchaseProcessingResult answer = PurchaseProcessingResult::Pending;
    std::shared_ptr<StoreController> store;
    std::vector<std::shared_ptr<Product>> delivered;
    std::vector<std::string> receipts;
    std::vector<std::string> log;
};

class PurchasingTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, hence the writable array. Each test gets its
        // own folder and thereby its own store state.
        char pattern[] = "/tmp/qlx_iap_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _dataDir = pattern;
        Engine::IO::Paths::SetPersistentDataOverride(_dataDir);
        // Marks the test's thread as the main one, since Step drains the queued callbacks from it.
        MainThread::BindCurrentThread();
        MainThread::ResetForTests();
        // The reset goes first, so the key and the catalogue set below are what the test starts
        // with.
        PurchasingStandIn::ResetForTests();
        PurchasingStandIn::SetReceiptKey(kKey);
        PurchasingStandIn::SetCatalog({
            Sold(kSmall, "€0.99", Decimal::Parse("0.99"), "EUR", "Small", "A few", true),
            Sold(kMedium, "€4.99", Decimal::Parse("4.99"), "EUR", "Medium", "More", true),
            Sold("retired_pack", "€1.99", Decimal::Parse("1.99"), "EUR", "Old", "Gone", false),
        });
    }
    // The store and the queue are reset before the data folder is removed, and the path override
    // is lifted before its target disappears.
    void TearDown() override
    {
        PurchasingStandIn::ResetForTests();
        MainThread::ResetForTests();
        Engine::IO::Paths::ResetOverrides();
        std::filesystem::remove_all(_dataDir);
    }

    // Plays one frame of the main thread's queue by hand, without the engine's frame loop.
    // Listener calls happen inside Drain, so nothing new shows up in the log until this runs.
    static void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            MainThread::BeginFrame();
            MainThread::Drain();
        }
    }

    // Asks for four products although the fixture's catalogue sells three: "unknown_pack" stands
    // for an id the store has never heard of. The single step at the end delivers the
    // initialisation answer, and with it any purchase still pending from before.
    std::shared_ptr<RecordingListener> Start()
    {
        auto listener = std::make_shared<RecordingListener>();
        ProductCatalogBuilder builder;
        builder.AddProduct(kSmall, ProductType::Consumable)
            .AddProduct(kMedium, ProductType::Consumable)
            .AddProduct("retired_pack", ProductType::Consumable)
            .AddProduct("unknown_pack", ProductType::Consumable);
        Purchasing::Initialize(listener, builder);
        Step();
        return listener;
    }

    std::string _dataDir;
};

TEST_F(PurchasingTest, PurchaseStaysPendingIsDeliveredAgainAfterRestartAndEndsWhenConfirmed)
{
    auto first = Start();
    ASSERT_EQ(first->log, std::vector<std::string>{"Initialized"});
    first->store->InitiatePurchase(kSmall);
    EXPECT_EQ(first->log.size(), 1u) << "answers come on a later frame";
    Step();
    ASSERT_EQ(first->log.back(), std::string("Delivered ") + kSmall + " T-1");
    const std::string receipt = first->receipts.back();
    ASSERT_EQ(PurchasingStandIn::PendingPurchases().size(), 1u);

    // A second purchase of a product that is still pending is refused and not queued. It uses up
    // no transaction number either, as the T-2 at the end shows.
    first->store->InitiatePurchase(kSmall);
    Step();
    EXPECT_EQ(first->log.back(), std::string("Failed ") + kSmall + " ExistingPurchasePending");

    // Drops the running store but not its saved state, so the next initialisation has to find T-1
    // on disk and deliver it again.
    PurchasingStandIn::SimulateRestart();
    auto second = Start();
    ASSERT_EQ(second->log, (std::vector<std::string>{"Initialized", std::string("Delivered ") + kSmall + " T-1"}));
    EXPECT_EQ(second->receipts.back(), receipt) << "the same transaction, the same receipt";

    // Confirming takes effect at once, with no frame step in between. From here on a restart
    // delivers nothing.
    second->store->ConfirmPendingPurchase(second->delivered.back());
    EXPECT_TRUE(PurchasingStandIn::PendingPurchases().empty());

    PurchasingStandIn::SimulateRestart();
    auto third = Start();
    EXPECT_EQ(third->log, std::vector<std::string>{"Initialized"});
    third->store->InitiatePurchase(kSmall);
    Step();
    // The counter survives both restarts and the end of T-1, so the next purchase becomes T-2.
    EXPECT_EQ(third->log.back(), std::string("Delivered ") + kSmall + " T-2") << "transaction ids never repeat";
}

// Complete ends the purchase in the callback itself. The second purchase proves it: a leftover
// would have been refused as already pending instead of delivered as T-2.
TEST_F(PurchasingTest, ACompletedDeliveryIsNotKept)
{
    auto listener = Start();
    listener->answer = PurchaseProcessingResult::Complete;
    listener->store->InitiatePurchase(kMedium);
    Step();
    EXPECT_TRUE(PurchasingStandIn::PendingPurchases().empty());
    listener->store->InitiatePurchase(kMedium);
    Step();
    EXPECT_EQ(listener->log.back(), std::string("Delivered ") + kMedium + " T-2");
}

TEST_F(PurchasingTest, ProductsCarryTheStoreMetadataWithExactPrices)
{
    auto listener = Start();
    const ProductCollection& products = listener->store->Products();
    // Every requested product is present, including the one the store does not sell.
    EXPECT_EQ(products.Count(), 4);
    auto small = products.WithId(kMedium);
    ASSERT_TRUE(small && small->Metadata());
    EXPECT_EQ(small->Metadata()->LocalizedPriceString, "€4.99");
    EXPECT_EQ(small->Metadata()->IsoCurrencyCode, "EUR");
    // 4.99 has no exact binary form, so an exact comparison with 499 is only dependable because
    // the price is a decimal.
    EXPECT_EQ(small->Metadata()->LocalizedPrice * Decimal(100), Decimal(499));
    EXPECT_TRUE(small->AvailableToPurchase());
    EXPECT_FALSE(small->HasReceipt());
    // Requested but not sold gives a product without metadata that cannot be bought. An id that
    // was never requested, as in the last line, gives null.
    EXPECT_FALSE(products.WithId("unknown_pack")->Metadata().has_value());
    EXPECT_FALSE(products.WithId("unknown_pack")->AvailableToPurchase());
    EXPECT_EQ(products.WithId("nothing"), nullptr);
}

// Each row scripts an outcome for one product and names the last log line it must lead to. An
// empty string means no answer at all.
TEST_F(PurchasingTest, ScriptedPurchaseOutcomes)
{
    struct Case
    {
        const char* product;
        PurchaseOutcome outcome;
        std::string expected;
    };
    const Case kCases[] = {
        {kSmall, PurchaseOutcome::Fail(PurchaseFailureReason::PaymentDeclined),
         std::string("Failed ") + kSmall + " PaymentDeclined"},
        {kSmall, PurchaseOutcome::UserCancel(), std::string("Failed ") + kSmall + " UserCancelled"},
        {kSmall, PurchaseOutcome::NoAnswer(), ""},
        {"retired_pack", PurchaseOutcome::Deliver(), "Failed retired_pack ProductUnavailable"},
        {"unknown_pack", PurchaseOutcome::Deliver(), "Failed unknown_pack ProductUnavailable"},
        {"not_in_catalogue", PurchaseOutcome::Deliver(), "Failed not_in_catalogue ProductUnavailable"},
    };
    for (const Case& c : kCases)
    {
        // The reset clears what the last row scripted, so the key and the catalogue have to be set
        // again. Titles are left empty because no row looks at them.
        PurchasingStandIn::ResetForTests();
        PurchasingStandIn::SetReceiptKey(kKey);
        PurchasingStandIn::SetCatalog({Sold(kSmall, "€0.99", Decimal::Parse("0.99"), "EUR", "", "", true),
                                       Sold("retired_pack", "€1", Decimal(1), "EUR", "", "", false)});
        PurchasingStandIn::SetPurchaseOutcome(c.product, c.outcome);
        auto listener = Start();
        listener->store->InitiatePurchase(c.product);
        Step(2);
        // The first entry is always "Initialized". Taking the last line only when there are more
        // keeps it from passing as an answer to the purchase.
        const std::string last = listener->log.size() > 1 ? listener->log.back() : "";
        EXPECT_EQ(last, c.expected) << c.product;
        EXPECT_TRUE(PurchasingStandIn::PendingPurchases().empty());
    }
}

// A silent purchase still counts as under way for its product, though the table above shows that
// it is not listed among the pending purchases.
TEST_F(PurchasingTest, APurchaseThatNeverAnsweredBlocksTheNextOne)
{
    PurchasingStandIn::SetPurchaseOutcome(kSmall, PurchaseOutcome::NoAnswer());
    auto listener = Start();
    listener->store->InitiatePurchase(kSmall);
    Step();
    listener->store->InitiatePurchase(kSmall);
    Step();
    EXPECT_EQ(listener->log.back(), std::string("Failed ") + kSmall + " ExistingPurchasePending");
}

// The exception comes straight out of the call, not through the listener on a later frame, so
// callers have to be ready for both ways of failing.
TEST_F(PurchasingTest, AScriptedThrowEscapesInitiatePurchase)
{
    PurchasingStandIn::SetPurchaseOutcome(kSmall, PurchaseOutcome::Throw());
    auto listener = Start();
    EXPECT_THROW(listener->store->InitiatePurchase(kSmall), Engine::Core::InvalidOperationError);
}

// Each row gives the scripted outcome, the ids on sale and the full log expected. The last row
// succeeds by script but sells nothing, which is reported as a failure of its own.
TEST_F(PurchasingTest, InitialisationOutcomes)
{
    struct Case
    {
        InitOutcome outcome;
        std::vector<std::string> catalogue;
        std::vector<std::string> expected;
    };
    const Case kCases[] = {
        {InitOutcome::Fail, {kSmall}, {"InitializeFailed AppNotKnown"}},
        {InitOutcome::NoAnswer, {kSmall}, {}},
        {InitOutcome::Succeed, {}, {"InitializeFailed NoProductsAvailable"}},
    };
    for (const Case& c : kCases)
    {
        PurchasingStandIn::ResetForTests();
        std::vector<StoreProductData> data;
        for (const auto& id : c.catalogue)
            data.push_back(Sold(id, "€1", Decimal(1), "EUR", "", "", true));
        PurchasingStandIn::SetCatalog(data);
        // The reason is passed for every row but shows up only for Fail: the empty catalogue
        // reports NoProductsAvailable instead.
        PurchasingStandIn::SetInitOutcome(c.outcome, InitializationFailureReason::AppNotKnown);
        auto listener = Start();
        // Two more frames give a late or repeated answer time to arrive, which matters most for
        // the row that expects silence.
        Step(2);
        EXPECT_EQ(listener->log, c.expected);
    }
}

// A second initialisation takes over from the first. A purchase through the old controller is
// refused, and the refusal goes to the current listener, not to the one that got the old
// controller.
TEST_F(PurchasingTest, StaleStoreAfterANewInitialisationRefusesPurchases)
{
    auto first = Start();
    auto second = Start();
    first->store->InitiatePurchase(kSmall);
    Step();
    EXPECT_EQ(second->log.back(), std::string("Failed ") + kSmall + " ProductUnavailable");
}

TEST_F(PurchasingTest, ReceiptsAreSignedAndTamperingIsDetected)
{
    auto listener = Start();
    listener->store->InitiatePurchase(kSmall);
    Step();
    const std::string receipt = listener->receipts.back();
    ReceiptSigner::Contents contents;
    ASSERT_TRUE(ReceiptSigner::Verify(receipt, kKey, contents));
    EXPECT_EQ(contents.ProductId, kSmall);
    EXPECT_EQ(contents.TransactionId, "T-1");
    // The right text with a wrong key must fail, which shows that the key really enters the
    // signature.
    EXPECT_FALSE(ReceiptSigner::Verify(receipt, "another-key", contents));
    // Swaps the small pack's id for the medium one and leaves the signature alone, as if a cheap
    // purchase were passed off as a dearer one.
    std::string forged = receipt;
    forged.replace(forged.find(kSmall), std::string(kSmall).size(), kMedium);
    EXPECT_FALSE(ReceiptSigner::Verify(forged, kKey, contents));
    // Well-formed JSON without the expected fields and text that is no JSON at all both give
    // false, not an exception.
    EXPECT_FALSE(ReceiptSigner::Verify("{}", kKey, contents));
    EXPECT_FALSE(ReceiptSigner::Verify("not json", kKey, contents));
}

// A fixed published result ties the function to HMAC-SHA256 itself. Signing and verifying with the
// same wrong algorithm would still agree with each other and pass the other tests. The key is the
// first argument, the message the second.
TEST_F(PurchasingTest, HmacMatchesTheStandardTestVector)
{
    // RFC 4231 test case 2.
    EXPECT_EQ(ReceiptSigner::HmacSha256Hex("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST_F(PurchasingTest, NoSecretReachesTheLog)
{
    Engine::Core::Log::ScopedCapture capture;
    auto listener = Start();
    listener->store->InitiatePurchase(kSmall);
    Step();
    // Confirming as well makes the captured log cover the whole life of a purchase.
    listener->store->ConfirmPendingPurchase(listener->delivered.back());
    ReceiptSigner::Contents contents;
    ASSERT_TRUE(ReceiptSigner::Verify(listener->receipts.back(), kKey, contents));
    const std::string signature = listener->receipts.back().substr(listener->receipts.back().find("Signature"));
    // Without any entry the loop below would pass without checking anything.
    ASSERT_FALSE(capture.Entries().empty());
    for (const auto& entry : capture.Entries())
    {
        EXPECT_EQ(entry.text.find(kKey), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find("Signature"), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find("Payload"), std::string::npos) << entry.text;
    }
}

// Walks down the order of precedence: a non-empty setting wins, then the environment variable, and
// only with neither is a key made and stored in a file.
TEST_F(PurchasingTest, TheKeyComesFromTheSettingThenTheEnvironmentThenAPrivateFile)
{
    EXPECT_EQ(ReceiptKey::Resolve("from-settings"), "from-settings");
    ::setenv(ReceiptKey::EnvironmentVariable, "from-env", 1);
    EXPECT_EQ(ReceiptKey::Resolve(""), "from-env");
    ::unsetenv(ReceiptKey::EnvironmentVariable);

    // The variable is removed first, as it would otherwise win over the file.
    const std::string made = ReceiptKey::Resolve("");
    EXPECT_EQ(made.size(), 64u);
    EXPECT_EQ(ReceiptKey::Resolve(""), made) << "the file is reused";
    struct stat st
    {
    };
    ASSERT_EQ(::stat(ReceiptKey::KeyFilePath().c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type. 0600 lets only the owner read
    // and write the key.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Writes broken JSON where the store keeps its state, before the store first starts. The damaged
// file is renamed and not deleted, and buying still works afterwards.
TEST_F(PurchasingTest, ADamagedStateFileIsSetAsideAndTheStoreGoesOn)
{
    // The folder is normally not there yet at this point, and the file cannot be written without
    // it.
    std::filesystem::create_directories(_dataDir + "/Purchasing");
    Engine::IO::File::WriteAllText(_dataDir + "/Purchasing/store.json", "{ torn");
    Engine::Core::Log::ScopedCapture capture;
    auto listener = Start();
    EXPECT_TRUE(capture.Contains(Engine::Core::LogType::Error, "set aside"));
    EXPECT_TRUE(std::filesystem::exists(_dataDir + "/Purchasing/store.json.bad"));
    listener->store->InitiatePurchase(kSmall);
    Step();
    ASSERT_EQ(listener->delivered.size(), 1u);
    const std::string id = listener->delivered.back()->TransactionId();
    // Finding the prefix at position 0 is a starts-with test. The next line then cuts off those
    // two characters and reads the rest as a number.
    EXPECT_EQ(id.rfind("T-", 0), 0u);
    // A restarted counter would give T-1 and could repeat an id already used. A number above a
    // million shows that it was seeded differently.
    EXPECT_GT(std::stoll(id.substr(2)), 1000000) << "ids go on from the clock once the counter is lost: " << id;
}

// Answers inside ConfirmPurchase, before it returns, so the caller must cope with an immediate
// callback. The recorded ids show how often it was asked and for what.
class ScriptedPresenter : public IPurchasePresenter
{
  public:
    explicit ScriptedPresenter(bool confirm) : _confirm(confirm) {}
    void ConfirmPurchase(const Product& product, std::function<void(bool)> done) override
    {
        asked.push_back(product.Definition().Id);
        done(_confirm);
    }
    std::vector<std::string> asked;

  private:
    bool _confirm;
};

TEST_F(PurchasingTest, ThePresenterConfirmsOrCancels)
{
    for (bool confirm : {true, false})
    {
        PurchasingStandIn::ResetForTests();
        // The saved state outlives a reset. Removing it keeps a pending purchase and the
        // transaction counter of one round out of the next, so a confirmed round can expect T-1.
        std::filesystem::remove_all(_dataDir + "/Purchasing");
        PurchasingStandIn::SetReceiptKey(kKey);
        PurchasingStandIn::SetCatalog({Sold(kSmall, "€0.99", Decimal::Parse("0.99"), "EUR", "", "", true)});
        auto presenter = std::make_shared<ScriptedPresenter>(confirm);
        PurchasingStandIn::SetPresenter(presenter);
        auto listener = Start();
        listener->store->InitiatePurchase(kSmall);
        Step();
        // The presenter is asked exactly once per purchase, whichever way it answers.
        EXPECT_EQ(presenter->asked, std::vector<std::string>{kSmall});
        EXPECT_EQ(listener->log.back(), confirm ? std::string("Delivered ") + kSmall + " T-1"
                                                : std::string("Failed ") + kSmall + " UserCancelled");
    }
}

// Reads the catalogue file straight from the assets folder, without the fixture or a running
// store. The order of the entries is part of the check, so reordering the file fails the test.
TEST(PurchasingCatalogue, TheShippedCatalogueSellsTheThreeCoinPacks)
{
    std::vector<StoreProductData> products;
    std::string error;
    ASSERT_TRUE(PurchasingStandIn::TryReadCatalog(QLX_ASSETS_DIR "/Platform/Iap/Products.json", products, error))
        << error;
    ASSERT_EQ(products.size(), 3u);
    const char* ids[] = {kSmall, kMedium, "003_bookmarks_pack_large"};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(products[i].Id, ids[i]);
        EXPECT_EQ(products[i].Currency, "EUR");
        EXPECT_FALSE(products[i].PriceText.empty());
        EXPECT_TRUE(products[i].Available);
    }
}

} // namespace

namespace
{

// Shows that outcomes can be scripted in the catalogue itself, without calls to
// SetPurchaseOutcome. The third entry has a price that cannot be parsed and costs only itself: the
// read still succeeds with the other two.
TEST_F(PurchasingTest, ACatalogueFileCanScriptOutcomes)
{
    const std::string file = _dataDir + "/catalogue.json";
    Engine::IO::File::WriteAllText(file, R"({"products": [
        {"id": "001_bookmarks_pack_small", "price": "0.99", "currency": "EUR", "priceText": "€0.99",
         "outcome": "fail", "failureReason": "PaymentDeclined"},
        {"id": "002_bookmarks_pack_medium", "price": "4.99", "currency": "EUR", "outcome": "cancel"},
        {"id": "broken", "price": "not a number"}]})");
    std::vector<StoreProductData> read;
    std::string error;
    ASSERT_TRUE(PurchasingStandIn::TryReadCatalog(file, read, error));
    ASSERT_EQ(read.size(), 2u) << "the entry with a bad price is skipped";
    EXPECT_EQ(read[1].PriceText, "4.99 EUR") << "a missing price text is made from price and currency";
    // Takes the place of the catalogue from the fixture's set-up, so both failures below come from
    // the file's outcome fields.
    PurchasingStandIn::SetCatalogFile(file);
    auto listener = Start();
    listener->store->InitiatePurchase(kSmall);
    Step();
    EXPECT_EQ(listener->log.back(), std::string("Failed ") + kSmall + " PaymentDeclined");
    listener->store->InitiatePurchase(kMedium);
    Step();
    EXPECT_EQ(listener->log.back(), std::string("Failed ") + kMedium + " UserCancelled");
}

} // namespace
