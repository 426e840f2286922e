/*
 * Drives animators and the single-clip player by hand and checks both the state they report and
 * the pose or fields they write. Most tests build the same small controller, put it on a fresh
 * object, set parameters and call Update with a chosen time step. Parameter changes and state
 * requests are only stored until that next Update, so the order of calls and the size of each step
 * decide the expected numbers. One test instead steps whole engine frames to compare time modes,
 * and another loads its controller and clips from JSON files.
 */
#include "platform/anim/Animator.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimatorController.h"
#include "platform/assets/Resources.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/Time.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/math/Scalar.h"
#include "platform/ui/UiGroup.h"
#include "tests/platform/anim/AnimFixture.h"
#include "tests/platform/io/TempFolder.h"

#include <functional>
#include <string>
#include <vector>

using namespace Engine::Anim;
using Engine::Assets::AssetRef;
using Engine::Core::LogType;
using Engine::World::SceneObject;

namespace
{

// Builds a transition in one expression so controllers can list them inline. The exit time counts
// only when hasExitTime is true: Idle to Walk keeps the default 0.75 and still starts when Idle is
// only a fifth of the way through.
AnimatorTransition Transition(std::string from, std::string to, float duration,
                              std::vector<AnimatorCondition> conditions, bool hasExitTime = false,
                              float exitTime = 0.75f)
{
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.duration = duration;
    t.conditions = std::move(conditions);
    t.hasExitTime = hasExitTime;
    t.exitTime = exitTime;
    return t;
}

class AnimatorTest : public AnimTest
{
  protected:
    // Idle (x = 0, 1 s loop), Walk (x = 10, 2 s loop), Jump (y 0 -> 1 in 0.5 s), Open (no clip).
    AssetRef<AnimatorController> Controller()
    {
        // No default state is named, and the tests expect the first one listed, Idle, to be
        // entered by the first update.
        auto c = Engine::Assets::Asset::Create<AnimatorController>();
        c->SetName("Mover");
        // Grounded starts true, which lets a later test show that a rejected call has left it
        // unchanged.
        c->parameters = {{"Speed", AnimatorParameterType::Float},
                         {"Grounded", AnimatorParameterType::Bool, 0.0f, 0, true},
                         {"Jump", AnimatorParameterType::Trigger},
                         {"Level", AnimatorParameterType::Int}};
        c->states = {{"Idle", Clip("IdleClip", "localPosition.x", 0.0f, 0.0f, 1.0f, true)},
                     {"Walk", Clip("WalkClip", "localPosition.x", 10.0f, 10.0f, 2.0f, true)},
                     {"Jump", Clip("JumpClip", "localPosition.y", 0.0f, 1.0f, 0.5f)},
                     {"Open", {}}};
        // An empty source state means the transition can start from any state. Walk starts above a
        // Speed of 0.5 and ends below 0.1, so a value between them, such as 0.3, moves neither
        // way. Jump has no condition and leaves by exit time 1.0 alone, which is 0.5 s into its
        // clip.
        c->transitions = {
            Transition("Idle", "Walk", 0.5f, {{"Speed", AnimatorConditionMode::Greater, 0.5f}}),
            Transition("Walk", "Idle", 0.0f, {{"Speed", AnimatorConditionMode::Less, 0.1f}}),
            Transition("", "Jump", 0.0f, {{"Jump", AnimatorConditionMode::If}}),
            Transition("Jump", "Idle", 0.0f, {}, true, 1.0f),
            Transition("Idle", "Open", 0.0f, {{"Level", AnimatorConditionMode::Equals, 3.0f}}),
        };
        return c;
    }

    // Each call creates a new object, so animators sharing one controller still have their own
    // transform to write to. The clips made by Controller have an empty path and therefore move
    // this object itself.
    Animator& Make(AssetRef<AnimatorController> controller)
    {
        SceneObject& object = SceneObject::Create("Actor");
        Animator* animator = object.AddComponent<Animator>();
        animator->SetController(std::move(controller));
        return *animator;
    }
};

// Turns a state back into readable text by trying each name the tests use. A zero hash means there
// is no state and gives an empty string, which is what the tables use for "not in transition". A
// state missing from the list comes back as "?", so a new state name has to be added here.
std::string StateName(const AnimatorStateInfo& info)
{
    for (const char* name : {"Idle", "Walk", "Jump", "Open", "A", "B"})
        if (info.IsName(name))
            return name;
    return info.shortNameHash == 0 ? "" : "?";
}

TEST_F(AnimatorTest, HashNameIsCrc32AsASignedInt)
{
    struct Case
    {
        const char* text;
        int32_t hash;
    };
    // "123456789" is the usual check input for CRC-32 and gives 0xCBF43926, or 3421780262. That
    // does not fit a signed 32-bit int, so it wraps by 2^32 to -873187034.
    const Case kCases[] = {{"", 0}, {"123456789", -873187034}, {"Idle", 2081823275}, {"Base Layer.Idle", 1432961145}};
    for (const Case& c : kCases)
        EXPECT_EQ(Animator::HashName(c.text), c.hash) << c.text;
    Animator& animator = Make(Controller());
    EXPECT_TRUE(animator.HasState(Animator::HashName("Idle")));
    // A state can be looked up by its short name or by its full path with the layer name in front.
    // Each has its own hash.
    EXPECT_TRUE(animator.HasState(0, Animator::HashName("Base Layer.Walk")));
    EXPECT_FALSE(animator.HasState(Animator::HashName("Run")));
    // The controller has just layer 0, so a known state name on layer 1 is still not found.
    EXPECT_FALSE(animator.HasState(1, Animator::HashName("Idle")));
}

TEST_F(AnimatorTest, TransitionsFollowParametersExitTimesAndDurations)
{
    Animator& animator = Make(Controller());
    struct Case
    {
        const char* what;
        std::function<void(Animator&)> act;
        float dt;
        const char* current;
        const char* next; // "" when not in transition
        float x;
    };
    // The rows share one animator, so each continues from the state the row before left and their
    // order matters. The update that starts a blend adds no blend time: x is still 0 there, the
    // next 0.3 s of the 0.5 s blend gives 0.6 * 10 = 6, and another 0.2 s completes it.
    // Zero-length transitions switch within one update and never report a next state.
    const Case kCases[] = {
        {"enters the default state", [](Animator&) {}, 0.1f, "Idle", "", 0.0f},
        {"float over the threshold starts a 0.5 s blend", [](Animator& a) { a.SetFloat("Speed", 1.0f); }, 0.1f, "Idle",
         "Walk", 0.0f},
        {"blend 60 % through", [](Animator&) {}, 0.3f, "Idle", "Walk", 6.0f},
        {"blend done", [](Animator&) {}, 0.2f, "Walk", "", 10.0f},
        {"zero-length transition back", [](Animator& a) { a.SetFloat("Speed", 0.0f); }, 0.1f, "Idle", "", 0.0f},
        {"any-state trigger", [](Animator& a) { a.SetTrigger("Jump"); }, 0.1f, "Jump", "", 0.0f},
        {"before the exit time", [](Animator&) {}, 0.3f, "Jump", "", 0.0f},
        {"exit time 1 passed", [](Animator&) {}, 0.3f, "Idle", "", 0.0f},
        {"int equals", [](Animator& a) { a.SetInteger("Level", 3); }, 0.1f, "Open", "", 0.0f},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        c.act(animator);
        animator.Update(c.dt);
        EXPECT_EQ(StateName(animator.CurrentState()), c.current);
        EXPECT_EQ(StateName(animator.NextState()), c.next);
        EXPECT_EQ(animator.InTransition(), std::string(c.next) != "");
        EXPECT_NEAR(animator.Transform().LocalPosition().x, c.x, 1e-4f);
    }
    // The last Jump pose was written 0.3 s into its 0.5 s clip, so y is 0.6. The following update
    // passes the exit time and poses Idle instead, which has no curve for y, so the jump's end
    // value of 1 is not written and nothing resets the height.
    EXPECT_NEAR(animator.Transform().LocalPosition().y, 0.6f, 1e-4f) << "Idle leaves the jump's height alone";
}

TEST_F(AnimatorTest, TriggersStayUntilATransitionTakesThemOrTheyAreReset)
{
    Animator& animator = Make(Controller());
    // Enters Idle before the trigger is set, so the jump seen later has to come from the trigger.
    animator.Update(0.1f);
    animator.SetTrigger("Jump");
    EXPECT_EQ(StateName(animator.CurrentState()), "Idle") << "takes effect at the next evaluation";
    animator.Update(0.1f);
    EXPECT_EQ(StateName(animator.CurrentState()), "Jump");
    // 0.6 s is longer than the 0.5 s jump, so exit time 1 is passed in a single step.
    animator.Update(0.6f); // back to Idle through the exit time
    // The jump transition can start from any state, so a trigger that was still set would send
    // Idle back into Jump here.
    animator.Update(0.1f);
    EXPECT_EQ(StateName(animator.CurrentState()), "Idle") << "the trigger was used up by the first jump";

    animator.SetTrigger("Jump");
    // Set and reset between two updates, the trigger is not there when the transitions are next
    // evaluated.
    animator.ResetTrigger("Jump");
    animator.Update(0.1f);
    EXPECT_EQ(StateName(animator.CurrentState()), "Idle");
}

TEST_F(AnimatorTest, ExitTimeBelowOneFiresAtThatPointOfALaterLoop)
{
    auto c = Engine::Assets::Asset::Create<AnimatorController>();
    c->parameters = {{"Go", AnimatorParameterType::Bool}};
    c->states = {{"A", Clip("Loop", "localPosition.x", 0.0f, 1.0f, 1.0f, true)}, {"B", {}}};
    // Both the condition and the exit time must hold. The exit point is the middle of each loop,
    // so it comes round at 0.5, 1.5 and so on.
    c->transitions = {Transition("A", "B", 0.0f, {{"Go", AnimatorConditionMode::If}}, true, 0.5f)};
    Animator& animator = Make(c);
    // Passes 0.5 while Go is still false, so that first chance to leave is missed.
    animator.Update(0.7f);
    animator.SetBool("Go", true);
    struct Case
    {
        float dt;
        const char* state;
        float normalized;
    };
    // With a 1 s clip, time and normalized time match. The steps go 0.7 to 0.9 and 0.9 to 1.4
    // without crossing an exit point, although Go is true. The last goes from 1.4 to 1.6, crosses
    // 1.5 and enters B at time 0.
    const Case kCases[] = {{0.2f, "A", 0.9f}, {0.5f, "A", 1.4f}, {0.2f, "B", 0.0f}};
    for (const Case& k : kCases)
    {
        animator.Update(k.dt);
        EXPECT_EQ(StateName(animator.CurrentState()), k.state);
        EXPECT_NEAR(animator.CurrentState().normalizedTime, k.normalized, 1e-4f);
    }
}

TEST_F(AnimatorTest, PlayAndCrossFadeTakeEffectAtTheNextEvaluation)
{
    Animator& animator = Make(Controller());
    animator.SetFloat("Speed", 0.3f); // neither Idle -> Walk nor Walk -> Idle
    animator.Update(0.1f);
    // The second argument is a normalized start time, not seconds: 0.5 is 1 s into the 2 s clip.
    // The following update adds 0.2 s, a tenth of the clip, which gives 0.6.
    animator.Play("Walk", 0.5f);
    EXPECT_EQ(StateName(animator.CurrentState()), "Idle");
    animator.Update(0.2f);
    EXPECT_EQ(StateName(animator.CurrentState()), "Walk");
    EXPECT_NEAR(animator.CurrentState().normalizedTime, 0.6f, 1e-4f);
    EXPECT_TRUE(animator.CurrentState().loop);
    EXPECT_FLOAT_EQ(animator.CurrentState().length, 2.0f);

    animator.CrossFadeSeconds(Animator::HashName("Idle"), 1.0f);
    EXPECT_FALSE(animator.InTransition());
    // A step of zero length still evaluates the request, so the blend begins with none of its time
    // used.
    animator.Update(0.0f);
    EXPECT_TRUE(animator.InTransition());
    animator.Update(0.25f);
    EXPECT_EQ(StateName(animator.CurrentState()), "Walk");
    EXPECT_EQ(StateName(animator.NextState()), "Idle");
    EXPECT_NEAR(animator.NextState().normalizedTime, 0.25f, 1e-4f);
    // A quarter of the 1 s fade has passed, so the pose is 0.75 * 10 from Walk plus 0.25 * 0 from
    // Idle. Idle has been running since the fade began, hence its normalized time of 0.25.
    EXPECT_NEAR(animator.Transform().LocalPosition().x, 7.5f, 1e-4f);
    animator.Update(0.75f);
    EXPECT_EQ(StateName(animator.CurrentState()), "Idle");
    EXPECT_FALSE(animator.InTransition());
}

TEST_F(AnimatorTest, NormalizedTimeGrowsPastOneOnLoopsWhileThePoseWraps)
{
    auto c = Engine::Assets::Asset::Create<AnimatorController>();
    c->states = {{"A", Clip("Loop", "localPosition.x", 0.0f, 1.0f, 1.0f, true)}};
    Animator& animator = Make(c);
    for (int i = 0; i < 3; ++i)
        animator.Update(0.6f);
    // Three steps of 0.6 s add up to 1.8 loops. The whole part is kept in the reported time, while
    // the curve is sampled at 0.8.
    EXPECT_NEAR(animator.CurrentState().normalizedTime, 1.8f, 1e-4f);
    EXPECT_NEAR(animator.Transform().LocalPosition().x, 0.8f, 1e-4f);
    // The animator's speed scales the time step, so 0.1 s counts as 0.2 and brings 1.8 to 2.0.
    animator.SetSpeed(2.0f);
    animator.Update(0.1f);
    EXPECT_NEAR(animator.CurrentState().normalizedTime, 2.0f, 1e-4f);
}

// The damped overload moves the parameter at the call itself, using the time step passed in, so no
// update is needed. The test repeats the same smoothing with its own velocity. The values can
// agree over ten calls only if the animator also carries its velocity from one call to the next.
TEST_F(AnimatorTest, DampedSetFloatSmoothDampsTowardsTheTarget)
{
    Animator& animator = Make(Controller());
    float expected = 0.0f;
    float velocity = 0.0f;
    for (int i = 0; i < 10; ++i)
    {
        const float before = animator.GetFloat("Speed");
        animator.SetFloat("Speed", 1.0f, 0.3f, 0.1f);
        expected = Engine::Math::SmoothDamp(expected, 1.0f, velocity, 0.3f, 0.1f);
        EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), expected);
        EXPECT_GT(animator.GetFloat("Speed"), before);
        EXPECT_LT(animator.GetFloat("Speed"), 1.0f);
    }
    // The overload without damping jumps straight to the value, even downwards in the middle of a
    // smoothed rise.
    animator.SetFloat("Speed", 0.25f);
    EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 0.25f);
}

TEST_F(AnimatorTest, UnknownNamesWarnAndChangeNothing)
{
    Animator& animator = Make(Controller());
    animator.Update(0.1f);
    struct Case
    {
        std::function<void(Animator&)> call;
        const char* fragment;
    };
    // Covers a missing parameter, one of the wrong type, an unknown hash and an unknown state. The
    // hash row looks for a shorter text, as a hash alone does not give back the name.
    const Case kCases[] = {
        {[](Animator& a) { a.SetBool("Missing", true); }, "'Missing' does not exist"},
        {[](Animator& a) { a.SetFloat("Grounded", 2.0f); }, "'Grounded' is not a float"},
        {[](Animator& a) { a.SetTrigger(Animator::HashName("Nope")); }, "does not exist"},
        {[](Animator& a) { a.Play("Run"); }, "state 'Run' could not be found"},
        {[](Animator& a) { a.CrossFadeSeconds("Run", 0.2f); }, "state 'Run' could not be found"},
    };
    for (const Case& c : kCases)
    {
        // A new capture for each row keeps an earlier warning from satisfying a later check.
        Engine::Core::Log::ScopedCapture log;
        c.call(animator);
        EXPECT_TRUE(log.Contains(LogType::Warning, c.fragment)) << c.fragment;
    }
    // One more evaluation shows that the refused Play and CrossFadeSeconds left no request
    // waiting.
    animator.Update(0.1f);
    EXPECT_EQ(StateName(animator.CurrentState()), "Idle");
    EXPECT_TRUE(animator.GetBool("Grounded"));
}

TEST_F(AnimatorTest, UpdateModePicksScaledOrUnscaledFrameTime)
{
    auto controller = Controller();
    Animator& scaled = Make(controller);
    Animator& unscaled = Make(controller);
    unscaled.SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
    // With the scale at 0 the scaled animator gets no time from the three frames, while the
    // unscaled one gets 3 * 0.1 s of the 1 s Idle loop.
    Engine::World::Time::SetTimeScale(0.0f);
    Step(3);
    EXPECT_NEAR(scaled.CurrentState().normalizedTime, 0.0f, 1e-5f);
    EXPECT_NEAR(unscaled.CurrentState().normalizedTime, 0.3f, 1e-4f);
    // The scale is set through a static call, so it is put back before the test ends.
    Engine::World::Time::SetTimeScale(1.0f);
}

// A component with a float field, standing in for a UI group's alpha.
class Fader : public Engine::World::Component
{
  public:
    // Starts at 1 so that the 0 seen right after Play must have been written by the clip.
    float _alpha = 1.0f;
    // Ties the text "_alpha" to the member so that a curve can find the field by name. The list is
    // built once, on the first call.
    static const Engine::Core::FieldList& Fields()
    {
        static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<Fader>().Add("_alpha", &Fader::_alpha);
        return list;
    }
};

// Binding paths are relative to the object that holds the Animation: "Panel/Badge" is a grandchild
// and an empty path is the root itself. One clip drives four targets at once, and a fifth binding
// points at a child that does not exist to show that the others still work.
TEST_F(AnimatorTest, ClipsDriveTransformsActiveFlagsAndFloatFieldsByRelativePath)
{
    SceneObject& root = SceneObject::Create("Popup");
    SceneObject& panel = SceneObject::Create("Panel", root);
    Fader* fader = panel.AddComponent<Fader>();
    SceneObject& badge = SceneObject::Create("Badge", panel);
    auto clip = Clip("Show", "_alpha", 0.0f, 1.0f, 1.0f, false, "Panel", "Fader");
    // No component is named here, and the property is expected to be found on the transform.
    AnimationCurveBinding scale;
    scale.path = "Panel/Badge";
    scale.property = "localScale.x";
    scale.curve = Engine::Math::Curve::Linear(0.0f, 1.0f, 1.0f, 2.0f);
    AnimationCurveBinding hide;
    hide.path = "Panel/Badge";
    hide.component = "SceneObject";
    hide.property = "active";
    // A flag follows a float curve. The value is 0.75 after 0.25 s, which counts as active, and
    // 0.25 after 0.75 s, which counts as inactive.
    hide.curve = Engine::Math::Curve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    AnimationCurveBinding groupAlpha;
    groupAlpha.component = "UiGroup";
    groupAlpha.property = "_alpha";
    groupAlpha.curve = Engine::Math::Curve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    AnimationCurveBinding missing;
    missing.path = "Panel/Nothing";
    missing.property = "localScale.y";
    clip->curves.insert(clip->curves.end(), {scale, hide, groupAlpha, missing});
    Engine::UI::UiGroup* group = root.AddComponent<Engine::UI::UiGroup>();

    Animation* animation = root.AddComponent<Animation>();
    animation->SetClip(clip);
    EXPECT_FLOAT_EQ(animation->Length(), 1.0f);
    // The capture has to be open before Play, because that is where the missing child is reported.
    Engine::Core::Log::ScopedCapture log;
    animation->Play();
    EXPECT_TRUE(log.Contains(LogType::Warning, "Panel/Nothing"));
    EXPECT_TRUE(animation->IsPlaying());
    // Play applies the pose at time 0 at once, without waiting for an update.
    EXPECT_FLOAT_EQ(fader->_alpha, 0.0f);

    struct Case
    {
        float dt;
        float alpha;
        float scaleX;
        bool badgeActive;
        bool playing;
    };
    // Alpha and scale follow the running time of 0.25, 0.75 and then 1.25 s. The last is past the
    // 1 s clip, which does not loop, so the end values hold and playing stops. The badge is
    // already inactive by then, yet its scale still reaches 2.
    const Case kCases[] = {
        {0.25f, 0.25f, 1.25f, true, true}, {0.5f, 0.75f, 1.75f, false, true}, {0.5f, 1.0f, 2.0f, false, false}};
    for (const Case& c : kCases)
    {
        animation->Update(c.dt);
        EXPECT_NEAR(fader->_alpha, c.alpha, 1e-4f);
        EXPECT_NEAR(badge.Transform().LocalScale().x, c.scaleX, 1e-4f);
        EXPECT_EQ(badge.ActiveSelf(), c.badgeActive);
        EXPECT_EQ(animation->IsPlaying(), c.playing);
        EXPECT_NEAR(group->Alpha(), 1.0f - c.alpha, 1e-4f) << "group alpha of the root";
    }
}

TEST_F(AnimatorTest, ControllerAndClipsLoadFromAssetFiles)
{
    Engine::IO::Testing::TempFolder temp;
    Engine::IO::Directory::Create(temp / "Anim");
    // Assets refer to each other by path below the root and without the .json ending, the same
    // form that Load takes.
    Engine::IO::File::WriteAllText(
        temp / "Anim/Door.json",
        R"({"$type":"Engine.Anim.AnimatorController","parameters":[{"name":"Open","type":"Trigger"}],
            "states":[{"name":"Closed","clip":{"$asset":"Anim/DoorClosed"}},
                      {"name":"Opening","clip":{"$asset":"Anim/DoorOpen"},"speed":2}],
            "transitions":[{"from":"Closed","to":"Opening","duration":0,
                            "conditions":[{"parameter":"Open","mode":"If"}]}]})");
    Engine::IO::File::WriteAllText(temp / "Anim/DoorClosed.json",
                                   R"({"$type":"Engine.Anim.AnimationClip","length":1,"loop":true})");
    Engine::IO::File::WriteAllText(temp / "Anim/DoorOpen.json",
                                   R"({"$type":"Engine.Anim.AnimationClip",
            "curves":[{"property":"localEulerAngles.y","curve":{"keys":[[0,0],[1,90]]}}]})");
    Engine::Assets::Resources::SetRoot(temp.Path());
    // Opened before loading, so a complaint about any of the three files would be counted.
    Engine::Core::Log::ScopedCapture log;
    AssetRef<AnimatorController> controller = Engine::Assets::Resources::Load<AnimatorController>("Anim/Door");
    ASSERT_TRUE(controller);
    EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0u);

    std::vector<std::pair<std::string, float>> clips;
    for (const AnimationClip* clip : controller->Clips())
        clips.emplace_back(clip->Name(), clip->Length());
    // Clips come in the order of the states. DoorClosed has no curves and takes its length from
    // the file, while DoorOpen gives none and gets 1 from its last key.
    EXPECT_EQ(clips, (std::vector<std::pair<std::string, float>>{{"DoorClosed", 1.0f}, {"DoorOpen", 1.0f}}));

    Animator& animator = Make(controller);
    ASSERT_EQ(animator.Parameters().size(), 1u);
    EXPECT_EQ(animator.Parameters()[0].type, AnimatorParameterType::Trigger);
    animator.Update(0.1f);
    animator.SetTrigger("Open");
    // Opening is entered at its start in this update, so only the following step moves the door.
    animator.Update(0.1f);
    EXPECT_TRUE(animator.CurrentState().IsName("Base Layer.Opening"));
    // 0.25 s at speed 2 is 0.5 s of the clip, half of the 90 degree turn.
    animator.Update(0.25f); // speed 2: half way
    EXPECT_NEAR(animator.Transform().LocalEulerAngles().y, 45.0f, 1e-3f);
    // The root is set through a static call, so it must not go on pointing at this test's folder.
    Engine::Assets::Resources::SetRoot("");
}

} // namespace
