/*
 * Checks that the scripted store delay holds for both initialisation and purchase. A manual clock
 * is advanced in steps of 0.1 s with one engine frame after each, and the listener is looked at
 * shortly before and after the two second mark.
 */
#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/FrameHooks.h"
#include "platform/iap/Product.h"
#include "platform/iap/Purchasing.h"
#include "platform/iap/PurchasingStandIn.h"
#include "platform/iap/StoreController.h"
#include "platform/io/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Engine::Iap;

namespace
{

// Keeps the store it is handed, so a null store means initialisation has not been answered yet,
// and counts deliveries. Answering Pending leaves the purchase unconfirmed.
class CountingListener : public IStoreListener
{
  public:
    void OnInitialized(std::shared_ptr<StoreController> s) override { store = std::move(s); }
    void OnInitializeFailed(InitializationFailureReason, const std::string&) override {}
    PurchaseProcessingResult OnPurchaseDelivered(std::shared_ptr<Product>) override
    {
        ++delivered;
        return PurchaseProcessingResult::Pending;
    }
    void OnPurchaseFailed(std::shared_ptr<Product>, PurchaseFailureReason) override {}

    std::shared_ptr<StoreController> store;
    int delivered = 0;
};

// A slow store: every answer waits the scripted real time, measured on the frame loop's clock.
TEST(PurchasingDelay, AnswersWaitTheScriptedTime)
{
    // mkdtemp writes the final name into this buffer, so it must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qlx_iapdelay_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Engine::IO::Paths::SetPersistentDataOverride(pattern);
    auto clock = std::make_shared<Engine::Core::ManualClock>();
    // The manual clock goes in before the engine reset, so that the frame loop starts its timing
    // from it.
    Engine::Core::Clock::SetProvider(clock);
    Engine::World::ResetEngineForTests();
    PurchasingStandIn::ResetForTests();
    PurchasingStandIn::SetReceiptKey("k");
    StoreProductData product;
    product.Id = "001_bookmarks_pack_small";
    product.PriceText = "€0.99";
    product.Price = Engine::Core::Decimal::Parse("0.99");
    product.Currency = "EUR";
    PurchasingStandIn::SetCatalog({product});
    PurchasingStandIn::SetDelay(2.0);
    auto frames = [&](double seconds)
    {
        // The small margin absorbs rounding: ten additions of 0.1 give slightly less than 1.0, and
        // without it frames(1.0) would run an eleventh frame.
        for (double t = 0; t < seconds - 1e-9; t += 0.1)
        {
            clock->AdvanceSeconds(0.1);
            Engine::World::FrameLoop::RunFrame();
        }
    };

    auto listener = std::make_shared<CountingListener>();
    ProductCatalogBuilder builder;
    builder.AddProduct(product.Id, ProductType::Consumable);
    Purchasing::Initialize(listener, builder);
    // 1.5 s is short of the 2 s delay, and the next 1.0 s takes the total to 2.5 s. The purchase
    // below starts its own wait and is checked the same way.
    frames(1.5);
    EXPECT_EQ(listener->store, nullptr);
    frames(1.0);
    ASSERT_NE(listener->store, nullptr);
    listener->store->InitiatePurchase(product.Id);
    frames(1.5);
    EXPECT_EQ(listener->delivered, 0);
    frames(1.0);
    EXPECT_EQ(listener->delivered, 1);

    // Global state is put back by hand because there is no fixture. The folder goes last, after
    // the path override that points to it is lifted.
    PurchasingStandIn::ResetForTests();
    Engine::World::ResetEngineForTests();
    Engine::Core::Clock::SetProvider(nullptr);
    Engine::IO::Paths::ResetOverrides();
    std::filesystem::remove_all(pattern);
}

} // namespace
