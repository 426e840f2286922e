/*
 * Runs tweens from the engine's own frame loop instead of calling the update by hand, to check how
 * they interact with engine time, object destruction and transforms. The clock is manual, so a
 * step is exactly one 0.1 s frame. A tween made between frames uses its first step to read its
 * start value and moves from the second, which is why step counts here are one more than the
 * duration suggests.
 */
#include "platform/engine/Destroy.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/tween/TweenModule.h"
#include "platform/tween/Tweens.h"
#include "tests/platform/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Engine::Tween;
using Engine::Math::Vector3;
namespace World = Engine::World;

namespace
{

// Tweens driven by the engine's frame loop on a manual clock, 0.1 s a frame.
class TweenFrameLoop : public EngineTest
{
  protected:
    TweenFrameLoop() { frameSeconds = 0.1; }

    // The module has to be installed before the first frame runs. That frame is spent here, so a
    // test's first step is an ordinary one.
    void SetUp() override
    {
        EngineTest::SetUp();
        TweenModule::Install();
        World::FrameLoop::RunFrame(); // the clock's first frame
    }
    void TearDown() override
    {
        Tweens::KillAll();
        EngineTest::TearDown();
    }
};

TEST_F(TweenFrameLoop, TransformTweenStartsThisFrameAndAdvancesFromTheNext)
{
    World::SceneObject& object = World::SceneObject::Create("Mover");
    object.Transform().SetPosition(Vector3(1.0f, 0.0f, 0.0f));
    Tweens::Move(object.Transform(), Vector3(11.0f, 0.0f, 0.0f), 1.0f).SetEase(Ease::Linear);
    Step();
    EXPECT_FLOAT_EQ(object.Transform().Position().x, 1.0f);
    Step();
    EXPECT_NEAR(object.Transform().Position().x, 2.0f, 1e-4f);
    // With the step above, these make ten advancing frames, or 1.0 s, which has to land on 11 and
    // remove the tween.
    for (int i = 0; i < 9; ++i)
    {
        Step();
    }
    EXPECT_FLOAT_EQ(object.Transform().Position().x, 11.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenFrameLoop, TimeScaleZeroFreezesScaledTweensOnly)
{
    World::SceneObject& a = World::SceneObject::Create("Scaled");
    World::SceneObject& b = World::SceneObject::Create("Unscaled");
    Tweens::LocalMove(a.Transform(), Vector3(1.0f, 0.0f, 0.0f), 1.0f).SetEase(Ease::Linear);
    Tweens::LocalMove(b.Transform(), Vector3(1.0f, 0.0f, 0.0f), 1.0f).SetEase(Ease::Linear).UseUnscaledTime();
    Step();
    // Set after the start step, so both tweens are already running. The two frozen frames still
    // give the unscaled one 0.2 s.
    World::Time::SetTimeScale(0.0f);
    Step();
    Step();
    EXPECT_FLOAT_EQ(a.Transform().LocalPosition().x, 0.0f);
    EXPECT_NEAR(b.Transform().LocalPosition().x, 0.2f, 1e-4f);
    // The time scale is global, so it is put back before the test ends.
    World::Time::SetTimeScale(1.0f);
}

TEST_F(TweenFrameLoop, DestroyedTargetEndsTheTweenAtTheNextStep)
{
    World::SceneObject& object = World::SceneObject::Create("Coin");
    int completed = 0;
    int killed = 0;
    Tween t = Tweens::Scale(object.Transform(), 2.0f, 1.0f).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    Step();
    Step();
    // Destroy only queues the object. The next frame removes it at its end, after tweens have
    // stepped, so the tween notices the dead target one frame later and ends with a kill but no
    // completion.
    World::Destroy(object);
    EXPECT_TRUE(t.IsActive()) << "the object lives until the frame's destroy flush";
    Step(); // flush at the end of this frame
    Step();
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
}

TEST_F(TweenFrameLoop, KillByTransformAndShakeEndsOnThePose)
{
    World::SceneObject& object = World::SceneObject::Create("Shaker");
    object.Transform().SetLocalPosition(Vector3(0.0f, 3.0f, 0.0f));
    Tween move = Tweens::LocalMove(object.Transform(), Vector3(5.0f, 3.0f, 0.0f), 1.0f);
    // Passing the transform finds tweens by their target. The move has not been stepped yet, so
    // the pose is still (0, 3, 0) when the shake starts.
    EXPECT_EQ(Tweens::Kill(object.Transform()), 1);
    EXPECT_FALSE(move.IsActive());
    Tweens::ShakePosition(object.Transform(), 0.5f, 0.5f);
    // One start step and 0.7 s of time outlast the 0.5 s shake. The comparisons below are exact:
    // the shake has to finish on the starting pose itself, with no leftover offset.
    for (int i = 0; i < 8; ++i)
    {
        Step();
    }
    const Vector3 p = object.Transform().LocalPosition();
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 3.0f);
    EXPECT_EQ(p.z, 0.0f);
}

} // namespace
