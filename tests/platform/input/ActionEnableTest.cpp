/*
 * Checks when an action responds to input: while disabled, across enabling and disabling, and when
 * a callback or a lost device interrupts it. Apart from the map test, each one builds a small
 * asset with MakeAsset, raises synthetic input and runs Frame before reading the results. The
 * asset owns its actions, so a reference taken from FindAction holds only as long as the asset
 * lives.
 */
#include "InputTestSupport.h"

#include "platform/core/Log.h"

using namespace Engine::Input;
using namespace InputTest;

namespace
{

class ActionEnable : public InputFixture
{
};

TEST_F(ActionEnable, DisabledActionsSeeNothing)
{
    auto asset = MakeAsset({{"Act"}}, {{"Act", "<Keyboard>/h", "", ""}});
    Action& action = *asset->FindAction("Act");
    Recorder recorder(action);
    EXPECT_FALSE(action.Enabled());
    EXPECT_EQ(action.Phase(), ActionPhase::Disabled);
    SyntheticInput::PressKey(Key::H);
    Frame();
    SyntheticInput::ReleaseKey(Key::H);
    Frame();
    EXPECT_TRUE(recorder.calls.empty());
    action.Enable();
    EXPECT_EQ(action.Phase(), ActionPhase::Waiting);
    SyntheticInput::PressKey(Key::H);
    Frame();
    // The recorder was still empty when the action was enabled, so the two calls are the started
    // and performed of the second press.
    EXPECT_EQ(recorder.calls.size(), 2u);
}

TEST_F(ActionEnable, DisablingAStartedOrPerformedActionCancelsIt)
{
    struct Case
    {
        const char* interactions;
        ActionPhase phaseBefore;
    };
    // Without an interaction a press performs at once; with Hold it only starts, as one frame is
    // too short to complete the hold. Disabling must cancel from either phase.
    const Case cases[] = {{"", ActionPhase::Performed}, {"Hold", ActionPhase::Started}};
    for (const auto& c : cases)
    {
        InputSystem::ResetForTests();
        auto asset = MakeAsset({{"Act"}}, {{"Act", "<Keyboard>/h", c.interactions, ""}});
        Action& action = *asset->FindAction("Act");
        action.Enable();
        Recorder recorder(action);
        SyntheticInput::PressKey(Key::H);
        Frame();
        EXPECT_EQ(action.Phase(), c.phaseBefore) << c.interactions;
        // No Frame runs between this and the check, so Disable itself has to raise canceled.
        action.Disable();
        ASSERT_FALSE(recorder.calls.empty());
        EXPECT_EQ(recorder.calls.back().phase, "canceled") << c.interactions;
        EXPECT_EQ(action.Phase(), ActionPhase::Disabled);
        // Re-enabled while the key is still down: nothing until a new press.
        action.Enable();
        const size_t before = recorder.calls.size();
        // One second is longer than the default hold time of 0.4 s, so a Hold that picked up the
        // key already down would perform here.
        RunUntil(now + 1.0);
        SyntheticInput::ReleaseKey(Key::H);
        Frame();
        EXPECT_EQ(recorder.calls.size(), before) << c.interactions;
    }
}

TEST_F(ActionEnable, MapsEnableAndDisableTheirActions)
{
    auto asset = MakeAsset({{"A"}, {"B"}}, {{"A", "<Keyboard>/a", "", ""}, {"B", "<Keyboard>/b", "", ""}});
    ActionMap* map = asset->FindActionMap("M");
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->Enabled());
    map->Enable();
    EXPECT_TRUE(map->Enabled());
    EXPECT_TRUE(asset->FindAction("A")->Enabled());
    EXPECT_TRUE(asset->FindAction("B")->Enabled());
    asset->FindAction("A")->Disable();
    EXPECT_TRUE(map->Enabled()) << "a map is enabled while any action is";
    map->Disable();
    EXPECT_FALSE(map->Enabled());
    // The asset's state follows its maps, and M is the only one.
    EXPECT_FALSE(asset->Enabled());
}

TEST_F(ActionEnable, ActionDisabledInItsOwnCallbackStopsCleanly)
{
    auto asset = MakeAsset({{"Act"}}, {{"Act", "<Keyboard>/a", "", ""}});
    Action& action = *asset->FindAction("Act");
    action.Enable();
    std::vector<std::string> calls;
    action.Started.Add(
        [&](const CallbackContext&)
        {
            calls.push_back("started");
            // Disable raises canceled from inside the started callback. A plain press would go on
            // to performed in the same frame, so the dispatch has to notice the change before it
            // continues.
            action.Disable();
        });
    action.Performed.Add([&](const CallbackContext&) { calls.push_back("performed"); });
    action.Canceled.Add([&](const CallbackContext&) { calls.push_back("canceled"); });
    SyntheticInput::PressKey(Key::A);
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"started", "canceled"}));
    EXPECT_FALSE(action.Enabled());
}

TEST_F(ActionEnable, AssetDestroyedInsideACallbackEndsTheDispatch)
{
    auto asset = MakeAsset({{"Act"}, {"Other"}}, {{"Act", "<Keyboard>/a", "", ""}, {"Other", "<Keyboard>/a", "", ""}});
    asset->Enable();
    // Resetting the asset destroys the action whose callback is running, and with it Other, which
    // is bound to the same key. The dispatch must not touch either once the callback returns.
    asset->FindAction("Act")->Started.Add([&](const CallbackContext&) { asset.reset(); });
    SyntheticInput::PressKey(Key::A);
    EXPECT_NO_FATAL_FAILURE(Frame());
    EXPECT_EQ(asset, nullptr);
}

TEST_F(ActionEnable, ThrowingCallbackIsLoggedAndTheRestRun)
{
    Engine::Core::Log::ScopedCapture log;
    auto asset = MakeAsset({{"Act"}}, {{"Act", "<Keyboard>/a", "", ""}});
    Action& action = *asset->FindAction("Act");
    action.Enable();
    int after = 0;
    // The exception must not end the dispatch: the second handler still runs, and the log names
    // the action by map and name.
    action.Performed.Add([](const CallbackContext&) { throw std::runtime_error("handler failed"); });
    action.Performed.Add([&](const CallbackContext&) { ++after; });
    SyntheticInput::PressKey(Key::A);
    Frame();
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Error, "[Input] Action 'M/Act'"));
}

TEST_F(ActionEnable, RemovingTheDeviceCancelsWhatItDrove)
{
    auto asset = MakeAsset({{"Act"}}, {{"Act", "<Gamepad>/buttonSouth", "", ""}});
    Action& action = *asset->FindAction("Act");
    action.Enable();
    Recorder recorder(action);
    SyntheticInput::PressGamepad(GamepadButton::South);
    Frame();
    // No release is sent, so canceled can come only from the removal, one frame after the press.
    SyntheticInput::RemoveDevice(DeviceKind::Gamepad);
    Frame();
    EXPECT_EQ(recorder.calls, (std::vector<Call>{{"started", 0.0}, {"performed", 0.0}, {"canceled", kFrame}}));
}

} // namespace
