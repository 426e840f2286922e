/*
 * Checks how a store button brings the store popup on screen and how a shared lock keeps a second
 * store from opening meanwhile. A press depends on sign-in, on the cache being online and on a
 * provider that holds the store's template; if one is lacking, it logs a warning and leaves the
 * lock free. The store then opens through the popup manager, or under the button's canvas when
 * there is no manager. Closing it frees the lock and brings back a popup it had replaced. The lock
 * and the provider are reached through static functions, so a case must not leave them set for the
 * next.
 */
#include "StoreTestWorld.h"

#include "framework/ui/UIPopup.h"
#include "framework/ui/UIPopupResult.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Templates.h"

#include <any>

namespace QLX::Playground::UI::Store::Testing
{
namespace
{

using DIVovoziDozo::UI::UIPopup;
using Engine::World::SceneObject;

// A popup that only counts its showings.
class NotePopup : public UIPopup
{
  public:
    // Shared by all instances, so the count holds whether the popup that comes back is the same
    // object or a new one. SetUp has to zero it for each test.
    static inline int shows = 0;

  protected:
    void OnShow(const std::any&) override { ++shows; }
};

class StoreOpenButtonTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        NotePopup::shows = 0;
        Engine::World::Templates::Register("Test/NotePopup",
                                           [](SceneObject& root)
                                           {
                                               root.AddComponent<NotePopup>();
                                               // Gives the popup a store button of its own, so that
                                               // the store can be opened from inside it.
                                               AddButton(root, "StoreButton");
                                           });
    }

    static StoreOpenButton& AddButton(SceneObject& parent, const std::string& name)
    {
        SceneObject& object = SceneObject::Create(name, parent);
        Engine::UI::UiRect::Ensure(object);
        // Added before StoreOpenButton, whose button field the tests press. Nothing here sets that
        // field, so the component has to find the Button on its own object.
        object.AddComponent<Engine::UI::Button>();
        return *object.AddComponent<StoreOpenButton>();
    }

    StorePopupProvider& AddProvider(bool requireOnline = true)
    {
        SceneObject& object = SceneObject::Create("Provider");
        auto* provider = object.AddComponent<StorePopupProvider>();
        provider->storePopupPrefab = Engine::World::TemplateRef(StoreModule::StorePopupTemplate);
        provider->requireOnline = requireOnline;
        return *provider;
    }

    // The framework's UI root with its popup manager, as the boot scene makes it.
    DIVovoziDozo::UI::UIPopupManager& AddPopupManager()
    {
        SceneObject& ui = SceneObject::Create("UICoreRoot");
        // Inactive while it is put together, so that the components do not start before the root
        // knows its popup manager.
        ui.SetActive(false);
        auto* root = ui.AddComponent<DIVovoziDozo::UI::UICoreRoot>();
        auto* popups = ui.AddComponent<DIVovoziDozo::UI::UIPopupManager>();
        root->_popupManager = popups;
        ui.SetActive(true);
        world.Step();
        return *popups;
    }

    static std::vector<StorePopupController*> Stores()
    {
        std::vector<StorePopupController*> live;
        // A closed store can still be found until its destruction is carried out, so those waiting
        // for it are left out of the count.
        for (auto* store : Engine::World::FindAll<StorePopupController>())
            if (!store->Object().IsPendingDestroy())
                live.push_back(store);
        return live;
    }

    void Load()
    {
        // The cache holds the player's wallet and is online, as after the boot's refresh.
        world.Await(PlayerStateCache::RefreshAsync({}, true));
    }

    StoreTestWorld world;
};

TEST_F(StoreOpenButtonTest, OneStoreAtATimeThroughTheButtons)
{
    Load();
    AddProvider();
    StoreOpenButton& first = AddButton(*world.canvas, "First");
    StoreOpenButton& second = AddButton(*world.canvas, "Second");
    first.button->Press();
    EXPECT_TRUE(StoreOpenButton::IsStoreOpen());
    EXPECT_FALSE(first.button->Interactable());
    // The second button is not the one holding the lock, yet its press must open nothing: the lock
    // counts for all store buttons.
    second.button->Press();
    EXPECT_EQ(Stores().size(), 1u);
    EXPECT_TRUE(first.HoldsOpenLock());
    EXPECT_FALSE(second.HoldsOpenLock());
    world.Settle(60);
    Stores()[0]->RequestClose();
    world.Step(2);
    EXPECT_FALSE(StoreOpenButton::IsStoreOpen());
    EXPECT_TRUE(first.button->Interactable());
    // The lock is free again, so it can pass to another button than the one that held it first.
    second.button->Press();
    EXPECT_TRUE(second.HoldsOpenLock());
    EXPECT_EQ(Stores().size(), 1u);
}

TEST_F(StoreOpenButtonTest, RefusalsLeaveTheLockFree)
{
    struct Case
    {
        const char* name;
        bool signOut;
        bool offline;
        bool provider;
        bool prefab;
        const char* warning;
    };
    // Each row takes away one condition and leaves the others met, so the warning can be traced to
    // it. A missing provider and a provider without a template give the same warning.
    const Case cases[] = {
        {"signed out", true, false, true, true, "[StoreOpenButton] Nimbo sign-in missing; store blocked."},
        {"offline", false, true, true, true, "[StoreOpenButton] Nimbo offline; store blocked."},
        {"no provider", false, false, false, true,
         "[StoreOpenButton] StorePopupProvider missing or prefab not assigned."},
        {"no template", false, false, true, false,
         "[StoreOpenButton] StorePopupProvider missing or prefab not assigned."},
    };
    for (const auto& c : cases)
    {
        // The rows share one world, so static state left by the row before is cleared first.
        StoreTestWorld::ResetStatics();
        // The offline row breaks no connection. It skips the refresh, so the cache has not gone
        // online when the button is pressed.
        if (!c.offline)
            Load();
        // Comes after the load, which needs a signed-in player.
        if (c.signOut)
            Engine::Cloud::Auth::SignOut();
        if (c.provider)
        {
            StorePopupProvider& provider = AddProvider();
            if (!c.prefab)
                provider.storePopupPrefab = {};
        }
        StoreOpenButton& button = AddButton(*world.canvas, c.name);
        // Starts after the setup, so the warning counted is the one from the press.
        Engine::Core::Log::ScopedCapture log;
        button.button->Press();
        EXPECT_EQ(Count(log, c.warning), 1) << c.name;
        EXPECT_FALSE(StoreOpenButton::IsStoreOpen()) << c.name;
        EXPECT_TRUE(button.button->Interactable()) << c.name;
        EXPECT_TRUE(Stores().empty()) << c.name;
        // Destroyed at once, because a provider that is still there would make the next row's
        // provider remove itself.
        if (auto* provider = StorePopupProvider::Instance())
            Engine::World::DestroyNow(provider->Object());
        // The next row needs a signed-in player, or it would be stopped by the sign-in warning
        // instead of its own.
        if (c.signOut)
            world.Await(Engine::Cloud::Auth::SignInAnonymouslyAsync());
    }
}

TEST_F(StoreOpenButtonTest, WithoutTheOnlineRuleTheStoreOpensSignedOutAndListsNothing)
{
    AddProvider(false);
    Engine::Cloud::Auth::SignOut();
    StoreOpenButton& button = AddButton(*world.canvas, "Open");
    button.button->Press();
    ASSERT_EQ(Stores().size(), 1u);
    // A long wait, so that items arriving late would still be noticed.
    world.Settle(420);
    EXPECT_TRUE(Stores()[0]->ItemViews().empty());
}

TEST_F(StoreOpenButtonTest, PressedInsideAPopupTheStoreReplacesItAndThePopupComesBack)
{
    Load();
    AddProvider();
    DIVovoziDozo::UI::UIPopupManager& manager = AddPopupManager();
    manager.ShowPopup(Engine::World::Templates::Get("Test/NotePopup"));
    world.Step();
    ASSERT_NE(manager.CurrentPopup(), nullptr);
    // Used up to the press alone. Later checks ask the manager again, since the popup that returns
    // need not be this object.
    UIPopup* calling = manager.CurrentPopup();
    ASSERT_EQ(NotePopup::shows, 1);
    // Inactive objects are searched too, so the button is found even if its part of the popup is
    // switched off.
    auto* button = calling->Object().GetInChildren<StoreOpenButton>(Engine::World::Inactive::Include);
    button->button->Press();
    world.Step();
    auto* store = dynamic_cast<StorePopupController*>(manager.CurrentPopup());
    ASSERT_NE(store, nullptr);
    world.Settle(60);
    store->RequestClose();
    world.Step(3);
    EXPECT_FALSE(StoreOpenButton::IsStoreOpen());
    // One showing before the store and one when it closed.
    EXPECT_EQ(NotePopup::shows, 2);
    ASSERT_NE(manager.CurrentPopup(), nullptr);
    EXPECT_NE(dynamic_cast<NotePopup*>(manager.CurrentPopup()), nullptr);
}

TEST_F(StoreOpenButtonTest, WithoutAPopupManagerTheStoreOpensUnderTheButtonsCanvas)
{
    Load();
    AddProvider();
    StoreOpenButton& button = AddButton(*world.canvas, "Open");
    button.button->Press();
    ASSERT_EQ(Stores().size(), 1u);
    EXPECT_EQ(Stores()[0]->Object().Transform().Parent(), &world.canvas->Transform());
    // No popup manager is there to follow the close, so the store carries a hook of its own for
    // giving back the lock.
    EXPECT_NE(Stores()[0]->GetComponent<StoreOpenButton::StoreOpenReleaseHook>(), nullptr);
    world.Settle(60);
    Stores()[0]->RequestClose();
    world.Step();
    EXPECT_FALSE(StoreOpenButton::IsStoreOpen());
}

TEST_F(StoreOpenButtonTest, ASecondProviderRemovesItselfAndTheFirstStays)
{
    StorePopupProvider& first = AddProvider();
    AddProvider();
    // The extra provider is gone after a frame, so the count is taken after this step.
    world.Step();
    EXPECT_EQ(StorePopupProvider::Instance(), &first);
    EXPECT_EQ(Engine::World::FindAll<StorePopupProvider>().size(), 1u);
}

} // namespace
} // namespace QLX::Playground::UI::Store::Testing
