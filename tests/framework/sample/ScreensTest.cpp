// The sample's screens through the framework's boot, scene flow and UI core: navigation by the bottom bar and
// the screens' buttons, the HUD's hand-over to the driver, the popup, the options screen and the event viewer.
#include "tests/framework/sample/SampleTestSupport.h"

#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/sample/CoreSandboxEventViewer.h"
#include "framework/sample/CoreSandboxScreens.h"
#include "framework/sample/SandboxLocalizedText.h"
#include "framework/ui/BottomNavigationController.h"
#include "framework/ui/BottomNavigationItemBinding.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "framework/ui/UIScreenNavigator.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"

namespace DIVovoziDozo::Samples::Testing
{
namespace
{

using SceneFlow::AppState;

class ScreensTest : public SampleWorld
{
  protected:
    // Moves the resource root from the empty test folder to the authored assets, then starts the
    // real boot scene. The three seconds let the boot, the first flow state and its screen come
    // up. Current() dereferences root, so it may be used only after this call.
    void StartSample()
    {
        Engine::Assets::Resources::SetRoot(std::string(QLX_ASSETS_DIR) + "/Resources");
        host.Start(SampleModule::BootScene);
        host.Advance(3.0);
        root = UI::UICoreRoot::Active();
        ASSERT_NE(root, nullptr);
        ASSERT_NE(root->Navigator(), nullptr);
    }

    std::string Current() const { return root->Navigator()->CurrentScreenId(); }

    // Sends a tap through the host to the named object, unlike the direct Invoke used in the
    // driver tests. The default 0.6 seconds gives a change of screen time to finish before the
    // caller looks at the result.
    void Tap(const std::string& name, double seconds = 0.6)
    {
        ASSERT_TRUE(host.TapPath(name)) << name;
        host.Advance(seconds);
    }

    // Gives null both when no object has the name and when the object lacks a component of type T.
    // Despite its name it fetches any component type.
    template <class T> T* Label(const std::string& name) const
    {
        Engine::World::SceneObject* object = Engine::World::FindObject(name);
        return object != nullptr ? object->GetComponent<T>() : nullptr;
    }

    UI::UICoreRoot* root = nullptr;
};

TEST_F(ScreensTest, TheBarAndTheScreensButtonsWalkEveryScreen)
{
    StartSample();
    EXPECT_EQ(Current(), "mainmenu") << "the flow's first state";
    Tap("MainMenuStart");
    EXPECT_EQ(Current(), "hud");
    EXPECT_EQ(root->Navigator()->HistoryCount(), 1u) << "the start button pushes the menu on the history";
    // The menu is on the history at this point, yet the HUD's back button leads to home, so it
    // does not simply step back.
    Tap("HudBack");
    EXPECT_EQ(Current(), "home");

    struct Step
    {
        const char* tap;
        const char* screen;
    };
    // The order is part of the test: each tap needs a button on the screen the previous step
    // reached. PreLevelBack also goes to home and not to the map it was opened from.
    const Step steps[] = {
        {"NavMap", "map"},   {"MapPlay", "prelevel"},           {"PreLevelBack", "home"},
        {"NavShop", "shop"}, {"ShopPlay", "prelevel"},          {"PreLevelPlay", "hud"},
        {"HudBack", "home"}, {"NavCollections", "collections"}, {"NavInbox", "inbox"},
        {"NavHome", "home"}, {"OptionsButton", "options"},      {"OptionsClose", "home"},
    };
    for (const Step& step : steps)
    {
        Tap(step.tap);
        EXPECT_EQ(Current(), step.screen) << "after " << step.tap;
    }

    // The bar marks the item of the state reached; the home item also stands for the main menu.
    auto* nav = Engine::World::FindFirst<UI::BottomNavigationController>();
    ASSERT_NE(nav, nullptr);
    ASSERT_EQ(nav->Items().size(), 5u);
    // The last step above ended on home, so the home item alone may be selected.
    for (const auto& item : nav->Items())
        EXPECT_EQ(item->IsSelected(), item->Id() == "home") << item->Id();
    EXPECT_TRUE(nav->Items()[0]->MatchesState(AppState::MainMenu));
}

TEST_F(ScreensTest, TheBarsLabelsTakeTheirKeysAndAHomeItemRequestsOnce)
{
    StartSample();
    struct Case
    {
        const char* item;
        const char* key;
    };
    // The collections item is the exception to the plain nav_ plus name pattern: it uses a short
    // form of its label.
    for (const Case& c : {Case{"NavHome", "nav_home"}, Case{"NavMap", "nav_map"}, Case{"NavShop", "nav_shop"},
                          Case{"NavCollections", "nav_collections_short"}, Case{"NavInbox", "nav_inbox"}})
    {
        auto* object = Engine::World::FindObject(c.item);
        ASSERT_NE(object, nullptr) << c.item;
        auto* localized = object->GetInChildren<SandboxLocalizedText>();
        ASSERT_NE(localized, nullptr) << c.item;
        EXPECT_EQ(localized->EntryKey(), c.key);
    }
    // Ids are matched without regard to case, and an id that has no bar item gives an empty key.
    EXPECT_EQ(CoreSandboxBottomNavigationInitializer::LabelKeyFor("MaP"), "nav_map");
    EXPECT_EQ(CoreSandboxBottomNavigationInitializer::LabelKeyFor("options"), "");

    int homeRequests = 0;
    // The handler holds a reference to the local counter, so it must be unsubscribed before the
    // test returns.
    auto token = EventBus::Subscribe<SceneFlow::SceneTransitionRequestEvent>(
        [&](const SceneFlow::SceneTransitionRequestEvent& e)
        {
            if (e.TargetState() == AppState::Home)
                ++homeRequests;
        });
    // The flow is still on the main menu, which the home item also stands for. The tap must send a
    // request all the same, and just one.
    Tap("NavHome");
    EXPECT_EQ(homeRequests, 1) << "the bar item alone";
    EventBus::Unsubscribe<SceneFlow::SceneTransitionRequestEvent>(token);
}

TEST_F(ScreensTest, TheHudLendsItsControlsOnlyWhileShown)
{
    StartSample();
    CoreSandboxDriver* driver = CoreSandboxDriver::Active();
    ASSERT_NE(driver, nullptr);
    EXPECT_FALSE(driver->AddButton) << "nothing lent before the HUD shows";
    Tap("MainMenuStart");
    ASSERT_TRUE(driver->AddButton);
    EXPECT_EQ(driver->AddButton->Object().Name(), "HudAddCoin");
    // A tenth of a second is enough here, since adding a coin changes no screen.
    Tap("HudAddCoin", 0.1);
    Tap("HudAddCoin", 0.1);
    EXPECT_EQ(Label<Engine::UI::TextLabel>("HudCoins")->Text(), "Coins: 2");
    Tap("HudBack");
    EXPECT_FALSE(driver->AddButton) << "taken back on hide";
    EXPECT_FALSE(driver->MusicStatusText);
    // Back to the HUD by another route, through the map and the pre-level screen, so that it is
    // shown a second time.
    Tap("NavMap");
    Tap("MapPlay");
    Tap("PreLevelPlay");
    EXPECT_EQ(Current(), "hud");
    // The label is looked up again instead of being kept from before the HUD was hidden.
    EXPECT_EQ(Label<Engine::UI::TextLabel>("HudCoins")->Text(), "Coins: 2") << "the counter lives in the driver";
}

TEST_F(ScreensTest, ThePopupShowsTheMenusMessageAndClosesWithEitherButton)
{
    StartSample();
    UI::UIPopupManager* popups = root->PopupManager();
    ASSERT_NE(popups, nullptr);
    Tap("MainMenuPopup");
    ASSERT_TRUE(popups->HasOpenPopup());
    EXPECT_EQ(Label<Engine::UI::TextLabel>("PopupMessage")->Text(), "Simple popup from main menu");
    Tap("PopupConfirm");
    EXPECT_FALSE(popups->HasOpenPopup());
    // Opened a second time, because the first button has already closed it and each button needs
    // an open popup to act on.
    Tap("MainMenuPopup");
    ASSERT_TRUE(popups->HasOpenPopup());
    Tap("PopupCancel");
    EXPECT_FALSE(popups->HasOpenPopup());
    // The popup lies over the menu and is no navigation step, so the current screen is unchanged.
    EXPECT_EQ(Current(), "mainmenu");
}

TEST_F(ScreensTest, TheOptionsScreenSwitchesTheLanguageAndEveryLabelFollows)
{
    StartSample();
    Tap("OptionsButton");
    auto* current = Label<Engine::UI::TextLabel>("OptionsCurrentLocale");
    ASSERT_NE(current, nullptr);
    // A copy, so that it still holds the old text when the label changes with the language.
    const std::string english = current->Text();
    for (const char* code : {"en", "it", "fr", "es"})
        EXPECT_NE(Engine::World::FindObject(std::string("LocaleButton_") + code), nullptr) << code;
    Tap("LocaleButton_it");
    EXPECT_EQ(Engine::L10n::Localization::SelectedLocale()->Code(), "it");
    EXPECT_NE(current->Text(), english);
    // Looked up again by name, since the buttons seen before the change may have been replaced.
    EXPECT_NE(Engine::World::FindObject("LocaleButton_es"), nullptr) << "rebuilt after the change";
    Tap("OptionsClose");
    // Waits only 0.1 seconds instead of the default 0.6, so the map is asked for soon after the
    // start button.
    Tap("MainMenuStart", 0.1);
    Tap("NavMap");
    EXPECT_EQ(Label<Engine::UI::TextLabel>("MapZone")->Text(), "Zona: Sala Lettura");
    auto* navMap = Engine::World::FindObject("NavMap")->GetInChildren<Engine::UI::TextLabel>();
    EXPECT_EQ(navMap->Text(), "MAPPA");
}

TEST_F(ScreensTest, ThePreLevelScreenPromotesItsLabelsToRichText)
{
    StartSample();
    Tap("NavMap");
    Tap("MapPlay");
    // One object carries both kinds of label. The rich one shows the text and the plain one stays
    // in place but disabled, which is checked below.
    auto* title = Label<Engine::UI::RichTextLabel>("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Text(), "Level Objectives");
    EXPECT_FALSE(Label<Engine::UI::TextLabel>("Title")->Enabled()) << "the plain label steps aside";
    EXPECT_EQ(Label<Engine::UI::RichTextLabel>("Objectives")->Text(), "• Score: 30,000\n• Combo: x3\n• Time: 2:00");
}

// Uses neither the fixture nor the framework's boot: the viewer needs only a host, a scene and the
// log.
TEST(CoreSandboxEventViewerTest, KeepsTheNewestLinesWithTheirKindPrefix)
{
    Engine::App::TestHost host;
    Engine::World::Scenes::Register("ViewerScene", [](Engine::World::Scene&) {});
    host.Start("ViewerScene");
    host.Step();
    struct Case
    {
        int maxLines;
        int messages;
        std::string expected;
    };
    // With a limit of 8 and 9 messages, m1 is dropped. Limits of 0 and -4 both act as 1, so only
    // the last message remains: m3 after three messages, m2 after two. The kinds repeat in the
    // order info, warning, error, so m3 is an error and m2 a warning.
    const Case cases[] = {
        {8, 9, "[Warn] m2\n[Error] m3\n[Info] m4\n[Warn] m5\n[Error] m6\n[Info] m7\n[Warn] m8\n[Error] m9"},
        {0, 3, "[Error] m3"},
        {-4, 2, "[Warn] m2"},
    };
    for (const Case& c : cases)
    {
        auto& object = Engine::World::SceneObject::Create("Viewer");
        auto* label = object.AddComponent<Engine::UI::TextLabel>();
        // The object stays inactive while the component is added and its fields are set, so the
        // viewer is first enabled with its label and line limit in place.
        object.SetActive(false);
        auto* viewer = object.AddComponent<CoreSandboxEventViewer>();
        viewer->_output = label;
        viewer->_maxLines = c.maxLines;
        object.SetActive(true);
        for (int i = 1; i <= c.messages; ++i)
        {
            const std::string text = "m" + std::to_string(i);
            if (i % 3 == 1)
                Engine::Core::Log::Info(text);
            else if (i % 3 == 2)
                Engine::Core::Log::Warning(text);
            else
                Engine::Core::Log::Error(text);
        }
        EXPECT_EQ(label->Text(), c.expected) << c.maxLines;
        // Destroyed at once, so that this viewer is gone before the next case starts logging.
        Engine::World::DestroyNow(object);
    }
    // Without a label nothing is kept.
    auto& bare = Engine::World::SceneObject::Create("Bare");
    // The _output field is left unset here, and the object is active from the start.
    auto* viewer = bare.AddComponent<CoreSandboxEventViewer>();
    Engine::Core::Log::Info("lost");
    EXPECT_TRUE(viewer->Lines().empty());
}

} // namespace
} // namespace DIVovoziDozo::Samples::Testing
