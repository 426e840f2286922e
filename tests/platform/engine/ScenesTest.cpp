/*
 * Checks loading, activating and unloading scenes, and the order of the events this causes. The
 * fixture registers three scenes, each building one root object with a Recorder, and adds handlers
 * for the scene events that write to the same trace as the recorders. Component callbacks and
 * scene events can therefore be compared in a single sequence. LoadAsync and UnloadAsync only
 * queue work, so the tests call Step to have it carried out, and they clear the trace before the
 * part they look at.
 */
#include "Recorder.h"

#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/Ref.h"
#include "platform/engine/StartupHooks.h"
#include "platform/engine/Transform.h"

using namespace Engine;
using namespace Engine::World;
using Strings = std::vector<std::string>;

namespace
{

class ScenesTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Trace().clear();
        for (const char* name : {"A", "B", "C"})
        {
            // Copied into a string that the builder captures by value, because the builder runs
            // later, when the scene is loaded.
            std::string label = name;
            Scenes::Register(name, [label](Scene&) { AddRecorder(SceneObject::Create(label + "Root"), label); });
        }
        Scenes::SceneLoaded.Add(
            [](Scene s, LoadSceneMode m)
            { Trace().push_back("Loaded " + s.Name() + (m == LoadSceneMode::Single ? " single" : " additive")); });
        Scenes::SceneUnloaded.Add([](Scene s) { Trace().push_back("Unloaded " + s.Name()); });
        Scenes::ActiveSceneChanged.Add([](Scene from, Scene to)
                                       { Trace().push_back("Active " + from.Name() + ">" + to.Name()); });
    }

    // Leaves out the per-frame updates and the scene events, so only the recorders' lifecycle
    // remains.
    static Strings Events() { return TraceOf({"Create", "Enable", "Start", "Disable", "Destroy"}); }
};

} // namespace

TEST_F(ScenesTest, SingleLoadUnloadsTheOthersThenBuildsActivatesAndStarts)
{
    Scenes::LoadAsync("A");
    Step();
    Scenes::LoadAsync("B", LoadSceneMode::Additive);
    Step();
    Trace().clear();
    Scenes::LoadAsync("C");
    Step();
    Strings relevant;
    // Drops both "Update" and "LateUpdate" entries, since the search finds the word anywhere in
    // the text.
    for (const std::string& e : Trace())
        if (e.find("Update") == std::string::npos)
            relevant.push_back(e);
    // The old scenes go one at a time in load order, and the active scene changes once, after both
    // are gone. The new objects are created and enabled before SceneLoaded, but started only after
    // it.
    EXPECT_EQ(relevant, (Strings{"A.Disable", "A.Destroy", "Unloaded A", "B.Disable", "B.Destroy", "Unloaded B",
                                 "Active A>C", "C.Create", "C.Enable", "Loaded C single", "C.Start"}));
    // The persistent scene is part of the list and comes first, so one loaded scene gives a size
    // of 2.
    ASSERT_EQ(Scenes::LoadedScenes().size(), 2u);
    EXPECT_TRUE(Scenes::LoadedScenes()[0].IsPersistent());
    EXPECT_EQ(Scenes::Active().Name(), "C");
}

TEST_F(ScenesTest, ProgressGoesZeroThenNineTenthsThenOneAtActivation)
{
    SceneOperation op = Scenes::LoadAsync("A");
    op.SetActivationAllowed(false);
    std::vector<float> progress{op.Progress()};
    Step();
    progress.push_back(op.Progress());
    // A second step with activation still held: progress stays at 0.9, and the scene can't be
    // found yet.
    Step();
    progress.push_back(op.Progress());
    EXPECT_FALSE(op.IsDone());
    EXPECT_FALSE(Scenes::FindLoaded("A").IsValid());
    op.SetActivationAllowed(true);
    Step();
    progress.push_back(op.Progress());
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.9f, 0.9f, 1.0f}));
    EXPECT_TRUE(op.IsDone());
    EXPECT_TRUE(op.Completion().IsCompletedSuccessfully());
    EXPECT_EQ(op.Scene().Name(), "A");
}

TEST_F(ScenesTest, AHeldLoadBlocksLaterLoadsAndAbandonDropsItSilently)
{
    SceneOperation held = Scenes::LoadAsync("A");
    held.SetActivationAllowed(false);
    SceneOperation next = Scenes::LoadAsync("B", LoadSceneMode::Additive);
    // Loads run in queue order, so the held one keeps the next at 0 however many steps pass.
    Step(3);
    EXPECT_EQ(held.Progress(), 0.9f);
    EXPECT_EQ(next.Progress(), 0.0f);
    EXPECT_FALSE(next.IsDone());
    Trace().clear();
    held.Abandon();
    // One step is enough for the load behind it to finish. The abandoned operation ends as
    // cancelled, without being done and without creating objects or raising SceneLoaded.
    Step();
    EXPECT_TRUE(held.Completion().IsCanceled());
    EXPECT_FALSE(held.IsDone());
    EXPECT_TRUE(next.IsDone());
    EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "A.Create"), 0);
    EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "Loaded A single"), 0);
    EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "Loaded B additive"), 1);
}

TEST_F(ScenesTest, UnloadCompletesAtTheNextStepAndHandsActiveOn)
{
    Scenes::LoadAsync("A");
    Scenes::LoadAsync("B", LoadSceneMode::Additive);
    // A single step carries out both queued loads.
    Step();
    Scene a = Scenes::FindLoaded("A");
    ASSERT_EQ(Scenes::Active(), a);
    Trace().clear();
    SceneOperation unload = Scenes::UnloadAsync(a);
    ASSERT_TRUE(unload.IsValid());
    // The request alone changes nothing; the scene stays loaded until the next step.
    EXPECT_TRUE(a.IsLoaded());
    Step();
    EXPECT_TRUE(unload.IsDone());
    EXPECT_FALSE(a.IsLoaded());
    // The handle of an unloaded scene still gives its name, which the event handlers above also
    // use.
    EXPECT_EQ(a.Name(), "A");
    EXPECT_EQ(Events(), (Strings{"A.Disable", "A.Destroy"}));
    EXPECT_EQ(Scenes::Active().Name(), "B");
    EXPECT_NE(std::find(Trace().begin(), Trace().end(), "Active A>B"), Trace().end());

    struct Case
    {
        const char* name;
        Scene scene;
    };
    // Built after the unload, because two cases depend on it: a is now a stale handle, and B is
    // the last ordinary scene left.
    const Case kRefused[] = {{"invalid", Scene()},
                             {"unloaded", a},
                             {"persistent", Scenes::PersistentScene()},
                             {"only scene", Scenes::FindLoaded("B")}};
    for (const Case& c : kRefused)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Scenes::UnloadAsync(c.scene).IsValid());
    }
}

TEST_F(ScenesTest, UnknownSceneIsRefusedWithAnError)
{
    Core::Log::ScopedCapture capture;
    // Refused at the call itself, so no Step is needed to see the invalid operation or the log
    // entry.
    EXPECT_FALSE(Scenes::LoadAsync("Nowhere").IsValid());
    EXPECT_TRUE(capture.Contains(Core::LogType::Error, "Nowhere"));
}

TEST_F(ScenesTest, PersistentObjectsSurviveSingleLoadsAndComeFirstInFindOrder)
{
    Scenes::LoadAsync("A");
    Step();
    auto& keeper = SceneObject::Create("Keeper");
    AddRecorder(keeper, "keeper");
    Scenes::MarkPersistent(keeper);
    EXPECT_TRUE(keeper.Scene().IsPersistent());
    Core::Log::ScopedCapture capture;
    auto& child = SceneObject::Create("Child", keeper);
    // Only the root moves to the persistent scene on request; asking for a child gives a warning
    // that names it.
    Scenes::MarkPersistent(child);
    EXPECT_TRUE(capture.Contains(Core::LogType::Warning, "Child"));

    Scenes::LoadAsync("B");
    Step();
    EXPECT_TRUE(keeper.IsAlive());
    auto all = FindAll<Recorder>();
    // A's recorder went with its scene, which leaves the keeper's and B's. The persistent scene is
    // searched first, so the keeper leads.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->label, "keeper");
    EXPECT_EQ(all[1]->label, "B");

    // Lands in B, the active scene; loading C additively leaves it there until it is moved.
    auto& mover = SceneObject::Create("Mover");
    Scenes::LoadAsync("C", LoadSceneMode::Additive);
    Step();
    Scenes::MoveToScene(mover, Scenes::FindLoaded("C"));
    EXPECT_EQ(mover.Scene().Name(), "C");
}

TEST_F(ScenesTest, ObjectsMadeBeforeTheFirstSceneJoinIt)
{
    auto& early = SceneObject::Create("Early");
    AddRecorder(early, "early");
    EXPECT_TRUE(early.ActiveInHierarchy());
    // With no scene loaded the object is active and can be found, yet it belongs to no valid
    // scene.
    EXPECT_FALSE(early.Scene().IsValid());
    EXPECT_EQ(FindObject("Early"), &early);
    Scenes::LoadAsync("A");
    Step();
    EXPECT_EQ(early.Scene().Name(), "A");
    // It is adopted by the first scene, not destroyed by the single load, and stands ahead of the
    // roots the scene builds itself.
    EXPECT_EQ(Scenes::FindLoaded("A").Roots().front(), &early);
    // Created once, started at the first frame.
    EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "early.Create"), 1);
    EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "early.Start"), 1);
}

TEST_F(ScenesTest, AfterFirstSceneLoadHooksRunBetweenSceneLoadedAndStart)
{
    StartupHooks::Register(StartupPhase::AfterFirstSceneLoad, "Tests.After", [] { Trace().push_back("after hook"); });
    Scenes::LoadAsync("A");
    Step();
    Scenes::LoadAsync("B");
    Step();
    Strings relevant;
    for (const std::string& e : Trace())
        if (e == "after hook" || e == "Loaded A single" || e == "A.Start" || e == "A.Enable")
            relevant.push_back(e);
    // The hook appears once although two scenes were loaded, so it belongs to the first load only.
    EXPECT_EQ(relevant, (Strings{"A.Enable", "Loaded A single", "after hook", "A.Start"}));
}

TEST_F(ScenesTest, SetActiveRefusesScenesThatAreNotLoaded)
{
    Scenes::LoadAsync("A");
    Scenes::LoadAsync("B", LoadSceneMode::Additive);
    Step();
    EXPECT_FALSE(Scenes::SetActive(Scene()));
    // The persistent scene can't become active, although it is listed among the loaded scenes.
    EXPECT_FALSE(Scenes::SetActive(Scenes::PersistentScene()));
    Trace().clear();
    EXPECT_TRUE(Scenes::SetActive(Scenes::FindLoaded("B")));
    EXPECT_EQ(Trace(), Strings{"Active A>B"});
    // New objects go into the active scene, so the switch shows here at once.
    EXPECT_EQ(SceneObject::Create("New").Scene().Name(), "B");
    EXPECT_NE(Scenes::FindLoaded("A").Handle(), Scenes::FindLoaded("B").Handle());
}
