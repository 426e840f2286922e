/*
 * Pins down the order in which the engine runs component callbacks while objects are loaded,
 * switched on and off, and destroyed. Recorder components write entries such as "a1.Start" to the
 * shared trace, and hooks such as onCreate let a test act from inside a callback. LoadScene also
 * steps one frame, so the first Start and Update are usually in the trace when it returns. Most
 * tests then compare the trace, whole or filtered by callback, with a fixed list.
 */
#include "Recorder.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

using namespace Engine;
using namespace Engine::World;

namespace
{

class LifecycleTest : public EngineTest
{
  protected:
    // The trace is a static that outlives a test, so it is emptied once the base class has reset
    // the engine.
    void SetUp() override
    {
        EngineTest::SetUp();
        Trace().clear();
    }
};

// A type of its own, so that an execution order can be registered for it without changing the
// plain recorders. The fixed name allows adding it with AddComponent, which passes no arguments
// here.
class Early : public Recorder
{
  public:
    Early() : Recorder("early") {}
};

class Single : public Component
{
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(LifecycleTest, SceneLoadCreatesAndEnablesEveryComponentBeforeAnyStart)
{
    // The negative order puts Early ahead of the other recorders in creation and start as well as
    // in updates, although it is added last and on the second object.
    Core::TypeRegistry::Register<Early>("Tests.Early", "Tests").ExecutionOrder(-10);
    Scenes::SceneLoaded.Add([](Scene, LoadSceneMode) { Trace().push_back("SceneLoaded"); });
    LoadScene("Main",
              [](Scene&)
              {
                  auto& a = SceneObject::Create("A");
                  AddRecorder(a, "a1");
                  // The child gets its recorder before a2 is added, yet a2 is created first: an
                  // object's own components come before those of its children.
                  auto& child = SceneObject::Create("Child", a);
                  AddRecorder(child, "child");
                  AddRecorder(a, "a2");
                  auto& b = SceneObject::Create("B");
                  b.AddComponent<Early>();
              });
    const Strings expected = {"early.Create", "early.Enable", "a1.Create",   "a1.Enable",   "a2.Create",   "a2.Enable",
                              "child.Create", "child.Enable", "SceneLoaded", "early.Start", "a1.Start",    "a2.Start",
                              "child.Start",  "early.Update", "a1.Update",   "a2.Update",   "child.Update"};
    // Only the beginning is compared; whatever is traced later in the frame does not matter here.
    Strings head(Trace().begin(), Trace().begin() + static_cast<long>(expected.size()));
    EXPECT_EQ(head, expected);
}

TEST_F(LifecycleTest, ObjectsCreatedDuringCallbacksStartAtTheNextStartStep)
{
    struct Case
    {
        const char* in;
        int frameOfFirstStart; // frame (1-based) in which the new component's OnStart runs
    };
    // Objects made in OnCreate or OnStart are still in time for the start step of the same frame.
    // Updates come after that step, so an object made there starts in frame 2.
    const Case kCases[] = {{"Create", 1}, {"Start", 1}, {"Update", 2}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.in);
        // The cases share one fixture, so the engine and the trace are reset by hand between them.
        ResetEngineForTests();
        Trace().clear();
        auto spawn = [](Recorder&)
        {
            auto& made = SceneObject::Create("Made");
            AddRecorder(made, "made");
            Trace().push_back("made.AddReturned");
        };
        const std::string in = c.in;
        LoadScene(std::string("Spawner") + c.in,
                  [spawn, in](Scene&)
                  {
                      auto& r = AddRecorder(SceneObject::Create("Spawner"), "spawner");
                      if (in == "Create")
                          r.onCreate = spawn;
                      else if (in == "Start")
                          r.onStart = spawn;
                      else
                          r.onUpdate = [spawn, done = false](Recorder& self) mutable
                          {
                              // The flag lives in the closure, so of the two frames stepped only
                              // the first spawns an object.
                              if (!done)
                                  spawn(self);
                              done = true;
                          };
                  });
        // Created and enabled before AddComponent returned.
        auto it = std::find(Trace().begin(), Trace().end(), "made.AddReturned");
        ASSERT_NE(it, Trace().end());
        EXPECT_EQ(*(it - 2), "made.Create");
        EXPECT_EQ(*(it - 1), "made.Enable");
        // LoadScene has run exactly one frame so far, so a Start in the trace belongs to frame 1.
        const bool startedInFrameOne = std::count(Trace().begin(), Trace().end(), "made.Start") == 1;
        EXPECT_EQ(startedInFrameOne, c.frameOfFirstStart == 1);
        Step();
        // After the second frame the count is 1 in each case: the late object has started, and the
        // early ones have not started twice.
        EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "made.Start"), 1);
    }
}

TEST_F(LifecycleTest, DeactivatingInsideOnCreateSkipsTheCallerUntilActivation)
{
    SceneObject* object = nullptr;
    LoadScene("Overlay",
              [&object](Scene&)
              {
                  object = &SceneObject::Create("Overlay");
                  AddRecorder(*object, "before");
                  // The hook can be set after the recorder is added because, during a scene load,
                  // OnCreate waits until the builder has returned.
                  AddRecorder(*object, "caller").onCreate = [](Recorder& self) { self.Object().SetActive(false); };
                  AddRecorder(*object, "after");
              });
    // "before" was already enabled and is disabled again, "caller" is created but not enabled, and
    // "after" is not even created.
    EXPECT_EQ(Trace(), (Strings{"before.Create", "before.Enable", "caller.Create", "before.Disable"}));
    Trace().clear();
    object->SetActive(true);
    // Activation picks up where each component stopped: "caller" is not created a second time,
    // while "after" now gets both callbacks.
    EXPECT_EQ(Trace(), (Strings{"before.Enable", "caller.Enable", "after.Create", "after.Enable"}));
}

TEST_F(LifecycleTest, DestroyingTheOwnObjectInOnCreateStillEnablesButNeverStarts)
{
    Ref<SceneObject> handle;
    LoadScene("Duplicate",
              [&handle](Scene&)
              {
                  auto& o = SceneObject::Create("Duplicate");
                  handle = &o;
                  AddRecorder(o, "dup").onCreate = [](Recorder& self) { Destroy(self.Object()); };
              });
    // Destroy does not cut the creation short, so Enable still follows, and Disable and Destroy
    // come within the frame LoadScene steps. Start is missing because the object was already
    // marked.
    EXPECT_EQ(Trace(), (Strings{"dup.Create", "dup.Enable", "dup.Disable", "dup.Destroy"}));
    EXPECT_FALSE(handle.IsAlive());
    // The handle was given an address, yet it compares equal to null once its object is gone.
    EXPECT_TRUE(handle == nullptr);
}

TEST_F(LifecycleTest, DestroyDuringUpdateIsDeferredToTheEndOfTheFrame)
{
    Ref<SceneObject> victim;
    Ref<Recorder> victimRecorder;
    // Both flags begin with the value the checks reject, so the test fails if the hook never runs.
    bool foundAfterDestroy = true;
    bool aliveAfterDestroy = false;
    LoadScene("Update",
              [&](Scene&)
              {
                  auto& killer = SceneObject::Create("Killer");
                  auto& target = SceneObject::Create("Target");
                  AddRecorder(SceneObject::Create("TargetChild", target), "child");
                  victim = &target;
                  victimRecorder = &AddRecorder(target, "target");
                  AddRecorder(killer, "killer").onUpdate = [&](Recorder&)
                  {
                      // Keeps the hook harmless if it runs again once the target is marked or
                      // gone.
                      if (!victim.IsAlive() || victim->IsPendingDestroy())
                          return;
                      Destroy(*victim);
                      foundAfterDestroy = FindFirst<Recorder>() != nullptr && FindObject("Target") != nullptr;
                      // Destroy only marks the object: until the flush the handle stays alive and
                      // reports the pending state.
                      aliveAfterDestroy = victim.IsAlive() && victim->IsPendingDestroy();
                  };
              });
    EXPECT_FALSE(foundAfterDestroy);
    EXPECT_TRUE(aliveAfterDestroy);
    // The target's update in that same pass was skipped; destroy callbacks ran at the flush, parent first.
    EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "target.Update"), 0);
    auto tail = TraceOf({"Disable", "Destroy"});
    // The whole branch is disabled before anything in it is destroyed.
    EXPECT_EQ(tail, (Strings{"target.Disable", "child.Disable", "target.Destroy", "child.Destroy"}));
    EXPECT_FALSE(victim.IsAlive());
    EXPECT_EQ(victimRecorder.Get(), nullptr);
    // A dead reference gives null through Get but throws when it is dereferenced.
    EXPECT_THROW(victimRecorder->Enabled(), Core::MissingReferenceError);
}

TEST_F(LifecycleTest, EnabledFlagDrivesEnableAndDisableAndDelaysStart)
{
    Recorder* r = nullptr;
    LoadScene("Toggle",
              [&r](Scene&)
              {
                  r = &AddRecorder(SceneObject::Create("O"), "r");
                  r->SetEnabled(false);
              });
    // Created although disabled; never enabled or started.
    EXPECT_EQ(Trace(), Strings{"r.Create"});
    r->SetEnabled(true);
    // Enabling what is already enabled changes nothing, so the trace holds a single Enable.
    r->SetEnabled(true);
    // Start was held back while the component was disabled and runs in this frame.
    Step();
    r->SetEnabled(false);
    EXPECT_EQ(TraceOf({"Create", "Enable", "Start", "Disable"}),
              (Strings{"r.Create", "r.Enable", "r.Start", "r.Disable"}));
}

TEST_F(LifecycleTest, AddComponentOnAnInactiveObjectWaitsForActivation)
{
    // With a scene already loaded, a component added to an active object would be created at once;
    // the inactive objects here show the exception.
    LoadScene("Empty", [](Scene&) {});
    auto& o = SceneObject::Create("O");
    o.SetActive(false);
    AddRecorder(o, "late");
    EXPECT_TRUE(Trace().empty());
    // Never activated and destroyed: neither OnDisable nor OnDestroy.
    auto& other = SceneObject::Create("Other");
    other.SetActive(false);
    AddRecorder(other, "never");
    DestroyNow(other);
    o.SetActive(true);
    // Covers both objects: "late" gets its callbacks on activation, and "never" has left no entry
    // at all.
    EXPECT_EQ(Trace(), (Strings{"late.Create", "late.Enable"}));
}

TEST_F(LifecycleTest, SecondSingleInstanceComponentIsRefused)
{
    Core::TypeRegistry::Register<Single>("Tests.Single", "Tests").SingleInstance();
    LoadScene("Empty", [](Scene&) {});
    Core::Log::ScopedCapture capture;
    auto& o = SceneObject::Create("O");
    EXPECT_NE(o.AddComponent<Single>(), nullptr);
    // A refusal shows as a null pointer and one logged error, not as an exception, so callers have
    // to check the result.
    EXPECT_EQ(o.AddComponent<Single>(), nullptr);
    EXPECT_EQ(o.GetComponents<Single>().size(), 1u);
    EXPECT_EQ(capture.Count(Core::LogType::Error), 1u);
}

TEST_F(LifecycleTest, UpdatesRunInExecutionOrderThenFirstEnableOrder)
{
    Core::TypeRegistry::Register<Early>("Tests.Early", "Tests").ExecutionOrder(-10);
    LoadScene("Order",
              [](Scene&)
              {
                  AddRecorder(SceneObject::Create("A"), "a");
                  AddRecorder(SceneObject::Create("B"), "b");
              });
    // Added later but with a lower execution order: updates first from the next frame on.
    SceneObject::Create("E").AddComponent<Early>();
    // Drops the entries of the load frame, in which Early did not exist yet.
    Trace().clear();
    Step();
    EXPECT_EQ(TraceOf({"Update"}), (Strings{"early.Update", "a.Update", "b.Update"}));
}

TEST_F(LifecycleTest, CallbackErrorsAreLoggedAndTheFrameGoesOn)
{
    Core::Log::ScopedCapture capture;
    LoadScene("Faulty",
              [](Scene&)
              {
                  AddRecorder(SceneObject::Create("Bad"), "bad").onUpdate = [](Recorder&)
                  { throw Core::InvalidOperationError("[TEST] update failed"); };
                  // Enabled after "bad", so its update comes after the one that throws and shows
                  // that the pass went on.
                  AddRecorder(SceneObject::Create("Good"), "good");
              });
    EXPECT_TRUE(capture.Contains("[TEST] update failed"));
    EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "good.Update"), 1);
}

TEST_F(LifecycleTest, ComponentEnabledDuringUpdateFirstUpdatesNextFrame)
{
    Recorder* late = nullptr;
    LoadScene("Snapshot",
              [&late](Scene&)
              {
                  auto& first = AddRecorder(SceneObject::Create("First"), "first");
                  late = &AddRecorder(SceneObject::Create("Second"), "second");
                  first.onUpdate = [&late](Recorder&)
                  {
                      // Switching off and on again makes the component count as newly enabled,
                      // which takes it out of the update pass already running.
                      late->SetEnabled(false);
                      late->SetEnabled(true);
                  };
              });
    EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "second.Update"), 0);
    Step();
    // The hook toggles it again in this frame, so it is put off once more.
    EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "second.Update"), 0);
    late->SetEnabled(true);
    Trace().clear();
    // No more toggling: it updates again.
    auto* first = FindObject("First")->GetComponent<Recorder>();
    // Removing the hook ends the toggling, and the next frame gives "second" its one update.
    first->onUpdate = nullptr;
    Step();
    EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "second.Update"), 1);
}
