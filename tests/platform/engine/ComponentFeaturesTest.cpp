/*
 * Covers component behaviour that depends on the frame loop: transform replacement, reset
 * callbacks, delayed and chained destruction, coroutines that outlive their component, and
 * real-time delays. Small test components expose what the engine does to them, and the shared
 * trace records destroy order. Time moves only through Step, which advances the manual clock and
 * runs a frame, so each deadline can be worked out by adding up the steps.
 */
#include "Recorder.h"

#include "platform/core/Errors.h"
#include "platform/engine/CancellationTokenSource.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TaskCompletionSource.h"
#include "platform/engine/Tasks.h"
#include "platform/engine/Time.h"

#include <thread>

using namespace Engine;
using namespace Engine::World;
using Strings = std::vector<std::string>;

namespace
{

class ComponentFeaturesTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The trace is one static list for the whole program, so entries of an earlier test would
        // show up in this one.
        Trace().clear();
    }
};

class PanelRect : public Transform
{
  public:
    float width = 100;

    // The source may be a plain Transform, in which case the cast gives null and width keeps its
    // current value. Without this override a clone would have the default 100 instead of the
    // original's width.
    void CopyFrom(const Transform& other) override
    {
        Transform::CopyFrom(other);
        if (auto* rect = dynamic_cast<const PanelRect*>(&other))
            width = rect->width;
    }
};

class Panel : public Component
{
  protected:
    // Adding a Panel makes the object swap its transform for this type. The test registers
    // PanelRect with Transform before it adds the component.
    std::type_index TransformType() const override { return typeid(PanelRect); }
};

class Resettable : public Component
{
  public:
    int resets = 0;

  protected:
    void OnReset() override { ++resets; }
};

// A member coroutine of a component: its frame pins the component while it waits.
class Waiter : public Component
{
  public:
    Task<> WaitFor(Task<> other)
    {
        co_await other;
        // This line and the next go through the component itself, so its memory has to outlast
        // DestroyNow until the frame has finished.
        seenAlive = IsAlive();
        resumed = true;
    }
    bool resumed = false;
    bool seenAlive = true;
};

} // namespace

TEST_F(ComponentFeaturesTest, UiComponentsGetTheirTransformTypeAndClonesKeepIt)
{
    LoadScene("Main", [](Scene&) {});
    auto& parent = SceneObject::Create("Parent");
    auto& o = SceneObject::Create("Panel", parent);
    auto& child = SceneObject::Create("Child", o);
    o.Transform().SetLocalPosition({1, 2, 3});
    Ref<Transform> before = &o.Transform();
    Transform::RegisterType<PanelRect>();
    o.AddComponent<Panel>();
    auto* rect = dynamic_cast<PanelRect*>(&o.Transform());
    ASSERT_NE(rect, nullptr);
    // The swap creates a new transform and the old one dies, so pointers and Refs taken before
    // AddComponent must be fetched again. Parent, children and local position are carried over.
    EXPECT_FALSE(before.IsAlive());
    EXPECT_EQ(rect->Parent(), &parent.Transform());
    EXPECT_EQ(&rect->GetChild(0), &child.Transform());
    EXPECT_EQ(child.Transform().Parent(), rect);
    EXPECT_EQ(rect->LocalPosition(), Math::Vector3(1, 2, 3));
    rect->width = 42;
    SceneObject& copy = Instantiate(o);
    auto* copyRect = dynamic_cast<PanelRect*>(&copy.Transform());
    ASSERT_NE(copyRect, nullptr);
    EXPECT_EQ(copyRect->width, 42);
}

TEST_F(ComponentFeaturesTest, BuildersCallOnResetRunTimeAddsDoNot)
{
    Resettable* built = nullptr;
    LoadScene("Main", [&built](Scene&) { built = SceneObject::Create("Built").AddComponent<Resettable>(); });
    // A component added inside a scene builder gets OnReset once; one added after the load, as
    // below, gets none.
    EXPECT_EQ(built->resets, 1);
    EXPECT_EQ(SceneObject::Create("Later").AddComponent<Resettable>()->resets, 0);
}

TEST_F(ComponentFeaturesTest, DelayedDestroyWaitsForScaledTime)
{
    LoadScene("Main", [](Scene&) {});
    auto& o = SceneObject::Create("Burst");
    AddRecorder(o, "burst");
    Ref<SceneObject> handle = &o;
    Destroy(o, 0.5f);
    // The object is not marked as pending until the delay has run out, so until then it counts as
    // an ordinary live object.
    EXPECT_FALSE(o.IsPendingDestroy());
    // Two steps make 0.4 s of scaled time, short of 0.5. The five steps at scale zero add nothing,
    // and the last 0.2 s brings the total to 0.6.
    Step(2, 0.2);
    EXPECT_TRUE(handle.IsAlive());
    Time::SetTimeScale(0.0f);
    Step(5, 0.2);
    EXPECT_TRUE(handle.IsAlive());
    Time::SetTimeScale(1.0f);
    Step(1, 0.2);
    EXPECT_FALSE(handle.IsAlive());
    EXPECT_EQ(TraceOf({"Destroy"}), Strings{"burst.Destroy"});
}

TEST_F(ComponentFeaturesTest, DestroysRequestedDuringTheFlushRunInTheSameFlush)
{
    Ref<SceneObject> second;
    LoadScene("Main",
              [&second](Scene&)
              {
                  auto& first = SceneObject::Create("First");
                  second = &SceneObject::Create("Second");
                  // Asks for the second destroy while the first one's callback is still running
                  // inside the flush.
                  AddRecorder(first, "first").onDestroy = [&second](Recorder&) { Destroy(*second); };
                  AddRecorder(*second, "second");
              });
    Destroy(*FindObject("First"));
    // A single frame must be enough for both; a flush that worked on a fixed copy of its list
    // would leave the second object for the next frame.
    Step();
    EXPECT_FALSE(second.IsAlive());
    EXPECT_EQ(TraceOf({"Destroy"}), (Strings{"first.Destroy", "second.Destroy"}));
}

TEST_F(ComponentFeaturesTest, AMemberTaskOfADestroyedComponentResumesSafely)
{
    LoadScene("Main", [](Scene&) {});
    auto* waiter = SceneObject::Create("Waiter").AddComponent<Waiter>();
    TaskCompletionSource<> gate;
    Task<> running = waiter->WaitFor(gate.Task());
    Ref<Waiter> ref = waiter;
    // Takes effect at once, without waiting for the end of the frame, so the Ref is dead while the
    // coroutine still waits on the gate.
    DestroyNow(waiter->Object());
    EXPECT_FALSE(ref.IsAlive());
    gate.SetResult();
    Step();
    // The frame resumed on the pinned, dead component.
    EXPECT_TRUE(running.IsCompletedSuccessfully());
}

TEST_F(ComponentFeaturesTest, CancelAfterAndDelayFollowTheRealClock)
{
    LoadScene("Main", [](Scene&) {});
    CancellationTokenSource source;
    source.CancelAfter(std::chrono::milliseconds(100));
    // Re-arming replaces the first deadline.
    source.CancelAfter(250);
    Task<> delay = Delay(std::chrono::milliseconds(200));
    // At 150 ms the first deadline of 100 ms has passed without a cancel, which proves it was
    // replaced. At 210 ms the 200 ms delay is done, and at 260 ms the 250 ms deadline has fired.
    Step(1, 0.15);
    EXPECT_FALSE(source.IsCancellationRequested());
    EXPECT_FALSE(delay.IsCompleted());
    Step(1, 0.06);
    EXPECT_TRUE(delay.IsCompletedSuccessfully());
    EXPECT_FALSE(source.IsCancellationRequested());
    Step(1, 0.05);
    EXPECT_TRUE(source.IsCancellationRequested());

    // Delay is on real time, not on the scaled frame time.
    Time::SetTimeScale(0.0f);
    Task<> frozen = DelaySeconds(0.1);
    Step(1, 0.2);
    EXPECT_TRUE(frozen.IsCompletedSuccessfully());
}

TEST_F(ComponentFeaturesTest, RunOrPostRunsAtOnceOnTheMainThreadAndPostsFromOthers)
{
    std::vector<std::string> order;
    MainThread::RunOrPost([&order] { order.push_back("inline"); });
    std::thread worker(
        [&order]
        {
            EXPECT_FALSE(MainThread::IsMainThread());
            MainThread::RunOrPost([&order] { order.push_back("posted"); });
        });
    // Joining first means the post has been made and no other thread is running when the list is
    // read. The worker never touches the list itself; its callback does so in Drain.
    worker.join();
    EXPECT_EQ(order, Strings{"inline"});
    MainThread::Drain();
    EXPECT_EQ(order, (Strings{"inline", "posted"}));
}
