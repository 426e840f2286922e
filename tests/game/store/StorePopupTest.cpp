/*
 * Drives the store popup in a headless world and compares what its rows and labels show, what the
 * player state cache holds and what the embedded server's wallet says. A test that needs a popup
 * builds its own StoreTestWorld, opens the store, lets frames run so the asynchronous refresh can
 * finish, and then presses a row's button or awaits a handler directly. Purchase records arrive in
 * world.events, often cleared after the opening so that just the step under test is counted.
 * Faults, outcomes and replaced services have to be in place before the step they affect. Expected
 * amounts start from 100 coins and one of each booster; the closing tests on prices and records
 * call static functions and need no world.
 */
#include "StoreTestWorld.h"

#include "framework/services/economy/EconomyTypes.h"
#include "framework/services/economy/IEconomyService.h"
#include "framework/services/iap/IapTypes.h"
#include "game/board/BoardInteractionController.h"
#include "game/board/HUDTimer.h"
#include "game/board/QLXGameplayInput.h"
#include "game/shared/GameAdsProductIds.h"
#include "game/state/LevelProgressData.h"
#include "game/state/LevelProgressStore.h"
#include "platform/core/Decimal.h"
#include "platform/engine/Tasks.h"

#include <algorithm>

namespace QLX::Playground::UI::Store::Testing
{
namespace
{

using DIVovoziDozo::Services::Iap::IapProductInfo;
using Engine::Core::Decimal;
using Engine::Iap::PurchaseFailureReason;
using Engine::Iap::PurchaseOutcome;
using Engine::Iap::PurchasingStandIn;

// The order counts: the titles are compared as vectors, and the list shows boosters first, then
// the coin packs from small to large.
const std::vector<std::string> kAllRows = {"Time Extend",   "Time Stop",   "Auto Shelf",
                                           "Piccolo pacco", "Pacco medio", "Grande pacco"};

// Loads the stored progress first so that saving changes this one field and keeps the others. Call
// it before OpenStore, as the tests do, because the level decides which booster rows the popup
// builds.
void SetLastCompletedLevel(StoreTestWorld& world, int level)
{
    Runtime::LevelProgressData progress = Runtime::LevelProgressStore::LoadLocalOnly();
    progress.lastCompletedLevelId = level;
    world.Await(Runtime::LevelProgressStore::SaveAsync(progress));
}

TEST(StorePopup, ListsBoostersForCoinsAndPacksForRealMoneyWithBalanceCountsAndTags)
{
    StoreTestWorld world;
    StorePopupController& store = world.OpenStore();
    world.Settle();
    EXPECT_EQ(StoreTestWorld::Titles(store), kAllRows);
    EXPECT_EQ(store.coinsLabel->Text(), "100");
    EXPECT_EQ(store.timeExtendOwnedLabel->Text(), "1");
    EXPECT_EQ(store.autoShelfOwnedLabel->Text(), "1");
    struct Case
    {
        const char* title;
        const char* price;
        const char* tag;
        bool interactable;
    };
    // The price literals are split after the euro sign's bytes because a hex escape takes in as
    // many hex digits as follow: written in one piece, the 0 of "0.99" would become part of the
    // last escape. The booster tags are empty here because this test has not loaded the payloads
    // that hold the durations; the next test does.
    const Case cases[] = {
        {"Time Extend", "50", "", true},
        {"Time Stop", "60", "", true},
        {"Auto Shelf", "80", "", true},
        {"Piccolo pacco",
         "\xE2\x82\xAC"
         "0.99",
         "+300", true},
        {"Pacco medio",
         "\xE2\x82\xAC"
         "4.99",
         "+800", true},
        {"Grande pacco",
         "\xE2\x82\xAC"
         "9.99",
         "+2000", true},
    };
    for (const auto& c : cases)
    {
        // A missing row has to end the test at once, since the checks that follow dereference it.
        StoreItemView* row = StoreTestWorld::Row(store, c.title);
        ASSERT_NE(row, nullptr) << c.title;
        EXPECT_EQ(row->priceLabel->Text(), c.price) << c.title;
        EXPECT_EQ(row->durationTagLabel->Text(), c.tag) << c.title;
        // The tag's root object is hidden when there is no text. The std::string makes this a
        // comparison of characters, where two const char pointers would be compared by address.
        EXPECT_EQ(row->durationTagRoot->ActiveSelf(), std::string(c.tag) != "") << c.title;
        EXPECT_EQ(row->purchaseButton->Interactable(), c.interactable) << c.title;
        EXPECT_NE(row->iconImage->GetSprite(), nullptr) << c.title;
    }
}

TEST(StorePopup, DurationTagsComeFromTheCachedBoosterPayloads)
{
    StoreTestWorld world;
    // Loaded before the store opens, so the durations are already in the cache when the rows are
    // built. Each world starts with that cache reset, which is why the tags of the previous test
    // stay empty.
    world.Await(BoosterEconomyConfigProvider::ForceRefreshAsync(true));
    StorePopupController& store = world.OpenStore();
    world.Settle();
    EXPECT_EQ(StoreTestWorld::Row(store, "Time Extend")->durationTagLabel->Text(), "15s");
    EXPECT_EQ(StoreTestWorld::Row(store, "Time Stop")->durationTagLabel->Text(), "15s");
    // The auto shelf has no duration.
    EXPECT_FALSE(StoreTestWorld::Row(store, "Auto Shelf")->durationTagRoot->ActiveSelf());
}

TEST(StorePopup, BoosterRowsAppearFromTheirUnlockLevels)
{
    struct Case
    {
        int lastCompleted;
        std::vector<std::string> rows;
    };
    const std::vector<std::string> packs = {"Piccolo pacco", "Pacco medio", "Grande pacco"};
    // A booster with unlock level N is listed once level N - 1 is completed, that is, when N is
    // the next level to play. So 7 brings the time extend (8), 15 the time stop (16) and 21 the
    // auto shelf (22). The packs have no unlock level and are there from 0.
    const Case cases[] = {
        {0, packs},
        {7, {"Time Extend", "Piccolo pacco", "Pacco medio", "Grande pacco"}},
        {15, {"Time Extend", "Time Stop", "Piccolo pacco", "Pacco medio", "Grande pacco"}},
        {21, kAllRows},
    };
    for (const auto& c : cases)
    {
        StoreTestWorld world;
        // Has to come after the world is built, because its constructor installs a config that
        // unlocks the boosters at level 1.
        BoostersConfig::SetActiveConfig(nullptr); // the default levels 8, 16, 22
        SetLastCompletedLevel(world, c.lastCompleted);
        StorePopupController& store = world.OpenStore();
        world.Settle();
        EXPECT_EQ(StoreTestWorld::Titles(store), c.rows) << "last completed " << c.lastCompleted;
        // The owned counter is hidden together with its parent object, so the parent's active flag
        // is checked: the time stop counter shows from the same level as its row.
        EXPECT_EQ(store.timeStopOwnedLabel->Object().Transform().Parent()->Object().ActiveSelf(), c.lastCompleted >= 15)
            << "last completed " << c.lastCompleted;
    }
}

TEST(StorePopup, TheFallbackCatalogIsTheTimeExtendRowUntilItUnlocks)
{
    // The two sides of the unlock at level 8: with 6 completed the next level is 7 and the list
    // stays empty, with 7 completed it is 8 and the row appears.
    for (const int lastCompleted : {6, 7})
    {
        StoreTestWorld world;
        BoostersConfig::SetActiveConfig(nullptr);
        SetLastCompletedLevel(world, lastCompleted);
        Engine::Core::Log::ScopedCapture log;
        // The catalog is taken away between instantiation and Show, so the first refresh already
        // runs without it. The log capture above has to exist by then to catch the message.
        StorePopupController& store = world.OpenStore([](StorePopupController& s) { s.storeCatalog = nullptr; });
        world.Settle();
        if (lastCompleted == 6)
        {
            EXPECT_TRUE(store.ItemViews().empty());
            EXPECT_GE(Count(log, "[STORE] Store catalog has no entries."), 1);
        }
        else
        {
            EXPECT_EQ(StoreTestWorld::Titles(store), std::vector<std::string>{"Time Extend"});
        }
    }
}

// The cloud economy's definitions, each answered a few frames after it was asked for: a refresh waits row by row.
class SlowEconomy : public DIVovoziDozo::Services::Economy::IEconomyService
{
  public:
    using Purchase = DIVovoziDozo::Services::Economy::EconomyVirtualPurchase;

    bool IsAvailable() const override { return true; }
    bool IsCloudBacked() const override { return true; }
    Engine::World::Task<> InitializeAsync(Engine::World::CancellationToken) override { co_return; }
    Engine::World::Task<bool> SyncConfigurationAsync(Engine::World::CancellationToken) override { co_return true; }
    // Answers any id with a definition that costs 10 coins and carries the id as its name too.
    // That is why the booster rows in the test below are titled with purchase ids.
    Engine::World::Task<std::shared_ptr<Purchase>> GetVirtualPurchaseAsync(const std::string& purchaseId,
                                                                           Engine::World::CancellationToken) override
    {
        // Counted before the wait, so a test can see that a request has begun while its answer is
        // still outstanding.
        ++asked;
        co_await Engine::World::Delay(100);
        auto purchase = std::make_shared<Purchase>();
        purchase->Id = purchaseId;
        purchase->Name = purchaseId;
        purchase->Costs.push_back({"BOOKMARK", 10, DIVovoziDozo::Services::Economy::EconomyItemType::Currency});
        co_return purchase;
    }
    int asked = 0;
};

TEST(StorePopup, OverlappingRefreshesLeaveEachRowOnce)
{
    StoreTestWorld world;
    auto economy = std::make_shared<SlowEconomy>();
    // Registered after the world is built, since the constructor resets the locator, and before
    // the store opens, so that its first refresh already asks this economy.
    DIVovoziDozo::ServicesLocator::Register<DIVovoziDozo::Services::Economy::IEconomyService>(economy);
    StorePopupController& store = world.OpenStore();
    // The show's refresh is waiting for its first definition when a second one starts and clears the list.
    for (int i = 0; i < 120 && economy->asked == 0; ++i)
        world.Step();
    // Exactly one request means the first refresh is suspended on its first booster row. With none
    // it would not have reached the list yet, and with more it would already have added a row, so
    // the overlap would be a different one.
    ASSERT_EQ(economy->asked, 1);
    auto second = store.RefreshAsync();
    // The definitions are answered one after the other, so this gets a larger frame limit than the
    // default 120.
    world.Await(second, 600);
    world.Settle();
    // Booster titles are the ids that SlowEconomy returns as names; the pack titles do not come
    // from it and stay as usual.
    const std::vector<std::string> expected = {"BUY_EXTENDER_TIME", "BUY_TIME_PAUSE", "BUY_AUTO_SHELF",
                                               "Piccolo pacco",     "Pacco medio",    "Grande pacco"};
    EXPECT_EQ(StoreTestWorld::Titles(store), expected);
    // The children are counted as well as the views, because a row left behind by the first
    // refresh could sit under the content root without being in ItemViews. Cleared rows may still
    // be children while their destruction is pending, so they are left out.
    int live = 0;
    for (int i = 0; i < store.contentRoot->Transform().ChildCount(); ++i)
        live += store.contentRoot->Transform().GetChild(i).Object().IsPendingDestroy() ? 0 : 1;
    EXPECT_EQ(live, static_cast<int>(expected.size()));
}

TEST(StorePopup, SignedOutOrOfflineTheListIsEmpty)
{
    {
        // The worlds live in separate blocks so that the first one is torn down, statics included,
        // before the second one resets and installs everything again.
        StoreTestWorld world(false);
        Engine::Core::Log::ScopedCapture log;
        StorePopupController& store = world.OpenStore();
        world.Settle(420);
        EXPECT_TRUE(store.ItemViews().empty());
        EXPECT_EQ(Count(log, "[STORE] Nimbo sign-in not completed; store content unavailable."), 1);
    }
    {
        StoreTestWorld world;
        // Switched on after the world is built, because its constructor needs the cloud for
        // initialization and sign-in.
        Engine::Cloud::CloudFaults::SetOffline(true);
        Engine::Core::Log::ScopedCapture log;
        StorePopupController& store = world.OpenStore();
        world.Settle(240);
        EXPECT_TRUE(store.ItemViews().empty());
        EXPECT_EQ(Count(log, "[STORE] PlayerStateCache offline; store content unavailable."), 1);
        // The switch is static and ResetStatics does not touch it, so it is put back by hand. The
        // checks above are EXPECTs, which do not return early, so this line is reached even when
        // one fails.
        Engine::Cloud::CloudFaults::SetOffline(false);
    }
}

// ---- coin purchases

TEST(StorePopup, ABoosterBoughtForCoinsAddsTheDefinitionsDeltasToTheCachedWallet)
{
    StoreTestWorld world;
    StorePopupController& store = world.OpenStore();
    world.Settle();
    // Drops whatever the opening published, so the record at index 0 is the one caused by the
    // press.
    world.events.clear();
    StoreTestWorld::Row(store, "Time Extend")->purchaseButton->Press();
    world.Settle();
    ASSERT_EQ(world.events.size(), 1u);
    const StorePurchaseUpdate& record = world.events[0];
    EXPECT_EQ(record.PurchaseId(), "BUY_EXTENDER_TIME");
    EXPECT_EQ(record.Coins(), 50);
    EXPECT_EQ(record.CoinsDelta(), -50);
    // ItemCounts holds the whole inventory after the purchase, ItemDeltas just what the purchase
    // changed: the time extend goes from 1 to 2, a delta of 1, and the other boosters stay at 1.
    EXPECT_EQ(*record.ItemCounts(),
              (StorePurchaseUpdate::ItemMap{{"AUTO_SHELF", 1}, {"TIME_EXTEND", 2}, {"TIME_PAUSE", 1}}));
    EXPECT_EQ(*record.ItemDeltas(), (StorePurchaseUpdate::ItemMap{{"TIME_EXTEND", 1}}));
    EXPECT_EQ(PlayerStateCache::GetCoins(), 50);
    EXPECT_EQ(PlayerStateCache::GetItemCount("TIME_EXTEND"), 2);
    // Asked from the server with a separate call, so the cache and the server are checked
    // independently: 100 - 50 = 50 coins on both. The server names the booster timeExtend, the
    // cache TIME_EXTEND.
    EXPECT_EQ(world.ServerCoins(), 50);
    EXPECT_EQ(world.ServerItem("timeExtend"), 2);
    EXPECT_EQ(store.coinsLabel->Text(), "50");
    EXPECT_EQ(store.timeExtendOwnedLabel->Text(), "2");
    // The rebuilt list knows the new balance: 50 still buys a time extend, not a time stop (60).
    EXPECT_TRUE(StoreTestWorld::Row(store, "Time Extend")->purchaseButton->Interactable());
    EXPECT_FALSE(StoreTestWorld::Row(store, "Time Stop")->purchaseButton->Interactable());
    EXPECT_FALSE(store.IsBusy());
    // The packs listed by the refresh that ended the purchase can be bought again.
    EXPECT_TRUE(StoreTestWorld::Row(store, "Piccolo pacco")->purchaseButton->Interactable());
    // The record above is a reference into this vector, so it must not be used after the clear.
    // The next purchase starts from 50 coins and the small pack adds 300, which gives 350.
    world.events.clear();
    StoreTestWorld::Row(store, "Piccolo pacco")->purchaseButton->Press();
    world.Settle();
    ASSERT_EQ(world.events.size(), 1u);
    EXPECT_EQ(world.events[0].Coins(), 350);
}

TEST(StorePopup, WithoutACachedWalletTheRecordAndTheCacheTakeTheServersWallet)
{
    StoreTestWorld world;
    StorePopupController& store = world.OpenStore();
    world.Settle();
    // Forgets the cached wallet after the store has opened, so the purchase has no earlier balance
    // to add deltas to. The figures below can then come from the server's side: 100 - 60 = 40
    // coins and 1 + 1 = 2 time stops.
    PlayerStateCache::ResetForTests();
    world.events.clear();
    world.Await(store.HandlePurchaseAsync("BUY_TIME_PAUSE"));
    ASSERT_GE(world.events.size(), 1u);
    const StorePurchaseUpdate& record = world.events[0];
    EXPECT_EQ(record.Coins(), 40);
    EXPECT_EQ(record.CoinsDelta(), -60);
    int32_t count = 0;
    // Fills count when the item is in the record. The ASSERT keeps the next line from checking the
    // initial 0 when it is not.
    ASSERT_TRUE(record.TryGetItemCount("TIME_PAUSE", count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(*record.ItemDeltas(), (StorePurchaseUpdate::ItemMap{{"TIME_PAUSE", 1}}));
    EXPECT_EQ(PlayerStateCache::GetCoins(), 40);
    EXPECT_EQ(PlayerStateCache::GetItemCount("TIME_PAUSE"), 2);
}

TEST(StorePopup, AShortBalanceBuysNothing)
{
    StoreTestWorld world;
    StorePopupController& store = world.OpenStore();
    world.Settle();
    world.Await(store.HandlePurchaseAsync("BUY_AUTO_SHELF")); // 100 - 80 = 20 left
    world.Settle();
    // The time extend costs 50 and 20 coins are left, so the rebuilt row is greyed out.
    EXPECT_FALSE(StoreTestWorld::Row(store, "Time Extend")->purchaseButton->Interactable());
    world.events.clear();
    // The auto shelf purchase has already called this function, so the check below compares with
    // this count and not with zero.
    const int calls = StoreTestWorld::Calls("PurchaseVirtual");
    // Pressed anyway (the action stays on a row it cannot afford): the server refuses.
    StoreTestWorld::Row(store, "Time Extend")->purchaseButton->OnClick().Invoke();
    world.Settle();
    EXPECT_EQ(StoreTestWorld::Calls("PurchaseVirtual"), calls + 1);
    EXPECT_TRUE(world.events.empty());
    EXPECT_EQ(PlayerStateCache::GetCoins(), 20);
    EXPECT_EQ(world.ServerCoins(), 20);
    EXPECT_FALSE(store.IsBusy());
}

TEST(StorePopup, ASecondPressDuringAPurchaseDoesNothingAndClosingWaits)
{
    StoreTestWorld world;
    StorePopupController& store = world.OpenStore();
    world.Settle();
    const int calls = StoreTestWorld::Calls("PurchaseVirtual");
    // The task runs up to its first wait as soon as it is called, so the store is busy before a
    // single frame has passed. Nothing may step the world between this line and the second
    // purchase, or the first could finish and the overlap would be lost.
    auto first = store.HandlePurchaseAsync("BUY_EXTENDER_TIME");
    EXPECT_TRUE(store.IsBusy());
    // Completes without reaching the server, because the store is busy. The call count below rises
    // by one, not two, and the balance is 100 - 50 = 50 with no 60 taken off for the time stop.
    world.Await(store.HandlePurchaseAsync("BUY_TIME_PAUSE"));
    store.RequestClose();
    // A close request during a purchase leaves the popup open. It is also not remembered: the
    // popup is closed further down by its own button.
    EXPECT_TRUE(store.Object().ActiveSelf());
    world.Await(first);
    EXPECT_EQ(StoreTestWorld::Calls("PurchaseVirtual"), calls + 1);
    EXPECT_EQ(world.ServerCoins(), 50);
    // The template's close button.
    store.Transform()
        .FindChild("Panel")
        ->FindChild("CloseButton")
        ->Object()
        .GetComponent<Engine::UI::Button>()
        ->Press();
    EXPECT_FALSE(store.Object().ActiveSelf());
}

TEST(StorePopup, AFailedPurchaseClearsTheBusyFlag)
{
    StoreTestWorld world;
    StorePopupController& store = world.OpenStore();
    world.Settle();
    // The fault is used up by one call, so the first purchase fails on the server's answer and the
    // retry at the end goes through.
    Engine::Cloud::CloudFaults::Inject(Engine::Cloud::CloudOperation::Function("PurchaseVirtual"),
                                       Engine::Cloud::Fault::FunctionFailed(500), 1);
    world.events.clear();
    world.Await(store.HandlePurchaseAsync("BUY_EXTENDER_TIME"));
    EXPECT_FALSE(store.IsBusy());
    EXPECT_TRUE(world.events.empty());
    EXPECT_EQ(PlayerStateCache::GetCoins(), 100);
    // The retry proves more than the flag alone: a store that still thought itself busy would
    // ignore it and publish no record.
    world.Await(store.HandlePurchaseAsync("BUY_EXTENDER_TIME"));
    EXPECT_EQ(world.events.size(), 1u);
}

TEST(StorePopup, AnUnknownDefinitionLeavesTheBalanceAsItWas)
{
    StoreTestWorld world;
    StorePopupController& store = world.OpenStore();
    world.Settle();
    world.events.clear();
    // Built directly from the cached wallet, without a purchase. With no definition there are no
    // costs or rewards to apply, so the record repeats the 100 coins with a delta of 0 and no item
    // changes.
    const StorePurchaseUpdate record =
        world.Await(store.BuildPurchaseUpdateAsync("NOT_A_PURCHASE", PlayerStateCache::Wallet()));
    EXPECT_EQ(record.Coins(), 100);
    EXPECT_EQ(record.CoinsDelta(), 0);
    EXPECT_TRUE(record.ItemDeltas()->empty());
}

TEST(StorePopup, ClosingResumesARunningCountdownAndLeavesAPausedOnePaused)
{
    for (const bool pausedBefore : {false, true})
    {
        StoreTestWorld world;
        auto& timerObject = Engine::World::SceneObject::Create("Timer");
        auto* timer = timerObject.AddComponent<Runtime::HUDTimer>();
        // The timer gets time to count down and exists before the store opens. After the Pause it
        // holds one pause of its own, which the Resume below takes away again in the running case.
        timer->AddTime(60.0f);
        timer->Pause();
        if (!pausedBefore)
            timer->Resume();
        ASSERT_EQ(timer->IsRunning(), !pausedBefore);
        StorePopupController& store = world.OpenStore();
        // No frame is stepped between opening and this check, nor between closing and the next
        // one: pausing and resuming happen within Show and RequestClose themselves.
        EXPECT_FALSE(timer->IsRunning());
        store.RequestClose();
        EXPECT_EQ(timer->IsRunning(), !pausedBefore);
        // Pauses add up, so one Resume is enough only if the store has taken back exactly the
        // pause it added. In the running case this call changes nothing.
        timer->Resume();
        EXPECT_TRUE(timer->IsRunning()) << "one pause of its own, none left by the store";
    }
}

TEST(StorePopup, TheBoardsInputIsOffWhileTheStoreIsShownAndOnlyWhatItTurnedOffComesBack)
{
    for (const bool inputOffBefore : {false, true})
    {
        StoreTestWorld world;
        auto& board = Engine::World::SceneObject::Create("Board");
        auto* interaction = board.AddComponent<Runtime::BoardInteractionController>();
        auto* input = board.AddComponent<Runtime::QLXGameplayInput>();
        // Just the gameplay input varies; the board interaction is on in both rounds. After
        // closing, the interaction is on again each time, while an input that was off beforehand
        // has to stay off.
        input->SetEnabled(!inputOffBefore);
        StorePopupController& store = world.OpenStore();
        EXPECT_FALSE(interaction->Enabled());
        EXPECT_FALSE(input->Enabled());
        store.RequestClose();
        EXPECT_TRUE(interaction->Enabled());
        EXPECT_EQ(input->Enabled(), !inputOffBefore);
    }
}

// ---- real money

TEST(StorePopup, ACoinPackBoughtThroughTheStoreIsCreditedByTheServerAndConfirmed)
{
    StoreTestWorld world;
    StorePopupController& store = world.OpenStore();
    world.Settle();
    world.events.clear();
    StoreTestWorld::Row(store, "Piccolo pacco")->purchaseButton->Press();
    world.Settle();
    ASSERT_EQ(world.events.size(), 1u);
    EXPECT_EQ(world.events[0].PurchaseId(), "001_bookmarks_pack_small");
    EXPECT_EQ(world.events[0].Coins(), 400);
    EXPECT_EQ(world.events[0].CoinsDelta(), 300);
    // A real-money record carries coins alone: 100 + 300 = 400 with a delta of 300. The item
    // counts stay empty although the player owns boosters.
    EXPECT_TRUE(world.events[0].ItemCounts()->empty());
    EXPECT_EQ(world.ServerCoins(), 400);
    EXPECT_EQ(PlayerStateCache::GetCoins(), 400);
    EXPECT_EQ(store.coinsLabel->Text(), "400");
    EXPECT_TRUE(PurchasingStandIn::PendingPurchases().empty());
    EXPECT_TRUE(StoreTestWorld::Iap()->PendingPurchases().empty());
}

TEST(StorePopup, AStorePurchaseThatDoesNotSucceedPaysNothingAndSaysWhy)
{
    struct Case
    {
        const char* name;
        PurchaseOutcome outcome;
        const char* reason;
    };
    // A deferred payment is modelled as a failure whose reason is ExistingPurchasePending. The
    // reason strings are the names that the store writes into its log line.
    const Case cases[] = {
        {"failed", PurchaseOutcome::Fail(PurchaseFailureReason::PaymentDeclined), "PaymentDeclined"},
        {"cancelled", PurchaseOutcome::UserCancel(), "UserCancelled"},
        {"deferred", PurchaseOutcome::Fail(PurchaseFailureReason::ExistingPurchasePending), "ExistingPurchasePending"},
    };
    for (const auto& c : cases)
    {
        StoreTestWorld world;
        PurchasingStandIn::SetPurchaseOutcome("002_bookmarks_pack_medium", c.outcome);
        StorePopupController& store = world.OpenStore();
        world.Settle();
        world.events.clear();
        Engine::Core::Log::ScopedCapture log;
        StoreTestWorld::Row(store, "Pacco medio")->purchaseButton->Press();
        world.Settle();
        EXPECT_TRUE(world.events.empty()) << c.name;
        EXPECT_EQ(world.ServerCoins(), 100) << c.name;
        // Without a successful purchase there is no receipt to redeem, so the server function is
        // not called at all.
        EXPECT_EQ(StoreTestWorld::Calls("PurchaseIap"), 0) << c.name;
        EXPECT_EQ(Count(log, std::string("[STORE] IAP purchase failed '002_bookmarks_pack_medium' reason='") +
                                 c.reason + "'."),
                  1)
            << c.name;
        EXPECT_FALSE(store.IsBusy()) << c.name;
    }
}

TEST(StorePopup, AReceiptTheServerRefusesIsNeitherCreditedNorConfirmed)
{
    StoreTestWorld world;
    PurchasingStandIn::SetReceiptKey("a-key-the-server-does-not-know");
    StorePopupController& store = world.OpenStore();
    world.Settle();
    world.events.clear();
    Engine::Core::Log::ScopedCapture log;
    world.Await(store.HandleIapPurchaseAsync("001_bookmarks_pack_small"));
    EXPECT_TRUE(world.events.empty());
    EXPECT_EQ(world.ServerCoins(), 100);
    // The payment was made but not credited, so it has to stay pending; confirming it here would
    // lose the chance of a later delivery.
    EXPECT_EQ(PurchasingStandIn::PendingPurchases().size(), 1u);
    EXPECT_EQ(Count(log, "[STORE] PurchaseIap cloud response missing for '001_bookmarks_pack_small'."), 1);
    EXPECT_FALSE(store.IsBusy());
}

TEST(StorePopup, APurchaseLeftUncreditedIsCreditedOnceAfterARestartAndConfirmed)
{
    StoreTestWorld world;
    StorePopupController& store = world.OpenStore();
    world.Settle();
    // The answer to "PurchaseIap" is lost: the store keeps the purchase pending.
    Engine::Cloud::CloudFaults::Inject(Engine::Cloud::CloudOperation::Function("PurchaseIap"),
                                       Engine::Cloud::Fault::FunctionFailed(500), 1);
    world.Await(store.HandleIapPurchaseAsync("003_bookmarks_pack_large"), 600);
    EXPECT_EQ(world.ServerCoins(), 100);
    // The rest of the test depends on this purchase: without it the restart would have nothing to
    // deliver again.
    ASSERT_EQ(PurchasingStandIn::PendingPurchases().size(), 1u);
    store.RequestClose();
    world.Step(2);

    // The app starts again: a new purchase service, the store redelivers the pending purchase.
    PurchasingStandIn::SimulateRestart();
    DIVovoziDozo::ServicesLocator::Unregister<DIVovoziDozo::Services::Iap::IIapService>();
    world.events.clear();
    StorePopupController& again = world.OpenStore();
    world.Settle(240);
    // The large pack is credited on delivery after the restart: 100 + 2000 = 2100. The server, the
    // cache and the single record have to agree on that figure.
    EXPECT_EQ(world.ServerCoins(), 2100);
    EXPECT_EQ(PlayerStateCache::GetCoins(), 2100);
    EXPECT_TRUE(PurchasingStandIn::PendingPurchases().empty());
    ASSERT_EQ(world.events.size(), 1u);
    EXPECT_EQ(world.events[0].Coins(), 2100);

    // Opening the store again credits nothing more.
    again.RequestClose();
    world.Step(2);
    world.OpenStore();
    world.Settle(240);
    EXPECT_EQ(world.ServerCoins(), 2100);
    // The events were not cleared after the restart, so a size of 1 shows that the third opening
    // published nothing further.
    EXPECT_EQ(world.events.size(), 1u);
}

TEST(StorePopup, AProductThatRemovesAdsSetsTheFlagInLocalProgressOnce)
{
    StoreTestWorld world;
    // Makes the small coin pack a product that removes ads for this test, so the usual purchase
    // path can be used.
    GameAdsProductIds::Configure({"001_bookmarks_pack_small"});
    StorePopupController& store = world.OpenStore();
    world.Settle();
    Engine::Core::Log::ScopedCapture log;
    world.Await(store.HandleIapPurchaseAsync("001_bookmarks_pack_small"));
    EXPECT_TRUE(Runtime::LevelProgressStore::LoadLocalOnly().adsRemoved);
    world.Settle();
    world.Await(store.HandleIapPurchaseAsync("001_bookmarks_pack_small"));
    // The same product was bought twice, but the second time the flag was already set, so the
    // unlock is logged once.
    EXPECT_EQ(Count(log, "[STORE] Remove Ads unlocked via IAP '001_bookmarks_pack_small'."), 1);
    // This list is static and not part of ResetStatics, so it has to be put back here, both for
    // the purchase below and for later tests.
    GameAdsProductIds::ResetForTests();
    // The shipped packs do not remove ads.
    world.Await(store.HandleIapPurchaseAsync("002_bookmarks_pack_medium"));
    // The shorter text matches the message for any product. The count stays at the 1 from the
    // first purchase, so the medium pack has added none.
    EXPECT_EQ(Count(log, "[STORE] Remove Ads unlocked"), 1);
}

TEST(StorePopup, LocalCostIsThePriceInMinorUnitsRoundedHalfAwayFromZero)
{
    struct Case
    {
        const char* price;
        const char* currency;
        bool ok;
        int cost;
    };
    // The price is multiplied by ten to the number of the currency's decimals: EUR has 2, so 1.995
    // gives 199.5 and rounds to 200; JPY has 0, so 120 stays 120; KWD has 3, so 0.5 gives 500. The
    // unknown XYZ is treated as having 2. A zero or negative price and an empty currency are
    // refused, and so is 0.001 EUR, because 0.1 rounds to 0.
    const Case cases[] = {
        {"4.99", "EUR", true, 499}, {"1.995", "EUR", true, 200}, {"120", "JPY", true, 120},
        {"0.5", "KWD", true, 500},  {"0", "EUR", false, 0},      {"-1", "EUR", false, 0},
        {"4.99", "", false, 0},     {"4.99", "XYZ", true, 499},  {"0.001", "EUR", false, 0},
    };
    for (const auto& c : cases)
    {
        const IapProductInfo info("p", "", Decimal::Parse(c.price), c.currency, "", "", true);
        // Starts at -1, so the refused cases also show that the function writes 0 and does not
        // leave the argument as it was.
        int32_t cost = -1;
        std::string currency;
        EXPECT_EQ(StorePopupController::TryResolveLocalCost(info, cost, currency), c.ok) << c.price << c.currency;
        EXPECT_EQ(cost, c.cost) << c.price << c.currency;
        // The currency is handed back in the refused cases too, so a caller has to go by the
        // return value.
        EXPECT_EQ(currency, c.currency);
    }
    // An empty currency falls back to 2 decimals here, although TryResolveLocalCost refuses it.
    // Codes are matched whatever their case.
    EXPECT_EQ(StorePopupController::ResolveCurrencyMinorUnits(""), 2);
    EXPECT_EQ(StorePopupController::ResolveCurrencyMinorUnits("jpy"), 0);
}

TEST(StorePopup, ARealMoneyRecordCarriesTheServersBalanceAndNoItems)
{
    // The first value is the coins, the others are the booster counts. The delta is the difference
    // of the two balances: 420 - 120 = 300.
    const CloudWallet before{120, 1, 1, 1};
    const CloudWallet after{420, 1, 1, 1};
    const auto record = StorePopupController::BuildIapPurchaseUpdate("001_bookmarks_pack_small", before, after);
    EXPECT_EQ(record.Coins(), 420);
    EXPECT_EQ(record.CoinsDelta(), 300);
    EXPECT_TRUE(record.ItemCounts()->empty());
    // With no wallet from before, no difference can be formed and the delta is 0. With no wallet
    // from after, the balance is reported as -1, which cannot be mistaken for an empty wallet.
    EXPECT_EQ(StorePopupController::BuildIapPurchaseUpdate("x", std::nullopt, after).CoinsDelta(), 0);
    EXPECT_EQ(StorePopupController::BuildIapPurchaseUpdate("x", before, std::nullopt).Coins(), -1);
}

} // namespace
} // namespace QLX::Playground::UI::Store::Testing
