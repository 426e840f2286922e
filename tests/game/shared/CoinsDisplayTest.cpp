/*
 * Checks the coin label against its two sources, the cached wallet and purchase events. The
 * fixture resets the static wallet cache around each test, installs the UI system and starts a
 * scene. MakeDisplay then puts a label and a CoinsDisplay on one object and steps the host, so the
 * cache has to be filled before that call if the first text is to show it.
 */
#include "game/shared/CoinsDisplay.h"

#include "game/shared/StorePurchaseEvents.h"
#include "game/shared/StorePurchaseUpdate.h"
#include "game/state/CloudCodeApi.h"
#include "game/state/PlayerStateCache.h"
#include "platform/app/TestHost.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace QLX::Playground
{
namespace
{

using UI::Store::StorePurchaseEvents;
using UI::Store::StorePurchaseUpdate;

class CoinsDisplayTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        PlayerStateCache::ResetForTests();
        Engine::UI::UiSystem::Install();
        Engine::World::Scenes::Register("CoinsScene", [](Engine::World::Scene&) {});
        host.Start("CoinsScene");
        host.Step();
    }
    void TearDown() override { PlayerStateCache::ResetForTests(); }

    // A label with the display on its own object, as the HUD places it.
    CoinsDisplay& MakeDisplay()
    {
        auto& object = Engine::World::SceneObject::Create("Coins");
        label = object.AddComponent<Engine::UI::RichTextLabel>();
        // A placeholder that no test expects, so a passing text check proves the display wrote the
        // label itself.
        label->SetText("?");
        auto* display = object.AddComponent<CoinsDisplay>();
        host.Step(3);
        return *display;
    }

    // Fills the cache by way of a purchase response; the other three wallet values stay at zero.
    static void CacheWallet(int32_t coins)
    {
        PurchaseVirtualResponse response;
        response.wallet = CloudWallet{coins, 0, 0, 0};
        PlayerStateCache::ApplyPurchaseResponse(response);
    }

    Engine::App::TestHost host;
    // Null until MakeDisplay has run.
    Engine::UI::RichTextLabel* label = nullptr;
};

TEST_F(CoinsDisplayTest, BeforeAnySignInItShowsZeroAndNegativeValuesShowZero)
{
    CoinsDisplay& display = MakeDisplay();
    EXPECT_TRUE(display.LastRefresh().IsCompleted());
    EXPECT_EQ(label->Text(), "0");
    display.SetValue(-5);
    EXPECT_EQ(label->Text(), "0");
    display.SetValue(1234);
    EXPECT_EQ(label->Text(), "1234");
}

TEST_F(CoinsDisplayTest, ItFillsFromTheCachedWalletAndFollowsPurchases)
{
    CacheWallet(300);
    CoinsDisplay& display = MakeDisplay();
    EXPECT_EQ(label->Text(), "300");
    struct Case
    {
        int32_t coins, delta, cached;
        const char* shown;
    };
    // Coins of 250 are shown as they are, though the cache holds 300. With coins at -1 and no
    // delta the label stays at 250, even with 900 cached. With coins at -1 and a delta, the
    // expected text fits both the old label plus the delta (250 - 50 = 200, then 200 + 40 = 240)
    // and the cached wallet.
    const Case cases[] = {{250, 0, 300, "250"}, {-1, 0, 900, "250"}, {-1, -50, 200, "200"}, {-1, 40, 240, "240"}};
    for (const Case& c : cases)
    {
        CacheWallet(c.cached);
        StorePurchaseEvents::Raise(StorePurchaseUpdate("BUY_EXTENDER_TIME", c.coins, c.delta,
                                                       StorePurchaseUpdate::ItemMap{}, StorePurchaseUpdate::ItemMap{}));
        EXPECT_EQ(label->Text(), c.shown) << c.coins << " " << c.delta;
    }
    display.Object().SetActive(false);
    StorePurchaseEvents::Raise(
        StorePurchaseUpdate("x", 7, 0, StorePurchaseUpdate::ItemMap{}, StorePurchaseUpdate::ItemMap{}));
    EXPECT_EQ(label->Text(), "240") << "a disabled display no longer listens";
}

// With no label on the object, setting a value and raising a purchase event must both pass without
// a crash, and the label reference stays null.
TEST_F(CoinsDisplayTest, WithoutALabelNothingHappens)
{
    auto& object = Engine::World::SceneObject::Create("Bare");
    auto* display = object.AddComponent<CoinsDisplay>();
    host.Step(2);
    display->SetValue(10);
    StorePurchaseEvents::Raise(
        StorePurchaseUpdate("x", 7, 0, StorePurchaseUpdate::ItemMap{}, StorePurchaseUpdate::ItemMap{}));
    EXPECT_EQ(display->coinsLabel.Get(), nullptr);
}

} // namespace
} // namespace QLX::Playground
