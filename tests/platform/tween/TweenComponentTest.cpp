/*
 * Runs the tween component inside real scene objects: settings are applied, the object goes live,
 * frames are stepped, and the transform or listener counts are checked. The fixture installs the
 * tween module on the engine's frame loop and loads an empty scene to hold the objects. Play or
 * CreateTween builds the underlying tween from the component's settings, or the component's start
 * does so when auto-play is on. Fading goes through a registry of target lookups, which tests fill
 * themselves and teardown clears.
 */
#include "platform/tween/TweenComponent.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/tween/TweenComponentTargets.h"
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

// Counts completion calls made by name, as an authored listener does.
class DoneCounter : public World::Component
{
  public:
    void OnDone() { ++count; }
    int count = 0;
    // Publishes OnDone under a string, the name the tests pass to AddAuthoredListener. The list is
    // built on the first call and shared by later ones.
    static const Engine::Core::FieldList& Fields()
    {
        static const Engine::Core::FieldList list =
            Engine::Core::FieldList::Of<DoneCounter>().Method("OnDone", &DoneCounter::OnDone);
        return list;
    }
};

// A float that fades, standing in for a UI group's alpha.
class FakeGroup : public World::Component
{
  public:
    float alpha = 1.0f;
};

// Frames of 0.1 s on a manual clock, with one empty scene loaded.
class TweenComponentTest : public EngineTest
{
  protected:
    TweenComponentTest() { frameSeconds = 0.1; }

    // The base set-up comes first because the module and the scene need a running engine. The
    // closing step gives the asynchronous load a frame to finish before a test creates objects.
    void SetUp() override
    {
        EngineTest::SetUp();
        TweenModule::Install();
        Engine::Core::TypeRegistry::Register<DoneCounter>("Tests.Tween.DoneCounter", "Tests.Tween").Factory();
        World::Scenes::Register("TweenComponentScene", [](World::Scene&) {});
        World::Scenes::LoadAsync("TweenComponentScene", World::LoadSceneMode::Single);
        Step();
    }
    // Tweens go first, while the objects they write to still exist. The target registry is static,
    // so a fade lookup left in it would still answer in later tests.
    void TearDown() override
    {
        Tweens::KillAll();
        TweenComponentTargets::Clear();
        EngineTest::TearDown();
    }
    // Configured before it goes live, as a scene builder would.
    TweenComponent& Make(TweenComponentType type, Vector3 end, bool autoPlay = true)
    {
        World::SceneObject& object = World::SceneObject::Create("Tweened");
        object.SetActive(false);
        TweenComponent* tween = object.AddComponent<TweenComponent>();
        tween->SetAnimationType(type);
        tween->SetEndValueV3(end);
        tween->SetEaseType(Ease::Linear);
        tween->SetAutoPlay(autoPlay);
        object.SetActive(true);
        return *tween;
    }
};

TEST_F(TweenComponentTest, AutoPlayCreatesAndPlaysInOnStartAndCompletesOnce)
{
    TweenComponent& tween = Make(TweenComponentType::Move, {10.0f, 0.0f, 0.0f});
    // Two kinds of listener are attached: one bound to a component and a method name, one a plain
    // lambda. Both have to be called exactly once.
    DoneCounter* counter = tween.Object().AddComponent<DoneCounter>();
    tween.OnComplete().AddAuthoredListener(counter, "OnDone");
    int runTime = 0;
    tween.OnComplete().AddListener([&runTime] { ++runTime; });
    EXPECT_FALSE(tween.Tween().IsValid()) << "nothing before OnStart";

    // The first step runs the component's start and applies position 0 only. The next two each add
    // 0.1 s, moving x by 1 of 10.
    const float kExpected[] = {0.0f, 1.0f, 2.0f};
    for (float x : kExpected)
    {
        Step();
        EXPECT_NEAR(tween.Transform().Position().x, x, 1e-4f);
    }
    EXPECT_TRUE(tween.Tween().IsPlaying());
    // Twelve frames of motion in total, two more than the tween needs, so a second completion
    // would show up in the counts.
    Step(10);
    EXPECT_FLOAT_EQ(tween.Transform().Position().x, 10.0f);
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(runTime, 1);
    EXPECT_FALSE(tween.Tween().IsActive()) << "auto-kill";
}

TEST_F(TweenComponentTest, CreateTweenBuildsPausedUnlessAskedAndRegeneratesOnRequest)
{
    TweenComponent& tween = Make(TweenComponentType::LocalMove, {0.0f, 4.0f, 0.0f}, false);
    Step(3);
    EXPECT_FALSE(tween.Tween().IsValid()) << "no auto-play";

    tween.CreateTween();
    // Keeps its own handle to the first tween, so its state can still be checked once the
    // component has replaced it.
    const Engine::Tween::Tween first = tween.Tween();
    Step(3);
    EXPECT_TRUE(first.IsActive());
    EXPECT_FALSE(first.IsPlaying());
    EXPECT_FLOAT_EQ(tween.Transform().LocalPosition().y, 0.0f);

    // The first argument asks for a rebuild. Without it an existing tween is kept, so repeated
    // calls don't throw away progress.
    tween.CreateTween(false);
    EXPECT_EQ(tween.Tween(), first) << "kept without regenerate";
    tween.CreateTween(true);
    EXPECT_FALSE(first.IsActive()) << "the old tween is killed";

    tween.Play();
    // Two advancing steps make 0.2 s, and 0.2 of the way to 4 is 0.8.
    Step(3); // start, then two steps
    EXPECT_NEAR(tween.Transform().LocalPosition().y, 0.8f, 1e-4f);
    tween.Pause();
    Step(2);
    EXPECT_NEAR(tween.Transform().LocalPosition().y, 0.8f, 1e-4f);
    tween.Rewind();
    EXPECT_NEAR(tween.Transform().LocalPosition().y, 0.0f, 1e-4f);
    tween.Kill();
    EXPECT_FALSE(tween.Tween().IsActive());
}

// Table of option combinations, each checked right after the start step and again after the end.
// With relative, the end is an offset: start 1 plus 2 ends at 3. With from, the object jumps to
// the end value and travels back to where it stood. Together, the jump goes to start plus offset,
// (1, 2, 0), before returning to (1, 0, 0).
TEST_F(TweenComponentTest, OptionsShapeTheTween)
{
    struct Case
    {
        const char* what;
        TweenComponentType type;
        Vector3 start;
        Vector3 end;
        bool relative;
        bool from;
        int loops;
        LoopType loopType;
        Vector3 atCreation; // right after OnStart made the tween
        Vector3 atEnd;
    };
    const Case kCases[] = {
        {"relative move",
         TweenComponentType::Move,
         {1, 0, 0},
         {2, 0, 0},
         true,
         false,
         1,
         LoopType::Restart,
         {1, 0, 0},
         {3, 0, 0}},
        {"from: jumps there and comes back",
         TweenComponentType::Move,
         {1, 0, 0},
         {5, 0, 0},
         false,
         true,
         1,
         LoopType::Restart,
         {5, 0, 0},
         {1, 0, 0}},
        {"relative from",
         TweenComponentType::LocalMove,
         {1, 0, 0},
         {0, 2, 0},
         true,
         true,
         1,
         LoopType::Restart,
         {1, 2, 0},
         {1, 0, 0}},
        {"yoyo twice ends where it began",
         TweenComponentType::Scale,
         {1, 1, 1},
         {2, 2, 2},
         false,
         false,
         2,
         LoopType::Yoyo,
         {1, 1, 1},
         {1, 1, 1}},
        {"rotate",
         TweenComponentType::Rotate,
         {0, 0, 0},
         {0, 90, 0},
         false,
         false,
         1,
         LoopType::Restart,
         {0, 0, 0},
         {0, 90, 0}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        World::SceneObject& object = World::SceneObject::Create("Tweened");
        object.SetActive(false);
        // The start pose has to be in place before the object goes live, because relative and from
        // values are worked out from it.
        object.Transform().SetPosition(c.start);
        if (c.type == TweenComponentType::Scale)
            object.Transform().SetLocalScale(c.start);
        TweenComponent* tween = object.AddComponent<TweenComponent>();
        tween->SetAnimationType(c.type);
        tween->SetEndValueV3(c.end);
        tween->SetRelative(c.relative);
        tween->SetFrom(c.from);
        tween->SetLoops(c.loops, c.loopType);
        tween->SetDuration(0.5f);
        object.SetActive(true);
        // Reads back the property the case animates. Move and LocalMove can share the world
        // position because the object has no parent.
        const auto value = [&]
        {
            switch (c.type)
            {
            case TweenComponentType::Scale:
                return object.Transform().LocalScale();
            case TweenComponentType::Rotate:
                return object.Transform().EulerAngles();
            default:
                return object.Transform().Position();
            }
        };
        Step();
        EXPECT_NEAR(Vector3::Distance(value(), c.atCreation), 0.0f, 1e-3f);
        // 1.2 s of motion. The longest case is the yoyo, with two loops of 0.5 s; the others
        // finish earlier and have to hold their end value.
        Step(12);
        EXPECT_NEAR(Vector3::Distance(value(), c.atEnd), 0.0f, 1e-3f);
        // Each case gets a fresh object, so the finished one is removed before the next is
        // created.
        World::DestroyNow(object);
    }
}

TEST_F(TweenComponentTest, UiKindsGoThroughRegisteredTargetsAndWarnWithoutOne)
{
    TweenComponent& fade = Make(TweenComponentType::Fade, {}, false);
    fade.SetEndValueFloat(0.0f);
    {
        // The capture is limited to this block, so it sees only the attempt made with no fade
        // target registered: a warning is logged and no tween is made.
        Engine::Core::Log::ScopedCapture log;
        fade.CreateTween(true, true);
        EXPECT_FALSE(fade.Tween().IsValid());
        EXPECT_TRUE(log.Contains(Engine::Core::LogType::Warning, "nothing to fade"));
    }
    FakeGroup* group = fade.Object().AddComponent<FakeGroup>();
    // The lookup returns nothing for an object without a FakeGroup. Otherwise it supplies a
    // getter, a setter, the target's identity and a liveness check. The lambdas hold a Ref instead
    // of the raw pointer, so they can tell when the component has been destroyed and then neither
    // read nor write it.
    TweenComponentTargets::AddFade(
        [](World::SceneObject& object) -> std::optional<TweenValueAccess<float>>
        {
            FakeGroup* g = object.GetComponent<FakeGroup>();
            if (g == nullptr)
                return std::nullopt;
            World::Ref<FakeGroup> ref(g);
            return TweenValueAccess<float>{[ref] { return ref ? ref->alpha : 0.0f; },
                                           [ref](const float& a)
                                           {
                                               if (ref)
                                                   ref->alpha = a;
                                           },
                                           g, [ref] { return ref.IsAlive(); }};
        });
    // The second argument starts the new tween at once, so Play isn't needed.
    fade.CreateTween(true, true);
    ASSERT_TRUE(fade.Tween().IsValid());
    // One start step and five of 0.1 s bring alpha from 1 halfway to 0.
    Step(6);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-4f);
    // Killing by the group's address finds the tween because the lookup passed that pointer as the
    // target.
    EXPECT_EQ(Tweens::Kill(group), 1) << "the tween's target is the group";
}

TEST_F(TweenComponentTest, ClonesKeepAuthoredListenersOnTheirOwnObjectsAndDyingKillsTheTween)
{
    TweenComponent& original = Make(TweenComponentType::Move, {1.0f, 0.0f, 0.0f}, false);
    original.SetDuration(0.2f);
    DoneCounter* originalCounter = original.Object().AddComponent<DoneCounter>();
    original.OnComplete().AddAuthoredListener(originalCounter, "OnDone");
    int runTime = 0;
    original.OnComplete().AddListener([&runTime] { ++runTime; });

    // The copy's authored listener has to point at the DoneCounter on the clone, not the one on
    // the original. The lambda isn't carried over.
    World::SceneObject& clone = World::Instantiate(original.Object());
    TweenComponent* cloned = clone.GetComponent<TweenComponent>();
    ASSERT_NE(cloned, nullptr);
    EXPECT_FALSE(cloned->AutoPlay());
    EXPECT_FLOAT_EQ(cloned->Duration(), 0.2f);
    // Auto-play is off and CreateTween was not called, so Play has to build the tween itself.
    cloned->Play();
    Step(5);
    EXPECT_EQ(clone.GetComponent<DoneCounter>()->count, 1);
    EXPECT_EQ(originalCounter->count, 0);
    EXPECT_EQ(runTime, 0) << "run-time listeners stay with the original";

    original.Play();
    // The handle is copied out first, because destroying the object takes the component with it
    // and original can't be used afterwards.
    const Engine::Tween::Tween live = original.Tween();
    EXPECT_TRUE(live.IsActive());
    World::DestroyNow(original.Object());
    EXPECT_FALSE(live.IsActive());
}

} // namespace
