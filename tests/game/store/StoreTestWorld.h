/*
 * Sets up everything the store needs to run without a device and takes it down again, so each test
 * starts from the same state. The constructor resets static state, registers services, starts the
 * host, installs the server and then initializes the cloud, and later steps rely on earlier ones.
 * Time moves through Step, which Await, Settle and AdvanceDays use, so asynchronous work advances
 * while one of them runs. OpenStore makes and shows a popup, and the records it publishes are
 * collected in events. The remaining helpers look at the result from outside: server calls, call
 * counts, rows and log lines.
 */
#pragma once

#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/services/ServicesModule.h"
#include "framework/services/iap/IIapService.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "game/play/BoosterEconomyConfigProvider.h"
#include "game/play/BoostersConfig.h"
#include "game/serverhost/ServerHost.h"
#include "game/shared/EconomyProgressSync.h"
#include "game/shared/PopupInputIsolationScope.h"
#include "game/shared/StorePurchaseEvents.h"
#include "game/state/PlayerStateCache.h"
#include "game/store/DailyPopupController.h"
#include "game/store/StoreItemView.h"
#include "game/store/StoreModule.h"
#include "game/store/StoreOpenButton.h"
#include "game/store/StorePopupController.h"
#include "game/store/StorePopupProvider.h"
#include "platform/app/TestHost.h"
#include "platform/assets/Asset.h"
#include "platform/cloud/Auth.h"
#include "platform/cloud/Cloud.h"
#include "platform/cloud/CloudFaults.h"
#include "platform/cloud/Functions.h"
#include "platform/core/Log.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Templates.h"
#include "platform/iap/PurchasingStandIn.h"
#include "platform/io/JsonValue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace QLX::Playground::UI::Store::Testing
{

// The store as a player meets it, headless: the real game server in the embedded cloud with a player signed in
// (100 coins, one of each booster), the purchasing stand-in signing receipts with the server's key, the cloud
// economy, boosters unlocked from level 1, and a canvas with a raycaster to put popups under.
class StoreTestWorld
{
  public:
    static constexpr const char* kReceiptKey = "store-test-key";

    void Step(int frames = 1) { host.Step(frames); }

    // Steps until the task is done, so a finished task costs no frame, and the limit turns a hang
    // into a test failure. The return type is exactly that of Result: if that is a reference, copy
    // it before a temporary task goes away.
    template <class T> decltype(auto) Await(const Engine::World::Task<T>& task, int maxFrames = 120)
    {
        for (int i = 0; i < maxFrames && !task.IsCompleted(); ++i)
            Step();
        EXPECT_TRUE(task.IsCompleted()) << "the task did not complete";
        if constexpr (std::is_void_v<T>)
            task.Result();
        else
            return task.Result();
    }

    // With signIn false the cloud is initialized but no player is signed in, which is how the
    // signed-out store is tested.
    explicit StoreTestWorld(bool signIn = true)
    {
        // Comes first: it empties the locator and the listeners, so run any later it would wipe
        // the registrations below.
        ResetStatics();
        DIVovoziDozo::Services::ServicesModule::RegisterTypes();
        StoreModule::Register();
        Engine::UI::UiSystem::Install();
        Engine::World::Scenes::Register("StoreTest", [](Engine::World::Scene&) {});
        host.Start("StoreTest");
        host.Step();
        ServerHostOptions options;
        options.receiptKey = kReceiptKey;
        ServerHost::Install(options);
        // The host is already running at this point, which the Await calls below need in order to
        // step frames.
        Engine::Iap::PurchasingStandIn::SetReceiptKey(kReceiptKey);
        Await(Engine::Cloud::Cloud::InitializeAsync({}));
        if (signIn)
            Await(Engine::Cloud::Auth::SignInAnonymouslyAsync());
        // Held in a member so that the asset stays referenced while the config is active;
        // SetActiveConfig is given a plain pointer. Level 1 unlocks the boosters for a new player.
        boosters = Engine::Assets::Asset::Create<BoostersConfig>();
        boosters->timeExtendUnlockLevel = 1;
        boosters->timeStopUnlockLevel = 1;
        boosters->autoShelfUnlockLevel = 1;
        BoostersConfig::SetActiveConfig(boosters.Get());
        canvas = &Engine::World::SceneObject::Create("PopupCanvas");
        canvas->AddComponent<Engine::UI::Canvas>();
        canvas->AddComponent<Engine::UI::UiRaycaster>();
        Engine::UI::UiRect::Ensure(*canvas).StretchToFill();
        // The listener captures this, so it must not outlive the world. ResetStatics clears it in
        // the destructor, before events is destroyed.
        StorePurchaseEvents::Purchased().Add([this](StorePurchaseUpdate update) { events.push_back(update); });
    }

    ~StoreTestWorld()
    {
        // The members are still alive while this body runs, so the server and the statics are let
        // go before the host.
        ServerHost::Uninstall();
        ResetStatics();
    }

    // A copy would have its own events, while the listener would go on writing into the first
    // world's.
    StoreTestWorld(const StoreTestWorld&) = delete;
    StoreTestWorld& operator=(const StoreTestWorld&) = delete;

    // Runs at both ends of a world's life: at the start against leftovers of earlier tests, at the
    // end so that nothing static points into this world. A new static that the store reads or
    // fills belongs here too, or the test that changes it has to restore it.
    static void ResetStatics()
    {
        DIVovoziDozo::EventBus::ResetForTests();
        DIVovoziDozo::ServicesLocator::ResetForTests();
        DIVovoziDozo::Services::ServicesModule::ResetStatics();
        EconomyProgressSync::ResetForTests();
        BoosterEconomyConfigProvider::ResetForTests();
        BoostersConfig::ResetForTests();
        PlayerStateCache::ResetForTests();
        StorePurchaseEvents::Purchased().Clear();
        StoreOpenButton::ResetForTests();
        QLX::Playground::UI::PopupInputIsolationScope::ResetForTests();
    }

    // A store made from the shipped template under the canvas, shown without a popup manager.
    StorePopupController& OpenStore(const std::function<void(StorePopupController&)>& configure = {})
    {
        Engine::World::Template* prefab = Engine::World::Templates::Get(StoreModule::StorePopupTemplate);
        Engine::World::SceneObject& object = Engine::World::Instantiate(*prefab, &canvas->Transform(), false);
        auto* store = object.GetComponent<StorePopupController>();
        // Runs before Show, so changes such as a removed catalog or other fields already apply to
        // the first refresh.
        if (configure)
            configure(*store);
        // Show returns while the refresh is still under way, so the rows are there only after
        // frames have run; callers use Settle before they look for them.
        store->Show({});
        return *store;
    }

    // Lets answers, refreshes and purchases run their course.
    void Settle(int frames = 120) { Step(frames); }

    // Real time passes on the device (wall and elapsed time together).
    void AdvanceDays(int days)
    {
        // 86400 seconds make a day, so 2 days advance the clock by 172800. The one frame after it
        // lets running code notice the change.
        host.Clock().AdvanceSeconds(days * 86400.0);
        Step();
    }

    // The payload travels as JSON text inside an argument object, not as nested JSON. The answer
    // comes from the server itself, past the player state cache.
    Engine::IO::JsonValue CallServer(const std::string& name, const std::string& payload = "{}")
    {
        Engine::IO::JsonValue args = Engine::IO::JsonValue::MakeObject();
        args.Set("payload", payload);
        return Await(Engine::Cloud::Functions::CallFunctionAsync(name, args));
    }

    // Each reading is a server call that steps frames, so other tasks in flight move on as well.
    // Do not read it where a purchase has to stay unfinished.
    int ServerCoins() { return CallServer("GetPlayerState").Get("wallet").Get("coins").AsInt32(); }
    int ServerItem(const char* field) { return CallServer("GetPlayerState").Get("wallet").Get(field).AsInt32(); }

    // The count runs on over the calls made so far, so a test interested in a single step takes it
    // before and after.
    static int Calls(const std::string& function)
    {
        return Engine::Cloud::CloudFaults::CallCount(Engine::Cloud::CloudOperation::Function(function));
    }

    // Keeps the order of the list and leaves out views that are gone or have no title label.
    static std::vector<std::string> Titles(const StorePopupController& store)
    {
        std::vector<std::string> titles;
        for (const auto& view : store.ItemViews())
            if (view && view->titleLabel)
                titles.push_back(view->titleLabel->Text());
        return titles;
    }

    // Returns the first row with exactly this title, or nullptr. The pointer does not own the row,
    // and a refresh rebuilds the list, so look the row up again after a purchase.
    static StoreItemView* Row(const StorePopupController& store, const std::string& title)
    {
        for (const auto& view : store.ItemViews())
            if (view && view->titleLabel && view->titleLabel->Text() == title)
                return view.Get();
        return nullptr;
    }

    static std::shared_ptr<DIVovoziDozo::Services::Iap::IIapService> Iap()
    {
        std::shared_ptr<DIVovoziDozo::Services::Iap::IIapService> iap;
        DIVovoziDozo::ServicesLocator::TryGet(iap);
        return iap;
    }

    // Declared first and therefore destroyed last, after the config reference and the collected
    // records.
    Engine::App::TestHost host;
    Engine::Assets::AssetRef<BoostersConfig> boosters;
    Engine::World::SceneObject* canvas = nullptr;
    std::vector<StorePurchaseUpdate> events;
};

// Counts the entries that contain the text, not its occurrences, so a part of a message is enough
// to match and an entry counts once.
inline int Count(const Engine::Core::Log::ScopedCapture& log, const std::string& text)
{
    int n = 0;
    for (const auto& entry : log.Entries())
        if (entry.text.find(text) != std::string::npos)
            ++n;
    return n;
}

} // namespace QLX::Playground::UI::Store::Testing
