/*
 * Checks when an action's started, performed and canceled callbacks fire as keys go down and up on
 * a simulated clock. Synthetic key events are queued first and take effect at the next update, so
 * each expected time is the time of an update. The table test plays gestures through a bound key
 * and compares the recorded callbacks with a list; the other tests look at where interactions and
 * times come from and at what a callback context holds.
 */
#include "InputTestSupport.h"

#include "platform/input/Keyboard.h"

using namespace Engine::Input;
using namespace InputTest;

namespace
{

// Times rise within a row and are multiples of 1/16 s, so a key change falls exactly on an update.
struct Step
{
    double time;
    bool down;
};

// The recorded calls must equal `expected` completely, so an extra callback fails the row too.
// Updates go on to `until` to let late timeouts show.
struct Case
{
    const char* name;
    const char* interactions;
    std::vector<Step> steps;
    double until;
    std::vector<Call> expected;
};

// Default times: tap 0.2 s, multi-tap delay 0.75 s, hold 0.4 s. Updates every 1/16 s; timeouts are noticed at the
// first update past them.
const std::vector<Case>& Cases()
{
    // A tap's 0.2 s runs out between the updates at 0.1875 and 0.25, so the cancel comes at 0.25.
    // A double tap released at 0.0625 waits until 0.8125; an update exactly there is still in
    // time, so the cancel comes at 0.875. A hold differs: reaching its duration exactly is enough.
    // The vector is static, so the returned reference stays valid.
    static const std::vector<Case> cases = {
        {"button press and release",
         "",
         {{0.0, true}, {0.5, false}},
         1.0,
         {{"started", 0.0}, {"performed", 0.0}, {"canceled", 0.5}}},
        {"tap released in time", "Tap", {{0.0, true}, {0.1875, false}}, 1.0, {{"started", 0.0}, {"performed", 0.1875}}},
        {"tap held too long", "Tap", {{0.0, true}, {0.5, false}}, 1.0, {{"started", 0.0}, {"canceled", 0.25}}},
        {"tap with its own duration",
         "Tap(duration=0.5)",
         {{0.0, true}, {0.4375, false}},
         1.0,
         {{"started", 0.0}, {"performed", 0.4375}}},
        {"hold reaches the default time",
         "Hold",
         {{0.0, true}, {0.75, false}},
         1.0,
         {{"started", 0.0}, {"performed", 0.4375}, {"canceled", 0.75}}},
        {"hold released early", "Hold", {{0.0, true}, {0.25, false}}, 1.0, {{"started", 0.0}, {"canceled", 0.25}}},
        {"hold with its own duration",
         "Hold(duration=0.3)",
         {{0.0, true}, {0.5, false}},
         1.0,
         {{"started", 0.0}, {"performed", 0.3125}, {"canceled", 0.5}}},
        {"hold exactly at its duration counts even with the release",
         "Hold(duration=0.25)",
         {{0.0, true}, {0.25, false}},
         1.0,
         {{"started", 0.0}, {"performed", 0.25}, {"canceled", 0.25}}},
        {"double tap",
         "MultiTap",
         {{0.0, true}, {0.0625, false}, {0.5, true}, {0.5625, false}},
         2.0,
         {{"started", 0.0}, {"performed", 0.5625}}},
        {"double tap with too long a gap",
         "MultiTap",
         {{0.0, true}, {0.0625, false}, {1.0, true}, {1.0625, false}},
         3.0,
         {{"started", 0.0}, {"canceled", 0.875}, {"started", 1.0}, {"canceled", 1.875}}},
        {"double tap whose second press is too long",
         "MultiTap",
         {{0.0, true}, {0.0625, false}, {0.25, true}},
         1.0,
         {{"started", 0.0}, {"canceled", 0.5}}},
        // Out-of-range parameters from an action file are clamped: an absurd behaviour is the default press, a
        // tap count below one is one tap, a huge one never completes.
        {"press with a behaviour out of range",
         "Press(behavior=1e30)",
         {{0.0, true}, {0.5, false}},
         1.0,
         {{"started", 0.0}, {"performed", 0.0}, {"canceled", 0.5}}},
        {"press with a negative behaviour out of range",
         "Press(behavior=-1e30)",
         {{0.0, true}, {0.5, false}},
         1.0,
         {{"started", 0.0}, {"performed", 0.0}, {"canceled", 0.5}}},
        {"multi-tap with a tap count far below one",
         "MultiTap(tapCount=-1e30)",
         {{0.0, true}, {0.0625, false}},
         1.0,
         {{"started", 0.0}, {"performed", 0.0625}}},
        {"multi-tap with a tap count far above any",
         "MultiTap(tapCount=1e30)",
         {{0.0, true}, {0.0625, false}, {0.25, true}, {0.3125, false}},
         2.0,
         {{"started", 0.0}, {"canceled", 1.125}}},
        {"triple tap",
         "MultiTap(tapCount=3)",
         {{0.0, true}, {0.0625, false}, {0.25, true}, {0.3125, false}, {0.5, true}, {0.5625, false}},
         2.0,
         {{"started", 0.0}, {"performed", 0.5625}}},
        {"release-only press",
         "Press(behavior=1)",
         {{0.0, true}, {0.5, false}},
         1.0,
         {{"started", 0.0}, {"performed", 0.5}}},
        {"press-only press",
         "Press(behavior=0)",
         {{0.0, true}, {0.5, false}},
         1.0,
         {{"started", 0.0}, {"performed", 0.0}, {"canceled", 0.5}}},
        {"press and release",
         "Press(behavior=2)",
         {{0.0, true}, {0.5, false}},
         1.0,
         {{"started", 0.0}, {"performed", 0.0}, {"performed", 0.5}}},
    };
    return cases;
}

class InteractionTiming : public InputFixture
{
};

TEST_F(InteractionTiming, TableOfGesturesWithTheDefaultTimes)
{
    for (const Case& c : Cases())
    {
        // SetUp runs once for the whole test, so each row resets the system and the clock itself;
        // otherwise its times would not start at 0.
        InputSystem::ResetForTests();
        now = 0.0;
        auto asset = MakeAsset({{"Act", "Button", ""}}, {{"Act", "<Keyboard>/space", c.interactions, ""}});
        Action* action = asset->FindAction("M/Act");
        ASSERT_NE(action, nullptr);
        action->Enable();
        Recorder recorder(*action);
        for (const Step& step : c.steps)
        {
            // Stopping one frame early leaves the clock at the step's own time, and the next
            // update handles the event there. For a step at 0.5 the last update here is at 0.4375;
            // for a step at 0 no update runs.
            RunUntil(step.time - kFrame);
            step.down ? SyntheticInput::PressKey(Key::Space) : SyntheticInput::ReleaseKey(Key::Space);
        }
        RunUntil(c.until);
        EXPECT_EQ(recorder.calls, c.expected) << c.name;
    }
}

// Both bindings leave their interactions empty, so the tap must come from the action. The press is
// handled at 0 and the release at 1/16 s; a plain button would have performed at 0 already.
TEST_F(InteractionTiming, ActionLevelInteractionsApplyToEveryBinding)
{
    auto asset =
        MakeAsset({{"Act", "Button", "Tap"}}, {{"Act", "<Keyboard>/a", "", ""}, {"Act", "<Keyboard>/b", "", ""}});
    Action& action = *asset->FindAction("Act");
    action.Enable();
    Recorder recorder(action);
    SyntheticInput::PressKey(Key::B);
    Frame();
    SyntheticInput::ReleaseKey(Key::B);
    Frame();
    EXPECT_EQ(recorder.calls, (std::vector<Call>{{"started", 0.0}, {"performed", kFrame}}));
}

TEST_F(InteractionTiming, TapTimeComesFromTheSettings)
{
    InputSystem::Settings().defaultTapTime = 0.35f;
    auto asset = MakeAsset({{"Act"}}, {{"Act", "<Keyboard>/space", "Tap", ""}});
    Action& action = *asset->FindAction("Act");
    action.Enable();
    Recorder recorder(action);
    SyntheticInput::PressKey(Key::Space);
    RunUntil(0.25);
    SyntheticInput::ReleaseKey(Key::Space);
    RunUntil(0.5);
    EXPECT_EQ(recorder.calls, (std::vector<Call>{{"started", 0.0}, {"performed", 0.3125}}));
}

// The expected values are the defaults, so a setting changed by an earlier test in the same
// process must have been put back before this one runs.
TEST_F(InteractionTiming, SettingsAreReadableByName)
{
    const InputSettings& settings = InputSystem::Settings();
    struct Named
    {
        const char* name;
        float expected;
    };
    const Named fields[] = {{"defaultTapTime", 0.2f},
                            {"multiTapDelayTime", 0.75f},
                            {"defaultHoldTime", 0.4f},
                            {"defaultButtonPressPoint", 0.5f},
                            {"buttonReleaseThreshold", 0.75f}};
    for (const auto& f : fields)
    {
        const auto* field = InputSettings::Fields().Find(f.name);
        ASSERT_NE(field, nullptr) << f.name;
        ASSERT_NE(field->As<float>(&settings), nullptr) << f.name;
        EXPECT_FLOAT_EQ(*field->As<float>(&settings), f.expected) << f.name;
    }
}

// The press is handled at 0.1875, the first update after 0.125, and the hold reaches its 0.25 s
// exactly at 0.4375. The context is copied out of the callback, and its path and value are read
// afterwards while the key is still down.
TEST_F(InteractionTiming, ContextCarriesStartTimeAndDuration)
{
    auto asset = MakeAsset({{"Act"}}, {{"Act", "<Keyboard>/space", "Hold(duration=0.25)", ""}});
    Action& action = *asset->FindAction("Act");
    action.Enable();
    CallbackContext performed;
    action.Performed.Add([&](const CallbackContext& c) { performed = c; });
    RunUntil(0.125);
    SyntheticInput::PressKey(Key::Space);
    RunUntil(0.5);
    EXPECT_EQ(performed.action, &action);
    EXPECT_EQ(performed.phase, ActionPhase::Performed);
    EXPECT_DOUBLE_EQ(performed.startTime, 0.1875);
    EXPECT_DOUBLE_EQ(performed.time, 0.4375);
    EXPECT_DOUBLE_EQ(performed.duration, 0.25);
    EXPECT_EQ(performed.ControlPathText(), "/Keyboard/space");
    EXPECT_EQ(performed.ReadValue<float>(), 1.0f);
}

} // namespace
