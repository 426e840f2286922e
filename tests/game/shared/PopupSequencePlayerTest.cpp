/*
 * Plays popup sequences in a bare test scene and checks which scenario is picked, how long the
 * built sequence lasts, when its steps act and when it is reused or killed. Small builders make
 * steps and scenarios as plain values; a test stores them on the player, plays one, then reads
 * CurrentSequence() or moves time on and looks at the step targets made in SetUp. Order matters:
 * the scene must run before objects are created, and the player's lists and flags must be set
 * before the play call that reads them. The time scale is shared by the whole process, so TearDown
 * puts it back.
 */
#include "game/shared/PopupSequencePlayer.h"

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/VisualEffect.h"
#include "platform/app/TestHost.h"
#include "platform/assets/Asset.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Time.h"
#include "platform/math/Curve.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace QLX::Playground::UI
{
namespace
{

using Engine::Assets::AssetRef;
using Engine::Core::LogType;
using Engine::World::SceneObject;
using Type = PopupSequenceStepType;
using Timing = PopupSequenceStepTiming;

// The clip gets no length of its own: the end of its single curve, at `length`, supplies it. The
// duration checks for clips and animator states rest on that.
AssetRef<Engine::Anim::AnimationClip> MakeClip(const std::string& name, float length)
{
    auto clip = Engine::Assets::Asset::Create<Engine::Anim::AnimationClip>();
    clip->SetName(name);
    Engine::Anim::AnimationCurveBinding binding;
    binding.component = "Transform";
    binding.property = "localPosition.y";
    binding.curve = Engine::Math::Curve::Linear(0.0f, 0.0f, length, 1.0f);
    clip->curves.push_back(binding);
    return clip;
}

// Delay, Enabled, InsertAt and the rest keep the step's defaults, so an interval adds just its
// duration unless a test changes more.
PopupSequenceStep Interval(float duration, Timing timing = Timing::Append)
{
    PopupSequenceStep step;
    step.Type = Type::Interval;
    step.Duration = duration;
    step.Timing = timing;
    return step;
}

// The id and the steps are taken by value and moved in, so a caller may pass temporaries or keep
// using its own copy.
PopupSequenceScenario Scenario(std::string id, std::vector<PopupSequenceStep> steps, bool isDefault = false)
{
    PopupSequenceScenario scenario;
    scenario.Id = std::move(id);
    scenario.IsDefault = isDefault;
    scenario.Steps = std::move(steps);
    return scenario;
}

// The members are public because the StepDurations lambdas reach them through a reference to this
// class; from the class TEST_F derives, protected members could not be used that way. The raw
// pointers refer to components made by AddComponent and are not deleted here.
class PopupSequencePlayerTest : public testing::Test
{
  public:
    void SetUp() override
    {
        // Registered before Start, which asks for the scene by name. The builder is empty since
        // SetUp creates the objects itself.
        Engine::World::Scenes::Register("SequenceScene", [](Engine::World::Scene&) {});
        host.Start("SequenceScene");
        host.Step();

        SceneObject& popup = SceneObject::Create("Popup");
        player = popup.AddComponent<PopupSequencePlayer>();

        SceneObject& panel = SceneObject::Create("Panel");
        tween = panel.AddComponent<Engine::Tween::TweenComponent>();
        // With auto play off the panel moves when the sequence drives the tween and not by itself,
        // so its scale tells how far the sequence has come.
        tween->SetAutoPlay(false);
        tween->SetAnimationType(Engine::Tween::TweenComponentType::Scale);
        // The panel grows from scale 1 to 2 in 0.5 s on a linear ease, so its scale after t
        // seconds is 1 + t / 0.5: 1.5 at 0.25 s.
        tween->SetEndValueV3({2.0f, 2.0f, 2.0f});
        tween->SetDuration(0.5f);
        tween->SetEaseType(Engine::Tween::Ease::Linear);

        SceneObject& mascot = SceneObject::Create("Mascot");
        auto controller = Engine::Assets::Asset::Create<Engine::Anim::AnimatorController>();
        controller->parameters = {{"Cheer", Engine::Anim::AnimatorParameterType::Trigger}};
        // The Open state has a clip of the same name, 0.4 s long, and a step that plays it takes
        // that length. A state name without such a clip, as Spin below, falls back to the step's
        // own duration.
        controller->states = {{"Idle", MakeClip("Idle", 1.0f)}, {"Open", MakeClip("Open", 0.4f)}};
        animator = mascot.AddComponent<Engine::Anim::Animator>();
        animator->SetController(controller);

        SceneObject& ribbon = SceneObject::Create("Ribbon");
        animation = ribbon.AddComponent<Engine::Anim::Animation>();
        clip = MakeClip("Pop", 0.3f);

        SceneObject& sparkles = SceneObject::Create("Sparkles");
        effect = sparkles.AddComponent<Engine::Anim::VisualEffect>();
    }
    // One test sets the scale to 0; left like that, scaled time would stand still in the tests
    // that run after it.
    void TearDown() override { Engine::World::Time::SetTimeScale(1.0f); }

    // Leaves the duration on automatic, so the step lasts as long as the tween: 0.5 s.
    PopupSequenceStep TweenStep() const
    {
        PopupSequenceStep step;
        step.Type = Type::TweenAnimation;
        step.TweenAnimation = tween;
        return step;
    }
    // Records the sequence's own elapsed time, so the values compare directly with the planned
    // start times. The listener keeps a reference to `fired`, which therefore has to outlive any
    // play that can still call it.
    PopupSequenceStep CallbackStep(std::vector<double>& fired)
    {
        PopupSequenceStep step;
        step.Type = Type::Callback;
        step.Callback.AddListener([this, &fired] { fired.push_back(player->CurrentSequence().Elapsed()); });
        return step;
    }
    // Each call replaces the scenarios and plays the same id "s". That relies on the player's
    // default of rebuilding on every play; a reused sequence would report the length of the steps
    // before. The length is read at once, with no time passing.
    float PlayedDuration(std::vector<PopupSequenceStep> steps)
    {
        player->scenarios = {Scenario("s", std::move(steps))};
        EXPECT_TRUE(player->TryPlayScenario("s"));
        return player->CurrentSequence().Duration();
    }
    // The tween scales all three axes alike, so x speaks for the others.
    float PanelScale() const { return tween->Transform().LocalScale().x; }

    Engine::App::TestHost host;
    PopupSequencePlayer* player = nullptr;
    Engine::Tween::TweenComponent* tween = nullptr;
    Engine::Anim::Animator* animator = nullptr;
    Engine::Anim::Animation* animation = nullptr;
    AssetRef<Engine::Anim::AnimationClip> clip;
    Engine::Anim::VisualEffect* effect = nullptr;
};

// The three scenarios last 1, 2 and 3 s, so the length of the sequence tells which one was built,
// apart from the id the player reports.
TEST_F(PopupSequencePlayerTest, PlaysTheScenarioByIdAndFallsBackToTheDefault)
{
    player->scenarios = {Scenario("1", {Interval(1.0f)}, true), Scenario("2", {Interval(2.0f)}),
                         Scenario("3", {Interval(3.0f)})};
    // The capture keeps collecting until the end of the test, so the check for no warnings has to
    // come before the unknown id is played.
    Engine::Core::Log::ScopedCapture log;
    player->PlayScenario("2");
    EXPECT_EQ(player->ActiveScenarioId(), "2");
    EXPECT_FLOAT_EQ(player->CurrentSequence().Duration(), 2.0f);
    EXPECT_EQ(log.Count(LogType::Warning), 0u);

    // No scenario has id "9": the player warns, then plays "1", the one marked as default.
    // ActiveUsesLegacySteps() stays false because the steps came from a scenario and not from the
    // `steps` list.
    player->PlayScenario("9");
    EXPECT_TRUE(log.Contains(LogType::Warning, "[PopupSequencePlayer] Scenario '9' not found."));
    EXPECT_EQ(player->ActiveScenarioId(), "1");
    EXPECT_FLOAT_EQ(player->CurrentSequence().Duration(), 1.0f);
    EXPECT_FALSE(player->ActiveUsesLegacySteps());
}

// Pins the search order: the scenario with the asked id, then the default scenario, then the
// legacy `steps` list. One that is found but has no steps is passed over with a warning. The
// interval lengths differ within a case, so the duration shows which source won: with two
// scenarios "2" of 1.5 s and 2.5 s, 1.5 means the first.
TEST_F(PopupSequencePlayerTest, ResolutionWarningsAndTheLegacyList)
{
    struct Case
    {
        const char* name;
        std::vector<PopupSequenceScenario> scenarios;
        std::vector<PopupSequenceStep> legacy;
        std::string id;
        bool played;
        float duration;
        bool legacyUsed;
        // The complete list of expected warnings, without the common prefix; an empty list means
        // that the case must stay silent.
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"legacy only", {}, {Interval(0.7f)}, "2", true, 0.7f, true, {"Scenario '2' not found."}},
        {"legacy by default", {}, {Interval(0.7f)}, "", true, 0.7f, true, {}},
        {"shared id",
         {Scenario("2", {Interval(1.5f)}), Scenario("2", {Interval(2.5f)})},
         {},
         "2",
         true,
         1.5f,
         false,
         {"Multiple scenarios share ID '2'. Using the first."}},
        {"empty match",
         {Scenario("2", {}), Scenario("d", {Interval(0.5f)}, true)},
         {},
         "2",
         true,
         0.5f,
         false,
         {"Scenario '2' has no steps configured."}},
        {"two defaults",
         {Scenario("a", {Interval(0.4f)}, true), Scenario("b", {Interval(0.9f)}, true)},
         {},
         "",
         true,
         0.4f,
         false,
         {"Multiple scenarios marked as default. Using the first."}},
        {"empty default",
         {Scenario("d", {}, true)},
         {Interval(0.6f)},
         "",
         true,
         0.6f,
         true,
         {"Default scenario has no steps configured."}},
        {"nothing",
         {},
         {},
         "x",
         false,
         0.0f,
         false,
         {"Scenario 'x' not found.", "Scenario 'x' not found and no default fallback available."}},
        {"nothing, default play", {}, {}, "", false, 0.0f, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Drops the sequence of the case before; otherwise it could still be there when a case
        // that plays nothing checks IsValid().
        player->Stop(false);
        player->scenarios = c.scenarios;
        player->steps = c.legacy;
        // A new capture for each case starts its count at zero, and opening it after Stop keeps
        // that call out of the count.
        Engine::Core::Log::ScopedCapture log;
        // An empty id in the table stands for a play without an id, which goes through
        // PlayDefault.
        if (c.id.empty())
            player->PlayDefault();
        else
            player->PlayScenario(c.id);
        EXPECT_EQ(player->CurrentSequence().IsValid(), c.played);
        if (c.played)
        {
            EXPECT_FLOAT_EQ(player->CurrentSequence().Duration(), c.duration);
            EXPECT_EQ(player->ActiveUsesLegacySteps(), c.legacyUsed);
        }
        // The count catches a surplus warning, which the text checks below would not notice.
        EXPECT_EQ(log.Count(LogType::Warning), c.warnings.size());
        for (const std::string& warning : c.warnings)
            EXPECT_TRUE(log.Contains(LogType::Warning, "[PopupSequencePlayer] " + warning)) << warning;
    }
}

// Checks the length of the whole built sequence, so a step's delay, its own length and its
// placement all show up in one number without letting time run.
TEST_F(PopupSequencePlayerTest, StepDurations)
{
    struct Case
    {
        const char* name;
        // A function and not a ready list, because many steps need targets of the fixture; it is
        // called in the loop with the running test. The lambdas capture nothing and get the
        // fixture as an argument.
        std::function<std::vector<PopupSequenceStep>(PopupSequencePlayerTest&)> steps;
        float duration;
    };
    const std::vector<Case> cases = {
        {"callback by default lasts 0.25 s",
         [](PopupSequencePlayerTest& t)
         {
             // Nothing but the type is set, so the 0.25 s is the default duration of a step.
             PopupSequenceStep step;
             step.Type = Type::Callback;
             return std::vector<PopupSequenceStep>{step};
         },
         0.25f},
        {"negative interval lasts 0 s", [](PopupSequencePlayerTest&) { return std::vector{Interval(-1.0f)}; }, 0.0f},
        {"disabled step gives nothing, not even its delay",
         [](PopupSequencePlayerTest&)
         {
             // If the disabled step counted, the total would be 0.5 + 2.0 + 1.0 = 3.5 s.
             PopupSequenceStep off = Interval(1.0f);
             off.Enabled = false;
             off.Delay = 2.0f;
             return std::vector{Interval(0.5f), off};
         },
         0.5f},
        {"animator step without an animator keeps its delay",
         [](PopupSequencePlayerTest&)
         {
             // With no animator to play, just the 0.3 s delay remains; the default duration of
             // 0.25 s would make it 0.55.
             PopupSequenceStep step;
             step.Type = Type::Animator;
             step.Delay = 0.3f;
             return std::vector{step};
         },
         0.3f},
        {"animator state with a clip of its name",
         [](PopupSequencePlayerTest& t)
         {
             // Delay 0.1 plus the 0.4 s of the Open clip gives 0.5; the step's default duration is
             // not used.
             PopupSequenceStep step;
             step.Type = Type::Animator;
             step.Animator = t.animator;
             step.AnimatorState = "Open";
             step.Delay = 0.1f;
             return std::vector{step};
         },
         0.5f},
        {"animator state without such a clip: delay + duration",
         [](PopupSequencePlayerTest& t)
         {
             // No clip is called Spin, so the duration set here counts: 0.2 + 0.6 = 0.8.
             PopupSequenceStep step;
             step.Type = Type::Animator;
             step.Animator = t.animator;
             step.AnimatorState = "Spin";
             step.Delay = 0.2f;
             step.Duration = 0.6f;
             return std::vector{step};
         },
         0.8f},
        {"clip length",
         [](PopupSequencePlayerTest& t)
         {
             PopupSequenceStep step;
             step.Type = Type::AnimationClip;
             step.Animation = t.animation;
             step.AnimationClip = t.clip;
             return std::vector{step};
         },
         0.3f},
        {"clip with fixed duration",
         [](PopupSequencePlayerTest& t)
         {
             // The clip itself is 0.3 s long; with automatic duration off, 0.9 replaces it.
             PopupSequenceStep step;
             step.Type = Type::AnimationClip;
             step.Animation = t.animation;
             step.AnimationClip = t.clip;
             step.UseAutoDuration = false;
             step.Duration = 0.9f;
             return std::vector{step};
         },
         0.9f},
        {"effect takes its fixed duration",
         [](PopupSequencePlayerTest& t)
         {
             // Automatic duration is left on, yet an effect offers no length here, so the step's
             // default of 0.25 s applies.
             PopupSequenceStep step;
             step.Type = Type::VisualEffect;
             step.VisualEffect = t.effect;
             return std::vector{step};
         },
         0.25f},
        {"tween length", [](PopupSequencePlayerTest& t) { return std::vector{t.TweenStep()}; }, 0.5f},
        {"tween stretched to a longer fixed duration",
         [](PopupSequencePlayerTest& t)
         {
             // The tween's own 0.5 s gives way to 1.25 s. This case checks the total and says
             // nothing about how the panel moves meanwhile.
             PopupSequenceStep step = t.TweenStep();
             step.UseAutoDuration = false;
             step.Duration = 1.25f;
             return std::vector{step};
         },
         1.25f},
        {"join runs beside the step before",
         [](PopupSequencePlayerTest&) {
             // Both start at 0; the joined one ends at 0.4, inside the first, and so adds nothing.
             return std::vector{Interval(1.0f), Interval(0.4f, Timing::Join)};
         },
         1.0f},
        {"insert is placed at its own time, append goes after the end",
         [](PopupSequencePlayerTest&)
         {
             // The insert covers 2.0 to 2.2 s. The append starts at the end of the whole sequence,
             // not at 0: 2.2 + 0.5 = 2.7.
             PopupSequenceStep late = Interval(0.2f, Timing::Insert);
             late.InsertAt = 2.0f;
             return std::vector{late, Interval(0.5f)};
         },
         2.7f},
        {"insert after an append",
         [](PopupSequencePlayerTest&)
         {
             // The append ends at 0.5 and the insert runs from 2.0 to 2.2. The empty stretch
             // between them counts towards the length.
             PopupSequenceStep late = Interval(0.2f, Timing::Insert);
             late.InsertAt = 2.0f;
             return std::vector{Interval(0.5f), late};
         },
         2.2f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The steps are built here, one case at a time. The tolerance covers rounding in sums of
        // floats such as 0.1 + 0.4.
        EXPECT_NEAR(PlayedDuration(c.steps(*this)), c.duration, 1e-4f);
    }
    // Set after the loop because it stays on the player and would lengthen every case by 0.5 s.
    // Here it gives 0.5 + 1.0 = 1.5.
    player->initialDelay = 0.5f;
    EXPECT_NEAR(PlayedDuration({Interval(1.0f)}), 1.5f, 1e-4f) << "the initial delay comes first";
}

// The plan: the first interval covers 0 to 0.2 s and the second 0.2 to 1.2 s, the joined callback
// is due at 0.2 s with the second interval, and the inserted one at 0.5 s.
TEST_F(PopupSequencePlayerTest, InsertAndJoinStartWhereTheyShould)
{
    std::vector<double> joined;
    std::vector<double> inserted;
    PopupSequenceStep join = CallbackStep(joined);
    join.Timing = Timing::Join;
    PopupSequenceStep insert = CallbackStep(inserted);
    insert.Timing = Timing::Insert;
    insert.InsertAt = 0.5f;
    player->scenarios = {Scenario("s", {Interval(0.2f), Interval(1.0f), join, insert})};
    ASSERT_TRUE(player->TryPlayScenario("s"));
    // The three advances reach 0.15, 0.30 and 0.55 s, so each callback is looked for shortly after
    // it is due.
    host.Advance(0.15);
    EXPECT_TRUE(inserted.empty());
    host.Advance(0.15);
    ASSERT_EQ(joined.size(), 1u) << "joined with the 1 s interval, which starts at 0.2 s";
    // The slack is there because the recorded time is the moment the callback ran, which may lie a
    // little past the planned one.
    EXPECT_NEAR(joined[0], 0.2, 0.02);
    host.Advance(0.25);
    ASSERT_EQ(inserted.size(), 1u) << "inserted at 0.5 s though it comes last in the list";
    EXPECT_NEAR(inserted[0], 0.5, 0.02);
}

// The steps are appended one after another: tween 0 to 0.5 s, animator state to 0.9, clip to 1.2,
// then the effect's event, its stop and the callback, all at 1.2. With the time scale at 0,
// anything that used scaled time would never move.
TEST_F(PopupSequencePlayerTest, EveryKindOfStepDoesItsActionInOrderOnUnscaledTime)
{
    Engine::World::Time::SetTimeScale(0.0f);
    std::vector<double> fired;
    PopupSequenceStep animatorStep;
    animatorStep.Type = Type::Animator;
    animatorStep.Animator = animator;
    animatorStep.AnimatorState = "Open";
    // The blank trigger name comes first, so the step has to get past it to reach Cheer and still
    // play its state.
    animatorStep.AnimatorTriggers = {"", "Cheer"};
    PopupSequenceStep clipStep;
    clipStep.Type = Type::AnimationClip;
    clipStep.Animation = animation;
    clipStep.AnimationClip = clip;
    PopupSequenceStep effectStep;
    effectStep.Type = Type::VisualEffect;
    effectStep.VisualEffect = effect;
    effectStep.VfxCommand = PopupSequenceVfxCommand::SendEvent;
    effectStep.VfxEventName = "OnPlay";
    // Without a length of its own the event takes no time, so the stop and the callback follow at
    // the same 1.2 s, in list order.
    effectStep.Duration = 0.0f;
    // The copy also carries the event name, yet the Stop call is expected below with an empty one:
    // the name goes with SendEvent.
    PopupSequenceStep stopStep = effectStep;
    stopStep.VfxCommand = PopupSequenceVfxCommand::Stop;
    player->scenarios = {
        Scenario("3", {TweenStep(), animatorStep, clipStep, effectStep, stopStep, CallbackStep(fired)})};

    player->PlayScenario("3");
    host.Advance(0.25);
    EXPECT_NEAR(PanelScale(), 1.5f, 0.05f) << "the tween runs while the game's time scale is 0";
    EXPECT_FALSE(animation->IsPlaying());
    // Now at 0.65 s, inside the animator state and before the clip.
    host.Advance(0.4);
    EXPECT_TRUE(animator->CurrentState().IsName("Open")) << "state played at 0.5 s";
    EXPECT_FALSE(animation->IsPlaying());
    // Now at 1.0 s: the clip is under way, and the effect must not have been called yet.
    host.Advance(0.35);
    EXPECT_TRUE(animation->IsPlaying()) << "clip started at 0.9 s";
    EXPECT_EQ(animation->Clip(), clip);
    EXPECT_TRUE(effect->Calls().empty());
    // Now at 1.3 s, past the last start time, so the complete list of effect calls can be
    // compared, order included.
    host.Advance(0.3);
    EXPECT_EQ(effect->Calls(),
              (std::vector<Engine::Anim::VisualEffectCall>{{Engine::Anim::VisualEffectCall::Kind::Event, "OnPlay"},
                                                           {Engine::Anim::VisualEffectCall::Kind::Stop, ""}}));
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0], 1.2, 0.02) << "after 0.5 tween + 0.4 state + 0.3 clip";
    EXPECT_FLOAT_EQ(PanelScale(), 2.0f);
}

TEST_F(PopupSequencePlayerTest, StopWithRewindPutsTargetsBackWithoutLeavesThem)
{
    player->scenarios = {Scenario("1", {TweenStep()}, true)};
    player->PlayDefault();
    host.Advance(0.25);
    EXPECT_NEAR(PanelScale(), 1.5f, 0.05f);
    player->Stop(false);
    EXPECT_FALSE(player->CurrentSequence().IsValid());
    // Brings the time to 0.5 s, where a sequence still alive would have taken the panel to 2.
    host.Advance(0.25);
    EXPECT_NEAR(PanelScale(), 1.5f, 0.05f) << "a killed sequence leaves its targets where they are";

    // Stop(false) left the scale at 1.5; the second half needs a start of 1 so that a rewind to 1
    // can be told from standing still.
    tween->Transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    player->PlayDefault();
    host.Advance(0.25);
    player->Stop(true);
    EXPECT_FLOAT_EQ(PanelScale(), 1.0f);
    // Shows that the rewound sequence is also stopped: the scale does not start to grow again.
    host.Advance(0.25);
    EXPECT_FLOAT_EQ(PanelScale(), 1.0f);
}

// Sequence handles compare equal when they refer to the same sequence, so a handle kept from an
// earlier play shows whether the player reused it or built another.
TEST_F(PopupSequencePlayerTest, ReusesTheBuiltSequenceOnlyWhenAskedAndStillAlive)
{
    player->scenarios = {Scenario("1", {Interval(0.5f)}), Scenario("2", {Interval(0.5f)})};
    player->TryPlayScenario("1");
    Engine::Tween::Sequence first = player->CurrentSequence();
    player->TryPlayScenario("1");
    EXPECT_FALSE(player->CurrentSequence() == first) << "rebuilt on every play by default";
    EXPECT_FALSE(first.IsActive());

    player->rebuildOnPlay = false;
    player->autoKillSequence = false;
    // Discards the sequence built under the old flags, so the next play builds one that survives
    // its own completion.
    player->Stop(false);
    player->TryPlayScenario("1");
    first = player->CurrentSequence();
    // Twice the 0.5 s length, so the sequence has completed before it is played again.
    host.Advance(1.0);
    player->TryPlayScenario("1");
    EXPECT_TRUE(player->CurrentSequence() == first) << "completed but not killed: only restarted";
    EXPECT_TRUE(first.IsPlaying());
    // Both scenarios hold the same 0.5 s interval, so it is the id and not the content that calls
    // for a new sequence.
    player->TryPlayScenario("2");
    EXPECT_FALSE(player->CurrentSequence() == first) << "another scenario is another sequence";

    player->autoKillSequence = true;
    // Again drops the kept sequence, so that the next one is built with auto-kill on.
    player->Stop(false);
    player->TryPlayScenario("1");
    first = player->CurrentSequence();
    host.Advance(1.0);
    EXPECT_FALSE(first.IsActive()) << "auto-killed on completion";
    // Reuse is still asked for, but the kept sequence is dead, so the player has to build a new
    // one.
    EXPECT_TRUE(player->TryPlayScenario("1"));
    EXPECT_FALSE(player->CurrentSequence() == first);
    EXPECT_TRUE(player->CurrentSequence().IsActive());
}

TEST_F(PopupSequencePlayerTest, EnableAutoPlaysAndDisableKills)
{
    player->scenarios = {Scenario("d", {Interval(1.0f)}, true)};
    player->autoPlayOnEnable = true;
    // The component has been enabled since SetUp, before the flag was set; auto play needs a fresh
    // change from disabled to enabled.
    player->SetEnabled(false);
    EXPECT_FALSE(player->CurrentSequence().IsValid());
    player->SetEnabled(true);
    ASSERT_TRUE(player->CurrentSequence().IsValid());
    // The player lets go of its sequence when disabled, so a separate handle is needed to see that
    // it was killed and not just forgotten.
    Engine::Tween::Sequence running = player->CurrentSequence();
    player->SetEnabled(false);
    EXPECT_FALSE(running.IsActive());
    EXPECT_FALSE(player->CurrentSequence().IsValid());
}

} // namespace
} // namespace QLX::Playground::UI
