/*
 * Checks that the gameplay exit popup pauses the level while it is open and gives back just what
 * it took. Build loads a scene with the opener, the timer, fake interaction and input components
 * and an inactive popup template; tests then open the popup, press its buttons by name and measure
 * how far the countdown moves. Cancel or the loss of the popup returns its pause, while confirm
 * publishes a scene transition request and keeps the level paused. The finders, the quit handler
 * and the event bus are static, so the tests put them back.
 */
#include "PlaySceneFixture.h"

#include "game/board/BoardController.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/play/GameplayExitPopup.h"
#include "game/play/LevelAnalyticsTracker.h"

#include "framework/core/EventBus.h"
#include "framework/records/SceneTransitionRequestEvent.h"

#include "platform/app/App.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/KitPopup.h"
#include "platform/ui/UiRect.h"

namespace QLX::Playground
{
namespace
{

using namespace QLX::Runtime;
using DIVovoziDozo::SceneFlow::AppState;
using DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent;
using Engine::Core::LogType;
using Engine::World::FindFirst;
using Engine::World::Inactive;
using Engine::World::SceneObject;

// Stand-ins of the board interaction and the gameplay input: only their enabled state matters here.
class FakeInteraction : public Engine::World::Component
{
};
class FakeInput : public Engine::World::Component
{
};

class ExitPopupTest : public PlaySceneTest
{
  protected:
    void SetUp() override
    {
        PlaySceneTest::SetUp();
        // Makes the opener pause the fakes. The finders are static, so TearDown clears them for
        // the next test.
        GameplayExitPopupOpener::SetPauseTargetFinders(
            {[] { return FindFirst<FakeInteraction>(); }, [] { return FindFirst<FakeInput>(); }});
        subscription = DIVovoziDozo::EventBus::Subscribe<SceneTransitionRequestEvent>(
            [this](const SceneTransitionRequestEvent& e) { requested.push_back(e.TargetState()); });
    }

    void TearDown() override
    {
        // The handler holds a pointer to this fixture, so it has to go before the fixture does.
        DIVovoziDozo::EventBus::Unsubscribe<SceneTransitionRequestEvent>(subscription);
        GameplayExitPopupOpener::SetPauseTargetFinders({});
        PlaySceneTest::TearDown();
    }

    // Builds the popup the opener makes its instance from. It carries no GameplayExitPopup of its
    // own, though Shown() finds one on the instance, so that component is added when the popup
    // opens. The child names matter: Press and the layout test look them up by text.
    static SceneObject& MakeTemplate(SceneObject& holder, bool withKit)
    {
        auto& root = SceneObject::Create("ExitPopup", holder);
        root.SetActive(false);
        Engine::UI::UiRect::Ensure(root);
        if (withKit)
            root.AddComponent<Engine::UI::KitPopup>();
        SceneObject::Create("Button - Cancel", root).AddComponent<Engine::UI::Button>();
        SceneObject::Create("Button - Quit", root).AddComponent<Engine::UI::Button>();
        auto& leave = SceneObject::Create("LeaveLine", root);
        auto& quit = SceneObject::Create("QuitLine", root);
        auto& android = SceneObject::Create("AndroidLine", root);
        auto* switcher = root.AddComponent<ExitPopupLayoutSwitcher>();
        switcher->gameplayExitObjects.push_back(PopupLayoutEntry{&leave, PlatformVisibility::Any});
        switcher->gameplayExitObjects.push_back(PopupLayoutEntry{&android, PlatformVisibility::AndroidOnly});
        switcher->quitAppObjects.push_back(PopupLayoutEntry{&quit, PlatformVisibility::Any});
        return root;
    }

    // Loads the scene and leaves the countdown running. Without the kit the template has no
    // KitPopup, and without the tracker the scene has nothing to report the level result. The
    // component pointers belong to the scene and are null before this call.
    void Build(bool withKit = true, bool withTracker = true)
    {
        LoadScene(
            [this, withKit, withTracker]
            {
                auto& root = SceneObject::Create("LevelRoot");
                root.AddComponent<BoardController>();
                root.AddComponent<LevelRuntimeLoader>();
                interaction = SceneObject::Create("Interaction").AddComponent<FakeInteraction>();
                input = SceneObject::Create("Input").AddComponent<FakeInput>();
                auto& hud = SceneObject::Create("CanvasHUD");
                hud.AddComponent<Engine::UI::Canvas>();
                timer = SceneObject::Create("Timer", hud).AddComponent<HUDTimer>();
                if (withTracker)
                {
                    tracker = SceneObject::Create("Tracker", hud).AddComponent<LevelAnalyticsTracker>();
                    tracker->sendInReleaseOnly = false;
                }
                auto& popups = SceneObject::Create("canvaspopup");
                popups.AddComponent<Engine::UI::Canvas>();
                auto& templates = SceneObject::Create("Templates");
                opener = SceneObject::Create("ExitButton", hud).AddComponent<GameplayExitPopupOpener>();
                opener->popupPrefab = &MakeTemplate(templates, withKit);
            });
        LevelRuntimeLoader::PushPreview(MakeLevel(RuleId::ColorPalette, RuleId::None, 1, false, 2, 100));
        // One frame lets the loader take up the pushed level; tests rely on the countdown running
        // from here.
        host.Step();
    }

    // Null has two meanings here: no popup is shown, or the instance lacks the component.
    GameplayExitPopup* Shown() const
    {
        auto* instance = opener->ShownInstance();
        return instance != nullptr ? instance->GetComponent<GameplayExitPopup>() : nullptr;
    }

    // Finds the button by object name below the shown instance, inactive ones included, and
    // invokes its click. Returning true ends the visit at the first match, so one press gives one
    // click. The ASSERTs end this helper but not the calling test, which goes on with the failure
    // recorded.
    void Press(const char* name)
    {
        auto* instance = opener->ShownInstance();
        ASSERT_NE(instance, nullptr);
        bool pressed = false;
        instance->VisitInChildren(Inactive::Include, true,
                                  [&](Engine::World::Component& c)
                                  {
                                      auto* button = dynamic_cast<Engine::UI::Button*>(&c);
                                      if (button != nullptr && button->Object().Name() == name)
                                      {
                                          button->OnClick().Invoke();
                                          pressed = true;
                                          return true;
                                      }
                                      return false;
                                  });
        ASSERT_TRUE(pressed) << name;
    }

    // Seconds of countdown that pass in `seconds` of play.
    float Runs(double seconds)
    {
        // Measured as a difference: about the seconds played while running, 0 while paused. The
        // tests ask for more than 0.9 out of one second to leave some room.
        const float before = timer->TimeRemaining();
        host.Advance(seconds, 0.125);
        return before - timer->TimeRemaining();
    }

    Engine::Core::Subscription subscription;
    std::vector<AppState> requested;
    FakeInteraction* interaction = nullptr;
    FakeInput* input = nullptr;
    HUDTimer* timer = nullptr;
    LevelAnalyticsTracker* tracker = nullptr;
    GameplayExitPopupOpener* opener = nullptr;
};

TEST_F(ExitPopupTest, OpeningPausesTheLevelAndCancelResumesIt)
{
    Build();
    EXPECT_GT(Runs(1.0), 0.9f);
    opener->OpenPopup();
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(opener->ShownInstance()->Transform().Parent(), &Engine::World::FindObject("canvaspopup")->Transform());
    EXPECT_FLOAT_EQ(Runs(3.0), 0.0f);
    EXPECT_FALSE(interaction->Enabled());
    EXPECT_FALSE(input->Enabled());
    Press("Button - Cancel");
    // The pause is given back at the press itself, with no frame in between; the instance goes
    // later, within the 60 steps below.
    EXPECT_TRUE(interaction->Enabled());
    EXPECT_TRUE(input->Enabled());
    EXPECT_GT(Runs(1.0), 0.9f);
    EXPECT_TRUE(requested.empty());
    host.Step(60);
    EXPECT_EQ(opener->ShownInstance(), nullptr);
}

TEST_F(ExitPopupTest, ATimeStopEndingBehindThePopupDoesNotRestartTheCountdown)
{
    Build();
    // The time stop's 2 s end well within the 6 s measured. The two pauses are held apart, so the
    // end of this one does not release the popup's.
    timer->PauseFor(2.0f);
    opener->OpenPopup();
    // The time stop runs out while the popup is open; the countdown stays still.
    EXPECT_FLOAT_EQ(Runs(6.0), 0.0f);
    EXPECT_FALSE(timer->IsRunning());
    Press("Button - Cancel");
    EXPECT_GT(Runs(1.0), 0.9f);
}

TEST_F(ExitPopupTest, CancelGivesBackOnlyThePopupsOwnPause)
{
    Build();
    // Someone else's pause (another dialog, a tutorial) is still held after the popup goes.
    timer->Pause();
    opener->OpenPopup();
    Press("Button - Cancel");
    // Pauses add up: the foreign one and the popup's make two, cancel takes back one, and the
    // countdown waits for the Resume that removes the last.
    EXPECT_FLOAT_EQ(Runs(2.0), 0.0f);
    timer->Resume();
    EXPECT_GT(Runs(1.0), 0.9f);
}

TEST_F(ExitPopupTest, WhatWasAlreadyOffStaysOffAfterCancel)
{
    Build();
    // There are two ways of being off here, a disabled component and an inactive object. Cancel
    // must switch back on just what the popup switched off itself.
    interaction->SetEnabled(false);
    input->Object().SetActive(false);
    opener->OpenPopup();
    Press("Button - Cancel");
    EXPECT_FALSE(interaction->Enabled());
    EXPECT_FALSE(input->Object().ActiveSelf());
}

TEST_F(ExitPopupTest, ConfirmLeavesForHomeWithTheLevelStillPausedAndReportsTheQuit)
{
    Build();
    Engine::Core::Log::ScopedCapture log;
    opener->OpenPopup();
    Press("Button - Quit");
    // A second tap on the other button is ignored.
    Press("Button - Cancel");
    ASSERT_EQ(requested.size(), 1u);
    EXPECT_EQ(requested[0], AppState::Home);
    EXPECT_TRUE(tracker->Sent());
    EXPECT_TRUE(log.Contains(LogType::Log, "[LEVEL RESULT] event='Level_Result' result='quit'"));
    host.Step(60);
    EXPECT_EQ(opener->ShownInstance(), nullptr);
    // Even with the popup gone the level stays paused; a resume here would let the countdown run
    // on while the scene is being left.
    EXPECT_FLOAT_EQ(Runs(2.0), 0.0f);
    EXPECT_FALSE(interaction->Enabled());
}

TEST_F(ExitPopupTest, WithoutATrackerConfirmStillRequestsHome)
{
    Build(true, false);
    opener->OpenPopup();
    Press("Button - Quit");
    ASSERT_EQ(requested.size(), 1u);
    EXPECT_EQ(requested[0], AppState::Home);
}

TEST_F(ExitPopupTest, PressingTheExitButtonTwiceSpawnsOnePopup)
{
    Build();
    opener->OpenPopup();
    auto* first = opener->ShownInstance();
    opener->OpenPopup();
    EXPECT_EQ(opener->ShownInstance(), first);
    EXPECT_EQ(Engine::World::FindAll<GameplayExitPopup>(Inactive::Include).size(), 1u);
    // One pause taken, so one cancel lets the level run.
    Press("Button - Cancel");
    EXPECT_GT(Runs(1.0), 0.9f);
}

TEST_F(ExitPopupTest, APopupThatGoesAwayWithoutAChoiceResumesTheLevel)
{
    Build(false);
    Engine::Core::Log::ScopedCapture log;
    opener->OpenPopup();
    EXPECT_TRUE(log.Contains(LogType::Warning, "[GameplayExitPopupOpener] Popup component not found on instance."));
    // No button is pressed: the loss of the instance must itself give the pause back, or the level
    // would stay frozen. The step lets the destruction take effect.
    Engine::World::Destroy(*opener->ShownInstance());
    host.Step();
    EXPECT_TRUE(interaction->Enabled());
    EXPECT_GT(Runs(1.0), 0.9f);
}

TEST_F(ExitPopupTest, TheLayoutShowsTheGameplayLinesForThePlatform)
{
    Build();
    opener->OpenPopup();
    auto* instance = opener->ShownInstance();
    auto find = [instance](const char* name) { return &instance->Transform().FindChild(name)->Object(); };
    EXPECT_TRUE(find("LeaveLine")->ActiveSelf());
    EXPECT_FALSE(find("QuitLine")->ActiveSelf());
    // The desktop is neither Android nor the editor.
    EXPECT_FALSE(find("AndroidLine")->ActiveSelf());
}

TEST_F(ExitPopupTest, VisibilityByPlatform)
{
    struct Case
    {
        PlatformVisibility visibility;
        // The first three flags describe the platform, the last is the expected answer. The editor
        // counts as Android for AndroidOnly entries but not as iOS for IosOnly ones.
        bool android, ios, editor, visible;
    };
    const Case cases[] = {
        {PlatformVisibility::Any, false, false, false, true},
        {PlatformVisibility::AndroidOnly, true, false, false, true},
        {PlatformVisibility::AndroidOnly, false, false, true, true},
        {PlatformVisibility::AndroidOnly, false, true, false, false},
        {PlatformVisibility::IosOnly, false, true, false, true},
        {PlatformVisibility::IosOnly, false, false, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopupLayoutEntry::IsVisibleFor(c.visibility, c.android, c.ios, c.editor), c.visible);
}

TEST_F(ExitPopupTest, MissingPieces)
{
    Build();
    Engine::Core::Log::ScopedCapture log;
    opener->popupPrefab = nullptr;
    opener->OpenPopup();
    EXPECT_TRUE(log.Contains(LogType::Warning, "[GameplayExitPopupOpener] Popup prefab is not assigned."));
    // Without a prefab the opener warns and holds no pause, so the level plays on.
    EXPECT_GT(Runs(1.0), 0.9f);
}

TEST_F(ExitPopupTest, QuitAppOffAndroidFallsBackToTheApplicationQuit)
{
    Build();
    int quits = 0;
    // Replaces the application quit with a counter, so the test process keeps running. The handler
    // refers to a local variable, so it is cleared again before the test returns.
    GameplayExitPopup::SetApplicationQuit([&quits] { ++quits; });
    auto& object = SceneObject::Create("HomeQuitPopup");
    SceneObject::Create("Button - Quit", object).AddComponent<Engine::UI::Button>();
    auto* popup = object.AddComponent<GameplayExitPopup>();
    Engine::Core::Log::ScopedCapture log;
    // The action is QuitApp, so the Home target passed here leads to no transition request. The
    // run is not on Android and the object has no layout switcher, so two warnings are logged and
    // the quit handler runs once.
    popup->Configure(nullptr, nullptr, nullptr, AppState::Home, false, false, nullptr, false, "Button - Quit",
                     "Button - Cancel", ExitAction::QuitApp);
    popup->OnConfirm();
    GameplayExitPopup::SetApplicationQuit(nullptr);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(requested.empty());
    EXPECT_TRUE(log.Contains(LogType::Warning, "[GameplayExitPopup] Android quit fallback: "));
    EXPECT_TRUE(
        log.Contains(LogType::Warning, "[GameplayExitPopup] ExitPopupLayoutSwitcher not found on popup instance."));
}

} // namespace
} // namespace QLX::Playground
