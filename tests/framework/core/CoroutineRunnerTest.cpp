/*
 * Checks the single shared CoroutineRunner: it is made at start-up, it drives routines passed to
 * the static Run as the host steps, and it refuses new ones after quit. The fixture resets the
 * statics, registers the types and starts an empty scene, so the runner already exists when a test
 * body begins. CountFrames serves as the probe, because its counter stands still once its routine
 * is stopped.
 */
#include "framework/core/CoroutineRunner.h"

#include "framework/core/CoreModule.h"
#include "platform/app/TestHost.h"
#include "platform/core/Errors.h"
#include "platform/engine/AppCallbacks.h"
#include "platform/engine/Find.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"

#include <gtest/gtest.h>

namespace DIVovoziDozo
{
namespace
{

using Engine::World::Routine;

// Loops forever, so it ends only from outside. The counter is held by reference and must outlive
// the last resume.
Routine CountFrames(int& frames)
{
    for (;;)
    {
        ++frames;
        co_await Engine::World::Wait::NextFrame();
    }
}

class CoroutineRunnerTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        CoreModule::ResetStatics();
        CoreModule::RegisterTypes();
        Engine::World::Scenes::Register("RunnerTestScene", [](Engine::World::Scene&) {});
        host.Start("RunnerTestScene");
        host.Step();
    }
    void TearDown() override { CoreModule::ResetStatics(); }

    Engine::App::TestHost host;
};

TEST_F(CoroutineRunnerTest, StartUpHookMakesOneHiddenPersistentRunner)
{
    CoroutineRunner* runner = CoroutineRunner::Instance();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->Object().Name(), CoroutineRunner::RunnerName);
    EXPECT_TRUE(runner->Object().Hidden());
    EXPECT_TRUE(runner->Object().Scene().IsPersistent());

    int frames = 0;
    auto handle = CoroutineRunner::Run(CountFrames(frames));
    host.Step(3);
    // One count inside Run plus one for each of the three steps makes 4.
    EXPECT_EQ(frames, 4) << "the first segment runs inside Run";
    CoroutineRunner::Stop(handle);
    host.Step(2);
    EXPECT_EQ(frames, 4);
}

TEST_F(CoroutineRunnerTest, SecondRunnerDestroysItsOwnObjectAndRoutinesGoToTheFirst)
{
    CoroutineRunner* first = CoroutineRunner::Instance();
    auto& intruder = Engine::World::SceneObject::Create("Intruder");
    intruder.AddComponent<CoroutineRunner>();
    // A tracked reference can still be asked about the object after its destruction, which the
    // plain reference cannot.
    Engine::World::Ref<Engine::World::SceneObject> intruderRef(&intruder);
    host.Step();
    EXPECT_FALSE(intruderRef.IsAlive());
    EXPECT_EQ(CoroutineRunner::Instance(), first);

    int frames = 0;
    CoroutineRunner::Run(CountFrames(frames));
    // Run has to use the existing runner instead of making another.
    EXPECT_EQ(Engine::World::FindAll<CoroutineRunner>().size(), 1u);
}

TEST_F(CoroutineRunnerTest, AfterQuitRunRefusesWhileStopStillWorks)
{
    int frames = 0;
    auto handle = CoroutineRunner::Run(CountFrames(frames));
    Engine::World::AppCallbacks::SendQuit();

    try
    {
        int ignored = 0;
        CoroutineRunner::Run(CountFrames(ignored));
        FAIL() << "Run after quit must refuse";
    }
    catch (const Engine::Core::InvalidOperationError& e)
    {
        EXPECT_EQ(e.Message(), "CoroutineRunner is shutting down.");
    }
    // A handle obtained before the quit can still be stopped, and neither call may throw.
    CoroutineRunner::Stop(handle);
    CoroutineRunner::StopAll();
    // Read after the stops, so the comparison covers only the steps that follow.
    const int stoppedAt = frames;
    host.Step(2);
    EXPECT_EQ(frames, stoppedAt);
}

TEST_F(CoroutineRunnerTest, NullRoutineIsAnArgumentError)
{
    try
    {
        CoroutineRunner::Run(Routine());
        FAIL();
    }
    catch (const Engine::Core::ArgumentNullError& e)
    {
        EXPECT_EQ(e.ParamName(), "routine");
    }
    // Unlike an empty routine, an empty handle is accepted without an error.
    CoroutineRunner::Stop({});
}

} // namespace
} // namespace DIVovoziDozo
