/*
 * Runs input through the engine's own frame loop instead of the fixture's Frame, with a manual
 * clock so that time moves only when a test says so. SetUp installs the input module into a
 * freshly reset engine, and each Step then runs one frame.
 */
#include "InputTestSupport.h"

#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/FrameHooks.h"
#include "platform/input/InputModule.h"
#include "platform/input/Keyboard.h"

#include <memory>

using namespace Engine::Input;
using namespace InputTest;
namespace World = Engine::World;

namespace
{

// The input update runs in the frame loop's input step, timed on the unscaled frame clock.
class InputFrameLoop : public InputFixture
{
  protected:
    // The clock goes in before the engine is reset, so the frames run on test time from the start.
    // One frame is run here so that a test's first Step isn't the first frame after the reset.
    void SetUp() override
    {
        InputFixture::SetUp();
        Engine::Core::Clock::SetProvider(clock);
        World::ResetEngineForTests();
        InputModule::Install();
        World::FrameLoop::RunFrame();
    }
    void TearDown() override
    {
        World::ResetEngineForTests();
        Engine::Core::Clock::SetProvider(nullptr);
        InputFixture::TearDown();
    }
    // Time moves first, so the frame sees the whole step as elapsed.
    void Step(double seconds)
    {
        clock->AdvanceSeconds(seconds);
        World::FrameLoop::RunFrame();
    }

    std::shared_ptr<Engine::Core::ManualClock> clock = std::make_shared<Engine::Core::ManualClock>();
};

TEST_F(InputFrameLoop, HoldPerformsOnceHeldLongEnoughInFrames)
{
    auto asset = MakeAsset({{"Hold"}}, {{"Hold", "<Keyboard>/space", "Hold", ""}});
    Action& hold = *asset->FindAction("Hold");
    hold.Enable();
    Recorder recorder(hold);
    SyntheticInput::PressKey(Key::Space);
    Step(0.25);
    ASSERT_NE(Keyboard::Current(), nullptr);
    EXPECT_TRUE(Keyboard::Current()->GetKey(Key::Space).WasPressedThisFrame());
    ASSERT_EQ(recorder.calls.size(), 1u);
    const double pressedAt = recorder.calls[0].time;
    Step(0.25); // 0.25 s held
    EXPECT_EQ(recorder.calls.size(), 1u);
    EXPECT_FALSE(Keyboard::Current()->GetKey(Key::Space).WasPressedThisFrame());
    Step(0.25); // 0.5 s held: past the 0.4 s default
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[1].phase, "performed");
    // Performed carries the time of the frame that found the hold complete, 0.5 s after the press,
    // not the 0.4 s at which it fell due.
    EXPECT_NEAR(recorder.calls[1].time - pressedAt, 0.5, 1e-6);
}

TEST_F(InputFrameLoop, InstallIsIdempotent)
{
    // SetUp has already installed the module, so these two make three. If each added its own
    // update, one Step would raise the count by 3 instead of 1.
    InputModule::Install();
    InputModule::Install();
    const uint64_t before = InputSystem::UpdateCount();
    Step(0.1);
    EXPECT_EQ(InputSystem::UpdateCount(), before + 1);
}

} // namespace
