/*
 * Checks that a bottom bar with two tabs marks the right tab as selected and turns clicks into
 * scene transition requests. SetUp builds the bar in a test scene and collects the requests that
 * arrive on the event bus. The other direction is driven by Started, which publishes a started
 * transition so that the controller updates the selection.
 */
#include "framework/ui/BottomNavigationController.h"

#include "framework/core/EventBus.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/records/SceneTransitionStartedEvent.h"
#include "framework/ui/BottomNavigationItemBinding.h"
#include "platform/app/TestHost.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <vector>

namespace DIVovoziDozo::UI
{
namespace
{

using Engine::World::SceneObject;
using SceneFlow::AppState;

class BottomNavigationTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        EventBus::ResetForTests();
        Engine::World::Scenes::Register("NavScene", [](Engine::World::Scene&) {});
        host.Start("NavScene");
        host.Step();
        auto& bar = SceneObject::Create("Bar");
        // The bar stays inactive until its tabs are bound and the controller is added, so the
        // controller first becomes active with both tabs in place.
        bar.SetActive(false);
        bar.AddComponent<Engine::UI::Canvas>();
        home = AddTab(bar, "HomeTab", AppState::MainMenu, {});
        shop = AddTab(bar, "ShopTab", AppState::Map, {AppState::Shop});
        controller = bar.AddComponent<BottomNavigationController>();
        bar.SetActive(true);
        EventBus::Subscribe<SceneFlow::SceneTransitionRequestEvent>(
            [this](const SceneFlow::SceneTransitionRequestEvent& e) { requests.push_back(e.TargetState()); });
    }
    void TearDown() override { EventBus::ResetForTests(); }

    BottomNavigationItemBinding* AddTab(SceneObject& bar, const char* name, AppState target,
                                        std::vector<AppState> associated)
    {
        auto& tab = SceneObject::Create(name, bar);
        auto* binding = tab.AddComponent<BottomNavigationItemBinding>();
        binding->SetButton(tab.AddComponent<Engine::UI::Button>());
        binding->SetTargetState(target);
        binding->SetAssociatedStates(std::move(associated));
        auto* icon = SceneObject::Create("Icon", tab).AddComponent<Engine::UI::Image>();
        binding->SetTintTargets({icon});
        // Selected and normal differ in red (1.0 against 0.5) and in green (0.8 against 0.5), so
        // the tests can tell them apart by one channel.
        binding->SetSelectedColor({1.0f, 0.8f, 0.2f, 1.0f});
        binding->SetNormalColor({0.5f, 0.5f, 0.5f, 1.0f});
        return binding;
    }

    static void Started(AppState to)
    {
        EventBus::Publish(SceneFlow::SceneTransitionStartedEvent(AppState::Bootstrap, to, "", true, false));
    }

    Engine::App::TestHost host;
    BottomNavigationItemBinding* home = nullptr;
    BottomNavigationItemBinding* shop = nullptr;
    BottomNavigationController* controller = nullptr;
    std::vector<AppState> requests;
};

TEST_F(BottomNavigationTest, TabsMatchTheirStatesWithMainMenuAsHome)
{
    struct Case
    {
        AppState state;
        bool home;
        bool shop;
    };
    // The home tab's target is MainMenu, yet it is selected for Home too. The shop tab is selected
    // for its target Map and for the associated Shop. Gameplay comes last and leaves both off for
    // the colour check after the loop.
    for (const Case& c :
         {Case{AppState::Home, true, false}, Case{AppState::MainMenu, true, false}, Case{AppState::Shop, false, true},
          Case{AppState::Map, false, true}, Case{AppState::Gameplay, false, false}})
    {
        Started(c.state);
        EXPECT_EQ(home->IsSelected(), c.home) << static_cast<int>(c.state);
        EXPECT_EQ(shop->IsSelected(), c.shop) << static_cast<int>(c.state);
    }
    EXPECT_FLOAT_EQ(home->TintTargets()[0]->Color().r, 0.5f) << "normal colour when nothing matches";
}

TEST_F(BottomNavigationTest, ClickSelectsAtOnceAndRequestsTheNormalisedState)
{
    home->Button()->OnClick().Invoke();
    // The tab's target is MainMenu but the request carries Home. The selection changes without any
    // started event.
    EXPECT_EQ(requests, (std::vector<AppState>{AppState::Home}));
    EXPECT_TRUE(home->IsSelected());
    EXPECT_FLOAT_EQ(home->TintTargets()[0]->Color().g, 0.8f);
}

TEST_F(BottomNavigationTest, ReEnablingKeepsOneClickHandlerPerTab)
{
    controller->SetEnabled(false);
    controller->SetEnabled(true);
    controller->SetEnabled(false);
    controller->SetEnabled(true);
    shop->Button()->OnClick().Invoke();
    // If disabling did not remove the handler, three enables would have left three and the click
    // would make three requests. The request names the target Map, not the associated Shop.
    EXPECT_EQ(requests, (std::vector<AppState>{AppState::Map}));
    shop->SetAssociatedStates({});
    EXPECT_TRUE(shop->AssociatedStates().empty());
}

} // namespace
} // namespace DIVovoziDozo::UI
