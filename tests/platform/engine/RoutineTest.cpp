/*
 * Checks how coroutines owned by a component start, wait, stop and fail, by stepping the engine
 * frame by frame. The small routines at the top write frame numbers, counts or text through raw
 * pointers into a test's locals, and the tests compare these between calls to Step. An accepted
 * routine runs to its first real wait inside StartRoutine, so its first value is there before the
 * engine steps again. The fixture supplies an empty scene and one object with a Host, for tests
 * that don't build their own owner.
 */
#include "Recorder.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"
#include "platform/engine/TaskCompletionSource.h"
#include "platform/engine/Time.h"

using namespace Engine;
using namespace Engine::World;

namespace
{

// Adds nothing to Component; it only serves as an owner for routines.
class Host : public Component
{
};

class RoutineTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Trace().clear();
        LoadScene("Main", [](Scene&) {});
        object = &SceneObject::Create("Host");
        host = object->AddComponent<Host>();
    }

    SceneObject* object = nullptr;
    Host* host = nullptr;
};

// One entry in frames means the wait has not resumed, two mean it has, and the second is the frame
// in which it did. The wait is taken by value so that it lives in the coroutine frame; frames is
// only pointed to and must outlive the routine.
template <class W> Routine WaitOnce(W wait, std::vector<std::int64_t>* frames)
{
    frames->push_back(Time::FrameIndex());
    co_await wait;
    frames->push_back(Time::FrameIndex());
}

// Never ends by itself. The count is one for the start plus one for each resumed frame, so a count
// that stands still shows that the routine has stopped.
Routine Counter(int* count)
{
    for (;;)
    {
        ++*count;
        co_await Wait::NextFrame();
    }
}

Routine Child(std::vector<std::string>* trace, bool fail)
{
    trace->push_back("child start");
    co_await Wait::NextFrame();
    // Thrown after the wait, so the error comes up during a Step and not inside StartRoutine.
    if (fail)
        throw Core::InvalidOperationError("[TEST] child failed");
    trace->push_back("child end");
}

Routine Parent(std::vector<std::string>* trace, bool fail)
{
    trace->push_back("parent start");
    // The child runs at once up to its own wait. The parent goes on in the same step in which the
    // child ends, and not at all if the child throws.
    co_await Child(trace, fail);
    trace->push_back("parent after child");
}

} // namespace

TEST_F(RoutineTest, WaitsResumeInTheExpectedFrame)
{
    struct Case
    {
        const char* name;
        std::function<Routine(std::vector<std::int64_t>*)> make;
        std::int64_t resumeFrame; // -1: not within the stepped frames
        float timeScale = 1.0f;
    };
    TaskCompletionSource<int> answer;
    bool flag = false;
    // The wait begins in frame 1 and each frame lasts 0.25 s, so half a second is over in frame 3
    // (1 + 0.5 / 0.25). Zero seconds still costs a frame, while zero frames and a finished task go
    // on within frame 1.
    const Case kCases[] = {
        {"next frame", [](auto* f) { return WaitOnce(Wait::NextFrame(), f); }, 2},
        {"three frames", [](auto* f) { return WaitOnce(Wait::Frames(3), f); }, 4},
        {"zero frames", [](auto* f) { return WaitOnce(Wait::Frames(0), f); }, 1},
        {"half a second", [](auto* f) { return WaitOnce(Wait::Seconds(0.5f), f); }, 3},
        {"zero seconds", [](auto* f) { return WaitOnce(Wait::Seconds(0.0f), f); }, 2},
        {"scaled time frozen", [](auto* f) { return WaitOnce(Wait::Seconds(0.5f), f); }, -1, 0.0f},
        {"real time ignores the scale", [](auto* f) { return WaitOnce(Wait::RealSeconds(0.5f), f); }, 3, 0.0f},
        {"end of this frame", [](auto* f) { return WaitOnce(Wait::EndOfFrame(), f); }, 1},
        {"until", [&flag](auto* f) { return WaitOnce(Wait::Until([&flag] { return flag; }), f); }, 3},
        {"while", [&flag](auto* f) { return WaitOnce(Wait::While([&flag] { return !flag; }), f); }, 3},
        {"task", [&answer](auto* f) { return WaitOnce(answer.Task(), f); }, 3},
        {"finished task", [](auto* f) { return WaitOnce(Task<int>::FromResult(1), f); }, 1},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Starts the frame count afresh, so that the same resume frames hold for each case. The
        // source has to be replaced as well, because it can be completed only once; the "task"
        // case captures it by reference and so sees the new one.
        ResetEngineForTests();
        answer = TaskCompletionSource<int>();
        flag = false;
        std::vector<std::int64_t> frames;
        // Started in OnStart of frame 1 (the scene's first frame), with 0.25 s frames.
        Scenes::Register("Waits",
                         [&](Scene&) {
                             AddRecorder(SceneObject::Create("O"), "r").onStart = [&](Recorder& self)
                             { StartRoutine(self, c.make(&frames)); };
                         });
        Scenes::LoadAsync("Waits");
        Time::SetTimeScale(c.timeScale);
        for (int frame = 1; frame <= 5; ++frame)
        {
            // Set before the step that runs frame 3, so frame 3 is the first that can see the flag
            // or the result.
            if (frame == 3)
            {
                flag = true;
                answer.TrySetResult(1);
            }
            Step(1, 0.25);
        }
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.front(), 1);
        if (c.resumeFrame < 0)
        {
            EXPECT_EQ(frames.size(), 1u);
        }
        else
        {
            ASSERT_EQ(frames.size(), 2u);
            EXPECT_EQ(frames.back(), c.resumeFrame);
        }
    }
}

TEST_F(RoutineTest, OwnershipEndsOnDeactivationAndDestroyButNotOnDisable)
{
    struct Case
    {
        const char* name;
        std::function<void(SceneObject&, Host&)> act;
        bool keepsRunning;
    };
    // Disabling the component is the only case here that leaves the routine running.
    const Case kCases[] = {
        {"component disabled", [](SceneObject&, Host& h) { h.SetEnabled(false); }, true},
        {"object deactivated", [](SceneObject& o, Host&) { o.SetActive(false); }, false},
        {"parent deactivated", [](SceneObject& o, Host&) { o.Transform().Parent()->Object().SetActive(false); }, false},
        {"object destroyed", [](SceneObject& o, Host&) { Destroy(o); }, false},
        {"component destroyed", [](SceneObject&, Host& h) { Destroy(h); }, false},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        auto& parent = SceneObject::Create("Parent");
        auto& o = SceneObject::Create("O", parent);
        auto* h = o.AddComponent<Host>();
        int count = 0;
        RoutineHandle handle = StartRoutine(*h, Counter(&count));
        EXPECT_EQ(count, 1);
        Step();
        EXPECT_EQ(count, 2);
        c.act(o, *h);
        Step(2);
        EXPECT_EQ(handle.IsRunning(), c.keepsRunning);
        // The count is 2 when the action runs. Two more steps bring it to 4 if the routine lives
        // on; otherwise it stays at 2, which also shows that no last resume slips in after a
        // deferred Destroy.
        EXPECT_EQ(count, c.keepsRunning ? 4 : 2);
        // The routine of the disabled case is still running and points to this pass's count, so
        // its owner has to go before count leaves scope.
        DestroyNow(parent);
    }
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused)
{
    Core::Log::ScopedCapture capture;
    object->SetActive(false);
    int count = 0;
    RoutineHandle handle = StartRoutine(*host, Counter(&count));
    EXPECT_FALSE(handle.IsValid());
    // Refused before the body runs at all: not even the part ahead of the first wait is executed.
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(capture.Contains(Core::LogType::Warning, "inactive"));
}

TEST_F(RoutineTest, StopRoutineAndStopAllRoutines)
{
    int a = 0, b = 0;
    RoutineHandle ha = StartRoutine(*host, Counter(&a));
    RoutineHandle hb = host->StartRoutine(Counter(&b));
    StopRoutine(ha);
    // Stopping a routine twice has no effect, and neither has stopping an empty handle, as at the
    // end of this test.
    StopRoutine(ha);
    Step();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    host->StopAllRoutines();
    Step();
    EXPECT_EQ(b, 2);
    EXPECT_FALSE(hb.IsRunning());
    StopRoutine(RoutineHandle());
}

TEST_F(RoutineTest, NestedRoutinesRunToCompletionAndFailTogether)
{
    std::vector<std::string> trace;
    StartRoutine(*host, Parent(&trace, false));
    EXPECT_EQ(trace, (std::vector<std::string>{"parent start", "child start"}));
    Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"parent start", "child start", "child end", "parent after child"}));

    Core::Log::ScopedCapture capture;
    trace.clear();
    RoutineHandle failing = StartRoutine(*host, Parent(&trace, true));
    Step(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"parent start", "child start"}));
    EXPECT_FALSE(failing.IsRunning());
    // Counts the entries instead of just looking for one: the error passes through both child and
    // parent but must be logged once.
    std::size_t logged = 0;
    for (const auto& e : capture.Entries())
        if (e.text.find("[TEST] child failed") != std::string::npos)
            ++logged;
    EXPECT_EQ(logged, 1u);

    // Stopping the parent stops the child inside it.
    trace.clear();
    RoutineHandle stopped = StartRoutine(*host, Parent(&trace, false));
    StopRoutine(stopped);
    Step(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"parent start", "child start"}));
}

TEST_F(RoutineTest, AFaultedTaskEndsTheRoutineWithALog)
{
    Core::Log::ScopedCapture capture;
    TaskCompletionSource<> tcs;
    std::vector<std::int64_t> frames;
    StartRoutine(*host, WaitOnce(tcs.Task(), &frames));
    tcs.SetException(Core::TimeoutError("[TEST] timed out"));
    Step();
    // The error is thrown at the co_await, so the second push_back is never reached.
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_TRUE(capture.Contains("[TEST] timed out"));
}

TEST_F(RoutineTest, InvokeLaterRunsOnScaledTimeAndBelongsToItsOwner)
{
    std::vector<std::int64_t> calls;
    InvokeLater(
        *host, [&calls] { calls.push_back(Time::FrameIndex()); }, 0.0f);
    InvokeLater(
        *host, [&calls] { calls.push_back(Time::FrameIndex() * 100); }, 0.4f);
    // The calls are made in frame 1. A delay of 0 runs in frame 2, and 0.4 s, which lies between
    // one and two frames of 0.25 s, runs in frame 3; the factor of 100 tells the two callbacks
    // apart.
    Step(4, 0.25);
    EXPECT_EQ(calls, (std::vector<std::int64_t>{2, 300}));

    int later = 0;
    InvokeLater(
        *host, [&later] { ++later; }, 0.25f);
    // The call would be due in the next frame, but it ends with its owner's object, as a routine
    // does.
    object->SetActive(false);
    Step(3, 0.25);
    EXPECT_EQ(later, 0);
}

TEST_F(RoutineTest, ARoutineThatDestroysItsOwnObjectCanStillReadItsOwner)
{
    bool aliveAfter = true;
    auto selfDestroy = [](Host* self, bool* alive) -> Routine
    {
        // Moves the destruction into a Step, so that the Ref below is still taken from a living
        // host.
        co_await Wait::NextFrame();
        DestroyNow(self->Object());
        *alive = self->IsAlive();
        // The owner is gone, so this wait must never resume; if it did, the next line would turn
        // the flag back to true and fail the test.
        co_await Wait::NextFrame();
        *alive = true;
    };
    StartRoutine(*host, selfDestroy(host, &aliveAfter));
    Ref<Host> ref = host;
    Step(3);
    EXPECT_FALSE(aliveAfter);
    EXPECT_FALSE(ref.IsAlive());
    EXPECT_EQ(detail::RunningRoutineCount(), 0u);
}
