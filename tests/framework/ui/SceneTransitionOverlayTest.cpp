/*
 * Tests the loading overlay for scene transitions: its label, cancel button, progress value, fades
 * and the rule that a second overlay gives way to the first. Make builds an overlay from scene
 * objects and gives it a style; the tests then call Show, SetProgress and Hide and let the host
 * advance time. The active overlay is static state, so the fixture resets it before and after each
 * test.
 */
#include "framework/ui/SceneTransitionOverlay.h"

#include "framework/core/EventBus.h"
#include "framework/records/SceneTransitionCancelRequestEvent.h"
#include "platform/app/TestHost.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace DIVovoziDozo::UI
{
namespace
{

using Engine::World::SceneObject;
using SceneFlow::AppState;

class SceneTransitionOverlayTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        EventBus::ResetForTests();
        SceneTransitionOverlay::ResetState();
        Engine::UI::UiSystem::Install();
        Engine::World::Scenes::Register("OverlayScene", [](Engine::World::Scene&) {});
        host.Start("OverlayScene");
        host.Step();
    }
    void TearDown() override
    {
        SceneTransitionOverlay::ResetState();
        EventBus::ResetForTests();
    }

    SceneTransitionOverlay* Make(const SceneTransitionOverlayStyle* style)
    {
        auto& root = SceneObject::Create("Overlay");
        root.SetActive(false);
        root.AddComponent<Engine::UI::Canvas>();
        auto* group = root.AddComponent<Engine::UI::UiGroup>();
        auto& labelObject = SceneObject::Create("Label", root);
        auto* label = labelObject.AddComponent<Engine::UI::RichTextLabel>();
        auto& barObject = SceneObject::Create("Bar", root);
        auto* bar = barObject.AddComponent<Engine::UI::Slider>();
        auto& cancelObject = SceneObject::Create("Cancel", root);
        auto* cancel = cancelObject.AddComponent<Engine::UI::Button>();
        auto* overlay = root.AddComponent<SceneTransitionOverlay>();
        // The parts are assigned while the root is inactive, so they are in place when the overlay
        // is activated. The style is applied last and may be null, as some tests pass it.
        overlay->_canvasGroup = group;
        overlay->_stateLabel = label;
        overlay->_progressSlider = bar;
        overlay->_cancelButton = cancel;
        root.SetActive(true);
        overlay->ApplyStyle(style);
        // this-> is needed because the locals have the same names. Each Make overwrites the
        // members, so they belong to the overlay made last.
        this->label = label;
        this->cancel = cancel;
        this->group = group;
        return overlay;
    }

    Engine::App::TestHost host;
    Engine::UI::RichTextLabel* label = nullptr;
    Engine::UI::Button* cancel = nullptr;
    Engine::UI::UiGroup* group = nullptr;
};

TEST_F(SceneTransitionOverlayTest, LabelAndCancelButtonFollowTheShow)
{
    SceneTransitionOverlay* overlay = Make(nullptr);
    EXPECT_EQ(SceneTransitionOverlay::Active(), overlay);
    EXPECT_FALSE(overlay->Object().ActiveSelf()) << "hidden when made";

    std::vector<AppState> cancels;
    EventBus::Subscribe<SceneFlow::SceneTransitionCancelRequestEvent>(
        [&cancels](const SceneFlow::SceneTransitionCancelRequestEvent& e) { cancels.push_back(e.TargetState()); });

    overlay->Show(AppState::Home, "", false);
    EXPECT_EQ(label->Text(), "Loading...");
    EXPECT_FALSE(cancel->Object().ActiveSelf());
    overlay->Show(AppState::Gameplay, "Gameplay", true);
    overlay->Show(AppState::Gameplay, "Gameplay", true);
    EXPECT_EQ(label->Text(), "Loading Gameplay");
    EXPECT_TRUE(cancel->Object().ActiveSelf());
    cancel->OnClick().Invoke();
    EXPECT_EQ(cancels, (std::vector<AppState>{AppState::Gameplay})) << "one handler, however many shows";
}

TEST_F(SceneTransitionOverlayTest, ProgressFormula)
{
    struct Step
    {
        double afterSeconds;
        float report; // negative: no report
        float expected;
    };
    struct Case
    {
        const char* name;
        bool useTime;
        float duration;
        float cap;
        float minVisible;
        std::vector<Step> steps;
    };
    // Time progress is elapsed / duration * cap: after 1 of 2 s it is 0.45, and it stops at 0.9.
    // The load wins when it is ahead, 0.7 against 0.225 after 0.5 s, but is held to the cap as
    // well, so 0.95 reads 0.9; a report of 1 goes past it. With duration 0 the minimum visible
    // time of 2 s is the divisor, and with both at 0 the time part stays 0.
    const std::vector<Case> cases = {
        {"time progress, 2 s to 0.9",
         true,
         2.0f,
         0.9f,
         0.0f,
         {{1.0, -1, 0.45f}, {1.0, -1, 0.9f}, {0.5, -1, 0.9f}, {0.0, 1.0f, 1.0f}}},
        {"real progress ahead of time", true, 2.0f, 0.9f, 0.0f, {{0.5, 0.7f, 0.7f}, {0.0, 0.95f, 0.9f}}},
        {"duration 0 uses the minimum visible time", true, 0.0f, 0.9f, 2.0f, {{1.0, -1, 0.45f}}},
        {"completion reads 1 past the cap", true, 0.0f, 0.9f, 2.0f, {{1.0, 1.0f, 1.0f}, {1.5, -1, 1.0f}}},
        {"both zero: time adds nothing", true, 0.0f, 0.9f, 0.0f, {{1.0, -1, 0.0f}, {0.0, 0.3f, 0.3f}}},
        {"no time progress: the load itself",
         false,
         2.0f,
         0.9f,
         0.0f,
         {{1.0, -1, 0.0f}, {0.0, 0.5f, 0.5f}, {0.0, 1.7f, 1.0f}, {0.0, -2.0f, 1.0f}}},
    };
    for (const Case& c : cases)
    {
        SceneTransitionOverlay::ResetState();
        SceneTransitionOverlayStyle style;
        style._useTimeProgress = c.useTime;
        style._timeProgressDuration = c.duration;
        style._timeProgressCap = c.cap;
        style._minVisibleSeconds = c.minVisible;
        SceneTransitionOverlay* overlay = Make(&style);
        overlay->Show(AppState::Home, "Home", false);
        for (const Step& s : c.steps)
        {
            if (s.afterSeconds > 0)
                host.Advance(s.afterSeconds, 0.25);
            if (s.report >= -1.5f && s.report != -1.0f)
                overlay->SetProgress(s.report);
            EXPECT_NEAR(overlay->DisplayProgress(), s.expected, 1e-4f) << c.name << " at +" << s.afterSeconds;
        }
        // Destroyed at once, so the overlay is gone before its style goes out of scope and before
        // the next case makes another.
        Engine::World::DestroyNow(overlay->Object());
    }
}

TEST_F(SceneTransitionOverlayTest, InstantTransitionHidesTheBarOnlyWhenAsked)
{
    SceneTransitionOverlayStyle style;
    style._hideProgressWhenInstant = true;
    SceneTransitionOverlay* overlay = Make(&style);
    overlay->Show(AppState::Home, "Home", false);
    // The first report after Show is already 1, which makes the transition instant and hides the
    // bar. The next Show starts afresh: 0.3 is reported first, so the bar stays visible.
    overlay->SetProgress(1.0f);
    EXPECT_FALSE(overlay->IsProgressBarShown());
    overlay->Show(AppState::Home, "Home", false);
    overlay->SetProgress(0.3f);
    overlay->SetProgress(1.0f);
    EXPECT_TRUE(overlay->IsProgressBarShown());
}

TEST_F(SceneTransitionOverlayTest, EarlyHideWaitsOutTheMinimumVisibleTimeUnlessShownAgain)
{
    SceneTransitionOverlayStyle style;
    style._minVisibleSeconds = 1.5f;
    // With zero fades the active flag changes as soon as the hide takes effect, so the times below
    // need no allowance for fading.
    style._fadeOutDuration = 0.0f;
    style._fadeInDuration = 0.0f;
    SceneTransitionOverlay* overlay = Make(&style);

    overlay->Show(AppState::Home, "Home", false);
    host.Advance(0.4, 0.1);
    overlay->Hide();
    // The overlay has been shown for 0.4 of its 1.5 s. Another 1.0 s leaves 0.1 s to go, and the
    // 0.2 s after that passes the limit.
    host.Advance(1.0, 0.1);
    EXPECT_TRUE(overlay->Object().ActiveSelf()) << "1.1 s are left at the hide";
    host.Advance(0.2, 0.1);
    EXPECT_FALSE(overlay->Object().ActiveSelf());

    overlay->Show(AppState::Home, "Home", false);
    host.Advance(0.4, 0.1);
    overlay->Hide();
    host.Advance(0.5, 0.1);
    // The postponed hide was due 1.5 s after the first show. This show comes at 0.9 s and the
    // check at 1.9 s, so a hide still waiting would have fired.
    overlay->Show(AppState::Map, "Map", false);
    host.Advance(1.0, 0.1);
    EXPECT_TRUE(overlay->Object().ActiveSelf()) << "the newer show cancelled the postponed hide";
}

TEST_F(SceneTransitionOverlayTest, FadesRunOnRealTimeAndZeroFadeOutDeactivatesAtOnce)
{
    SceneTransitionOverlayStyle style;
    style._fadeInDuration = 0.5f;
    style._fadeOutDuration = 0.0f;
    SceneTransitionOverlay* overlay = Make(&style);
    // Scaled time stands still, so alpha can reach 1 only if the fade counts real time. The scale
    // is global and is put back at the end for other tests.
    Engine::World::Time::SetTimeScale(0.0f);
    overlay->Show(AppState::Home, "Home", false);
    host.Advance(1.0, 0.1);
    EXPECT_FLOAT_EQ(group->Alpha(), 1.0f);
    overlay->Hide();
    EXPECT_FALSE(overlay->Object().ActiveSelf());
    Engine::World::Time::SetTimeScale(1.0f);
}

TEST_F(SceneTransitionOverlayTest, SecondOverlayDestroysItself)
{
    SceneTransitionOverlay* first = Make(nullptr);
    Make(nullptr);
    // The step lets the second overlay's destruction take effect; the one made first keeps the
    // active place.
    host.Step();
    EXPECT_EQ(SceneTransitionOverlay::Active(), first);
}

} // namespace
} // namespace DIVovoziDozo::UI
