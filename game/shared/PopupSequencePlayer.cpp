/*
 * Turns authored step lists into one tween sequence and plays it. A play request picks a step list
 * by scenario id, falling back to the default scenario and then to the player's own list, builds
 * the sequence unless the current one can be reused, and restarts it. Each step becomes a
 * sub-sequence of its delay, its action and the time it holds, placed by the step's timing.
 * _sequence is the one handle to the built work, and _activeScenarioId with _activeUsesLegacySteps
 * records which list it came from.
 */
#include "game/shared/PopupSequencePlayer.h"

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/VisualEffect.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/tween/TweenComponent.h"
#include "platform/tween/Tweens.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace QLX::Playground::UI
{
namespace
{

constexpr const char* kTag = "[PopupSequencePlayer] ";

// Empty text counts as blank, since all_of is true for an empty range. The lambda takes unsigned
// char because std::isspace is undefined for negative char values.
bool IsBlank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// The length of the first clip of the animator's controller named exactly like the state; none when there is no
// such clip.
bool TryStateClipLength(const Engine::Anim::Animator& animator, const std::string& stateName, float& length)
{
    const Engine::Anim::AnimatorController* controller = animator.Controller().Get();
    if (controller == nullptr)
        return false;
    for (const Engine::Anim::AnimationClip* clip : controller->Clips())
    {
        if (clip != nullptr && clip->Name() == stateName)
        {
            length = clip->Length();
            return true;
        }
    }
    return false;
}

// The clip length is used only with auto duration on, an animator set and a state that names a
// clip; in other cases it is Duration, with negatives raised to 0. For a Duration of 0.5 and a
// matching clip of 1.2, auto gives 1.2 and manual gives 0.5.
float AnimatorDuration(const PopupSequenceStep& step)
{
    const Engine::Anim::Animator* animator = step.Animator.Get();
    float length = 0.0f;
    if (step.UseAutoDuration && animator != nullptr && !IsBlank(step.AnimatorState) &&
        TryStateClipLength(*animator, step.AnimatorState, length))
        return length;
    return std::max(0.0f, step.Duration);
}

} // namespace

const Engine::Core::FieldList& PopupSequenceStep::Fields()
{
    using S = PopupSequenceStep;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<S>()
                                                    .Add("Enabled", &S::Enabled)
                                                    .Add("Type", &S::Type)
                                                    .Add("Timing", &S::Timing)
                                                    .Add("InsertAt", &S::InsertAt)
                                                    .Add("Delay", &S::Delay)
                                                    .Add("UseAutoDuration", &S::UseAutoDuration)
                                                    .Add("Duration", &S::Duration)
                                                    .Add("TweenAnimation", &S::TweenAnimation)
                                                    .Add("Animator", &S::Animator)
                                                    .Add("AnimatorTriggers", &S::AnimatorTriggers)
                                                    .Add("AnimatorState", &S::AnimatorState)
                                                    .Add("AnimatorLayer", &S::AnimatorLayer)
                                                    .Add("Animation", &S::Animation)
                                                    .Add("AnimationClip", &S::AnimationClip)
                                                    .Add("VisualEffect", &S::VisualEffect)
                                                    .Add("VfxCommand", &S::VfxCommand)
                                                    .Add("VfxEventName", &S::VfxEventName)
                                                    .Add("Callback", &S::Callback);
    return list;
}

const Engine::Core::FieldList& PopupSequenceScenario::Fields()
{
    using S = PopupSequenceScenario;
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<S>().Add("Id", &S::Id).Add("IsDefault", &S::IsDefault).Add("Steps", &S::Steps);
    return list;
}

const Engine::Core::FieldList& PopupSequencePlayer::Fields()
{
    using P = PopupSequencePlayer;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<P>()
                                                    .Add("autoPlayOnEnable", &P::autoPlayOnEnable)
                                                    .Add("rebuildOnPlay", &P::rebuildOnPlay)
                                                    .Add("useUnscaledTime", &P::useUnscaledTime)
                                                    .Add("autoKillSequence", &P::autoKillSequence)
                                                    .Add("killOnDisable", &P::killOnDisable)
                                                    .Add("initialDelay", &P::initialDelay)
                                                    .Add("scenarios", &P::scenarios)
                                                    .Add("steps", &P::steps);
    return list;
}

PopupSequencePlayer::~PopupSequencePlayer()
{
    // OnDestroy may have done this already; a second call returns at once because the handle is
    // empty by then.
    KillSequence();
}

// Differs from TryPlayScenario only in this last warning. The warnings logged while the scenario
// is being resolved appear for both.
void PopupSequencePlayer::PlayScenario(const std::string& scenarioId)
{
    if (!TryPlayScenarioInternal(scenarioId))
        Engine::Core::Log::Warning(
            std::string(kTag) + "Scenario '" + scenarioId + "' not found and no default fallback available.", this);
}

bool PopupSequencePlayer::TryPlayScenario(const std::string& scenarioId)
{
    return TryPlayScenarioInternal(scenarioId);
}

void PopupSequencePlayer::PlayDefault()
{
    // An empty id skips the search by id, so resolving starts at the default scenario.
    TryPlayScenarioInternal("");
}

void PopupSequencePlayer::Play()
{
    TryPlayScenarioInternal("");
}

void PopupSequencePlayer::Stop(bool rewind)
{
    if (!_sequence.IsValid())
        return;
    // The rewind has to come before the kill, which empties the handle.
    if (rewind)
        _sequence.Rewind(true);
    KillSequence();
}

void PopupSequencePlayer::OnEnable()
{
    if (autoPlayOnEnable)
        PlayDefault();
}

void PopupSequencePlayer::OnDisable()
{
    // With killOnDisable off the sequence is left alone here, and OnDestroy still ends it.
    if (killOnDisable)
        KillSequence();
}

void PopupSequencePlayer::OnDestroy()
{
    KillSequence();
}

// Tries the scenario with the given id, then the first default scenario, then the player's own
// steps, and passes over a source without steps. The result points into this player's vectors, so
// it must be used before scenarios or steps change. When it returns false the output arguments are
// untouched.
bool PopupSequencePlayer::TryResolveScenarioSteps(const std::string& scenarioId,
                                                  const std::vector<PopupSequenceStep>*& resolved,
                                                  std::string& resolvedId, bool& usesLegacy)
{
    if (!scenarioId.empty())
    {
        const PopupSequenceScenario* match = nullptr;
        int matches = 0;
        for (const PopupSequenceScenario& scenario : scenarios)
        {
            if (scenario.Id.empty() || scenario.Id != scenarioId)
                continue;
            if (match == nullptr)
                match = &scenario;
            // The loop goes on after the first match only to count duplicates for the warning; the
            // choice is already made.
            ++matches;
        }
        if (matches > 1)
            Engine::Core::Log::Warning(
                std::string(kTag) + "Multiple scenarios share ID '" + scenarioId + "'. Using the first.", this);
        if (match != nullptr && !match->Steps.empty())
        {
            resolved = &match->Steps;
            resolvedId = match->Id;
            usesLegacy = false;
            return true;
        }
        // A scenario that is unknown or has no steps does not end the search: after the warning,
        // control goes on to the default scenario.
        if (match != nullptr)
            Engine::Core::Log::Warning(std::string(kTag) + "Scenario '" + scenarioId + "' has no steps configured.",
                                       this);
        else
            Engine::Core::Log::Warning(std::string(kTag) + "Scenario '" + scenarioId + "' not found.", this);
    }

    const PopupSequenceScenario* fallback = nullptr;
    int defaults = 0;
    for (const PopupSequenceScenario& scenario : scenarios)
    {
        if (!scenario.IsDefault)
            continue;
        if (fallback == nullptr)
            fallback = &scenario;
        ++defaults;
    }
    if (defaults > 1)
        Engine::Core::Log::Warning(std::string(kTag) + "Multiple scenarios marked as default. Using the first.", this);
    if (fallback != nullptr)
    {
        if (!fallback->Steps.empty())
        {
            resolved = &fallback->Steps;
            resolvedId = fallback->Id;
            usesLegacy = false;
            return true;
        }
        Engine::Core::Log::Warning(std::string(kTag) + "Default scenario has no steps configured.", this);
    }

    if (!steps.empty())
    {
        resolved = &steps;
        // The id alone would not tell this list from a default scenario whose Id is empty, so
        // usesLegacy is set as well.
        resolvedId.clear();
        usesLegacy = true;
        return true;
    }
    return false;
}

bool PopupSequencePlayer::TryPlayScenarioInternal(const std::string& scenarioId)
{
    const std::vector<PopupSequenceStep>* resolved = nullptr;
    std::string resolvedId;
    bool usesLegacy = false;
    if (!TryResolveScenarioSteps(scenarioId, resolved, resolvedId, usesLegacy))
        return false;

    // The comparison uses the id that was resolved, not the one requested. If "win" is the default
    // and was played last, a request for an unknown "lose" resolves to "win" again and does not
    // count as another source.
    const bool otherSource = usesLegacy != _activeUsesLegacySteps || resolvedId != _activeScenarioId;
    // The current sequence is reused only when rebuildOnPlay is off, the handle is valid and
    // active, and the source is the same. A reused sequence does not pick up steps edited since it
    // was built.
    if (rebuildOnPlay || !_sequence.IsValid() || !_sequence.IsActive() || otherSource)
        BuildSequence(*resolved);
    _activeScenarioId = resolvedId;
    _activeUsesLegacySteps = usesLegacy;

    if (!_sequence.IsValid())
        return false;
    // A reused sequence also starts over here instead of resuming where it was.
    _sequence.Restart(true);
    return true;
}

void PopupSequencePlayer::BuildSequence(const std::vector<PopupSequenceStep>& stepList)
{
    // The old sequence is killed first; if _sequence were simply overwritten, it could go on
    // running with no handle left to stop it.
    KillSequence();
    if (stepList.empty())
        return;
    Engine::Tween::Sequence sequence = Engine::Tween::Tweens::NewSequence();
    // A sequence that kills itself at its end can't be restarted, which is why
    // TryPlayScenarioInternal tests IsActive and builds a new one.
    sequence.AutoKill(autoKillSequence);
    if (useUnscaledTime)
        sequence.UseUnscaledTime(true);
    if (initialDelay > 0.0f)
        sequence.AppendInterval(initialDelay);
    for (const PopupSequenceStep& step : stepList)
    {
        // Skipped before anything is built, so a disabled step with missing references logs no
        // warning.
        if (!step.Enabled)
            continue;
        Engine::Tween::Tween tween = BuildStepTween(step);
        // BuildStepTween hands back an invalid tween for a step it gives up on; the remaining
        // steps are still placed.
        if (!tween.IsValid())
            continue;
        switch (step.Timing)
        {
        case PopupSequenceStepTiming::Append:
            sequence.Append(tween);
            break;
        case PopupSequenceStepTiming::Join:
            sequence.Join(tween);
            break;
        case PopupSequenceStepTiming::Insert:
            // InsertAt is passed on as authored; initialDelay is not added to it here.
            sequence.Insert(step.InsertAt, tween);
            break;
        default:
            // An unknown placement from authored data: the step is dropped, not guessed.
            tween.Kill();
            break;
        }
    }
    _sequence = sequence;
}

Engine::Tween::Tween PopupSequencePlayer::BuildStepTween(const PopupSequenceStep& step)
{
    // Delay, action and hold share one sub-sequence, so that the step's timing moves them as a
    // unit. An Interval step with Delay 0.2 and Duration 0.5 takes up 0.7 in all.
    Engine::Tween::Sequence sub = Engine::Tween::Tweens::NewSequence();
    if (step.Delay > 0.0f)
        sub.AppendInterval(step.Delay);

    switch (step.Type)
    {
    case PopupSequenceStepType::TweenAnimation:
    {
        Engine::Tween::TweenComponent* component = step.TweenAnimation.Get();
        if (component == nullptr)
        {
            Engine::Core::Log::Warning(std::string(kTag) + "Missing tween component reference on a tween step.", this);
            // Nothing would hold the half-built sub-sequence after the return, so it is killed
            // first.
            sub.Kill();
            return {};
        }
        component->CreateTween(true, false);
        Engine::Tween::Tween tween = component->Tween();
        if (!tween.IsValid())
        {
            Engine::Core::Log::Warning(std::string(kTag) + "Tween component created no tween; step skipped.",
                                       component);
            sub.Kill();
            return {};
        }
        // Paused and rewound before nesting, so that the tween starts from its beginning and is
        // driven by the sequence instead of running by itself.
        tween.Pause();
        tween.Rewind(true);
        sub.Append(tween);
        const float own = tween.Duration(false);
        // Duration can only lengthen a tween step: a tween of 0.4 with Duration 1.0 gets 0.6 of
        // waiting after it, while one of 1.5 keeps its full length.
        if (!step.UseAutoDuration && step.Duration > 0.0f && own < step.Duration)
            sub.AppendInterval(step.Duration - own);
        break;
    }
    case PopupSequenceStepType::Animator:
    {
        Engine::Anim::Animator* animator = step.Animator.Get();
        if (animator == nullptr)
        {
            Engine::Core::Log::Warning(std::string(kTag) + "Missing Animator reference.", this);
            // Unlike a tween step without its component, this step is kept: it adds its delay, if
            // it has one, but no action and no hold.
            break;
        }
        // The callback captures copies and a reference, not the step itself, so it does not depend
        // on the step list still being there. The reference is resolved when the callback runs,
        // and the callback does nothing if it gives null.
        Engine::World::Ref<Engine::Anim::Animator> target(animator);
        const std::string state = step.AnimatorState;
        const std::vector<std::string> triggers = step.AnimatorTriggers;
        sub.AppendCallback(
            [target, state, triggers]
            {
                Engine::Anim::Animator* live = target.Get();
                if (live == nullptr)
                    return;
                // The state is started before the triggers are set, and the triggers go in list
                // order. Blank names are skipped, so an unfilled entry does nothing.
                if (!IsBlank(state))
                    live->Play(state, 0.0f);
                for (const std::string& trigger : triggers)
                    if (!IsBlank(trigger))
                        live->SetTrigger(trigger);
            });
        // The callback itself takes up no time in the sequence; this interval is what makes a step
        // appended after it wait for the animation.
        const float duration = AnimatorDuration(step);
        if (duration > 0.0f)
            sub.AppendInterval(duration);
        break;
    }
    case PopupSequenceStepType::AnimationClip:
    {
        Engine::Anim::Animation* animation = step.Animation.Get();
        Engine::Anim::AnimationClip* clip = step.AnimationClip.Get();
        if (animation == nullptr || clip == nullptr)
        {
            Engine::Core::Log::Warning(std::string(kTag) + "Missing Animation or AnimationClip reference.", this);
            break;
        }
        Engine::World::Ref<Engine::Anim::Animation> target(animation);
        Engine::Assets::AssetRef<Engine::Anim::AnimationClip> clipRef = step.AnimationClip;
        sub.AppendCallback(
            [target, clipRef]
            {
                Engine::Anim::Animation* live = target.Get();
                // Both the component and the clip are tested again when the callback runs, because
                // the check above only covers the moment of building.
                if (live == nullptr || !clipRef)
                    return;
                live->SetClip(clipRef);
                live->Play();
            });
        // With auto duration the clip length is final: a clip of length 0 gives no hold, even when
        // Duration is set.
        const float duration = step.UseAutoDuration ? clip->Length() : step.Duration;
        if (duration > 0.0f)
            sub.AppendInterval(duration);
        break;
    }
    case PopupSequenceStepType::VisualEffect:
    {
        Engine::Anim::VisualEffect* effect = step.VisualEffect.Get();
        if (effect == nullptr)
        {
            Engine::Core::Log::Warning(std::string(kTag) + "Missing VisualEffect reference.", this);
            break;
        }
        Engine::World::Ref<Engine::Anim::VisualEffect> target(effect);
        const PopupSequenceVfxCommand command = step.VfxCommand;
        const std::string eventName = step.VfxEventName;
        sub.AppendCallback(
            [target, command, eventName]
            {
                Engine::Anim::VisualEffect* live = target.Get();
                if (live == nullptr)
                    return;
                switch (command)
                {
                case PopupSequenceVfxCommand::Play:
                    live->Play();
                    break;
                case PopupSequenceVfxCommand::Stop:
                    live->Stop();
                    break;
                case PopupSequenceVfxCommand::SendEvent:
                    // An event command without a name sends nothing, but the step still holds for
                    // its Duration.
                    if (!eventName.empty())
                        live->SendEvent(eventName);
                    break;
                }
            });
        // UseAutoDuration is not consulted for effects: the sequence waits only for a positive
        // authored Duration.
        if (step.Duration > 0.0f)
            sub.AppendInterval(step.Duration);
        break;
    }
    case PopupSequenceStepType::Callback:
    {
        // A copy: the sequence may outlive edits of the step list it was built from.
        auto callback = std::make_shared<Engine::UI::UiEvent<>>(step.Callback);
        // The shared pointer keeps the copied event alive as long as the sequence holds this
        // callback, so a restart can invoke it again.
        sub.AppendCallback([callback] { callback->Invoke(); });
        if (step.Duration > 0.0f)
            sub.AppendInterval(step.Duration);
        break;
    }
    case PopupSequenceStepType::Interval:
        sub.AppendInterval(std::max(0.0f, step.Duration));
        break;
    // An unknown step type gives an invalid tween, which BuildSequence skips along with the step's
    // delay.
    default:
        sub.Kill();
        return {};
    }
    return sub;
}

// Can be called at any point and more than once, since an empty handle returns at once. A handle
// that is valid but no longer active is only cleared, and the next play then builds a new
// sequence.
void PopupSequencePlayer::KillSequence()
{
    if (!_sequence.IsValid())
        return;
    if (_sequence.IsActive())
        _sequence.Kill(false);
    _sequence = {};
}

} // namespace QLX::Playground::UI
