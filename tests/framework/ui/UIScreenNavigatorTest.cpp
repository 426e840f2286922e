/*
 * Checks which screen the navigator shows, what it keeps in its history and how it follows scene
 * states. SetUp registers a template per screen, describes the screens in a config and hands that
 * to the root, which brings up home. LoggingScreen records shows and hides, so the tests can check
 * their order as well as the current id. The root's layers and service registration are covered
 * too, and a test without the fixture checks the limits on transition settings.
 */
#include "framework/ui/UIScreenNavigator.h"

#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/ui/UICoreConfig.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "framework/ui/UIScreen.h"
#include "platform/app/TestHost.h"
#include "platform/assets/Asset.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Templates.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DIVovoziDozo::UI
{
namespace
{

using Engine::World::SceneObject;
using SceneFlow::AppState;

// SetUp does not clear this static log, so a test that reads it has to clear it first; otherwise
// it also sees home being shown by Configure.
std::vector<std::string>& ScreenLog()
{
    static std::vector<std::string> log;
    return log;
}

class LoggingScreen : public UIScreen
{
  protected:
    // By object name: the id defaults to the name at creation, which the navigator changes afterwards.
    void OnShow(const std::any&) override { ScreenLog().push_back("show " + Object().Name()); }
    void OnHide() override { ScreenLog().push_back("hide " + Object().Name()); }
};

class UIScreenNavigatorTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        EventBus::ResetForTests();
        ServicesLocator::ResetForTests();
        UICoreRoot::ResetState();
        Engine::UI::UiSystem::Install();
        // The template names double as screen ids, so TemplateRef(id) below finds the matching
        // one.
        for (const char* name : {"home", "map", "shop"})
            Engine::World::Templates::Register(name, [](SceneObject& root) { root.AddComponent<LoggingScreen>(); });
        config = Engine::Assets::Asset::Create<UICoreConfig>();
        for (auto [id, state] :
             {std::pair{"home", AppState::Home}, std::pair{"map", AppState::Map}, std::pair{"shop", AppState::Shop}})
        {
            UIScreenEntry entry;
            entry._id = id;
            entry._prefab = Engine::World::TemplateRef(id);
            // shop has a state but is left unmapped, which gives ApplySceneState an entry it must
            // pass over. The id is a char pointer; making it a std::string compares text, not
            // addresses.
            entry._mapToState = std::string(id) != "shop";
            entry._state = state;
            config->_screens.push_back(entry);
        }
        config->_initialScreenId = "home";
        // With transitions off, the tests can check ids and the log right after a call, without
        // running frames.
        config->_defaultScreenTransitions._enabled = false;
        Engine::World::Scenes::Register("NavigatorScene",
                                        [](Engine::World::Scene&)
                                        {
                                            auto& object = SceneObject::Create("UICoreRoot");
                                            object.SetActive(false);
                                            auto* root = object.AddComponent<UICoreRoot>();
                                            root->_screenNavigator = object.AddComponent<UIScreenNavigator>();
                                            root->_popupManager = object.AddComponent<UIPopupManager>();
                                            object.SetActive(true);
                                        });
        host.Start("NavigatorScene");
        host.Step();
        root = UICoreRoot::Active();
        // The initial screen id reaches the navigator through this call, so a test starts on home
        // with an empty history.
        root->Configure(config.Get());
        navigator = root->Navigator();
    }
    void TearDown() override
    {
        UICoreRoot::ResetState();
        ServicesLocator::ResetForTests();
        EventBus::ResetForTests();
    }

    Engine::App::TestHost host;
    Engine::Assets::AssetRef<UICoreConfig> config;
    UICoreRoot* root = nullptr;
    UIScreenNavigator* navigator = nullptr;
};

TEST_F(UIScreenNavigatorTest, RootBuildsFourSortedLayersAndRegistersItsServices)
{
    const std::vector<std::pair<UICanvasLayer, const char*>> layers = {{UICanvasLayer::Screen, "Screens"},
                                                                       {UICanvasLayer::Overlay, "Overlay"},
                                                                       {UICanvasLayer::Popup, "Popups"},
                                                                       {UICanvasLayer::Toast, "Toasts"}};
    // Sorting orders rise by 50 in the listed order: 0, 50, 100 and 150.
    int expectedOrder = 0;
    for (const auto& [layer, name] : layers)
    {
        ASSERT_NE(root->GetLayerRoot(layer), nullptr);
        EXPECT_EQ(root->GetLayerRoot(layer)->Object().Name(), name);
        auto* canvas = root->GetLayerCanvasRoot(layer)->Object().GetComponent<Engine::UI::Canvas>();
        EXPECT_EQ(canvas->SortingOrder(), expectedOrder);
        expectedOrder += 50;
    }
    // 7 is outside the four layers listed above, and the lookup must answer it with null.
    EXPECT_EQ(root->GetLayerRoot(static_cast<UICanvasLayer>(7)), nullptr);
    std::shared_ptr<UIScreenNavigator> registered;
    EXPECT_TRUE(ServicesLocator::TryGet(registered));
    std::shared_ptr<UICoreRoot> registeredRoot;
    EXPECT_TRUE(ServicesLocator::TryGet(registeredRoot));
}

TEST_F(UIScreenNavigatorTest, HistoryGoesBackToTheScreenThatWasPushed)
{
    EXPECT_EQ(navigator->CurrentScreenId(), "home");
    EXPECT_EQ(navigator->HistoryCount(), 0u);
    ScreenLog().clear();

    // Going to map puts home in the history, and GoBack takes it out without adding map, so the
    // count runs 0, 1, 0 and a second GoBack has nowhere to go. In the log, map's first hide still
    // has the clone name; its later entries have the id.
    ASSERT_NE(navigator->ShowScreen("map", true, {}, false), nullptr);
    EXPECT_EQ(navigator->HistoryCount(), 1u);
    EXPECT_TRUE(navigator->GoBack());
    EXPECT_EQ(navigator->CurrentScreenId(), "home");
    EXPECT_EQ(navigator->HistoryCount(), 0u);
    EXPECT_FALSE(navigator->GoBack());
    // A screen is created hidden (its OnHide runs once) before its first show.
    EXPECT_EQ(ScreenLog(),
              (std::vector<std::string>{"hide map(Clone)", "hide home", "show map", "hide map", "show home"}));
}

TEST_F(UIScreenNavigatorTest, UnknownIdsChangeNothingAndTheCurrentScreenShowsAgain)
{
    ScreenLog().clear();
    EXPECT_EQ(navigator->ShowScreen("", true, {}, false), nullptr);
    EXPECT_EQ(navigator->ShowScreen("nope", true, {}, false), nullptr);
    // home is already current, so this logs one show and adds no history entry. The two calls
    // before it must leave no trace in the log.
    navigator->ShowScreen("home", true, {}, false);
    EXPECT_EQ(ScreenLog(), (std::vector<std::string>{"show home"})) << "shown again, not hidden first";
    EXPECT_EQ(navigator->HistoryCount(), 0u);
}

TEST_F(UIScreenNavigatorTest, SceneStatesShowTheirMappedScreen)
{
    // Moving from home to map by state adds no history entry, unlike the ShowScreen call in the
    // history test.
    navigator->ApplySceneState(AppState::Map);
    EXPECT_EQ(navigator->CurrentScreenId(), "map");
    navigator->ApplySceneState(AppState::Shop);
    EXPECT_EQ(navigator->CurrentScreenId(), "map") << "shop is not mapped";
    EXPECT_EQ(navigator->HistoryCount(), 0u);
}

TEST(UIScreenTransitionSettings, ReadingRules)
{
    // The limits act on reading: the fields are set to 3 and -1, the getters return 2 and 0. The
    // exit duration is not set here, so 0.22 is its default.
    UIScreenTransitionSettings settings;
    settings._hiddenScaleMultiplier = 3.0f;
    settings._enterDuration = -1.0f;
    EXPECT_EQ(settings.HiddenScaleMultiplier(), 2.0f);
    EXPECT_EQ(settings.EnterDuration(), 0.0f);
    EXPECT_FLOAT_EQ(settings.ExitDuration(), 0.22f);
}

} // namespace
} // namespace DIVovoziDozo::UI
