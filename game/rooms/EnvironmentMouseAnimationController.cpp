/*
 * Chooses what the mascot's animator plays beside its normal walking and standing. Greetings and
 * random idles both go through PlayEntry, which starts a one-shot and records its state hash,
 * start time and frame. On each update a walk comes first and cuts a one-shot short; otherwise
 * IsOneShotRunning uses that record to decide whether it still plays, and once it has ended the
 * idle state is restored. Only then does the idle timer count towards the next random idle.
 */
#include "game/rooms/EnvironmentMouseAnimationController.h"

#include "platform/anim/Animator.h"
#include "platform/anim/NavAgent.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/math/Random.h"

#include <algorithm>

namespace QLX::Playground
{

using Engine::Anim::Animator;
using Engine::Anim::AnimatorParameterType;
using Engine::Core::Strings::Trim;
using Engine::World::Inactive;

EnvironmentMouseAnimationController::EnvironmentMouseAnimationController() = default;
EnvironmentMouseAnimationController::~EnvironmentMouseAnimationController() = default;

const Engine::Core::FieldList& EnvironmentMouseAnimationController::Fields()
{
    using E = EnvironmentMouseAnimationController;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<E>()
                                                    .Add("animator", &E::animator)
                                                    .Add("navMeshAgent", &E::navMeshAgent)
                                                    .Add("greetingAnimationState", &E::greetingAnimationState)
                                                    .Add("greetingDelaySeconds", &E::greetingDelaySeconds)
                                                    .Add("randomIdleAnimationStates", &E::randomIdleAnimationStates)
                                                    .Add("locomotionMovingState", &E::locomotionMovingState)
                                                    .Add("locomotionIdleState", &E::locomotionIdleState)
                                                    .Add("idleSecondsBeforeRandom", &E::idleSecondsBeforeRandom)
                                                    .Add("movingSpeedThreshold", &E::movingSpeedThreshold)
                                                    .Add("crossFadeSeconds", &E::crossFadeSeconds)
                                                    .Add("oneShotSafetyTimeoutSeconds", &E::oneShotSafetyTimeoutSeconds)
                                                    .Add("useDesiredVelocity", &E::useDesiredVelocity)
                                                    .Add("enableLogs", &E::enableLogs);
    return list;
}

void EnvironmentMouseAnimationController::Debug(const std::string& line) const
{
    if (enableLogs)
        Engine::Core::Log::Info("[ENV_MOUSE_ANIM] " + Object().Name() + ": " + line);
}

void EnvironmentMouseAnimationController::ResolveRefs()
{
    if (!navMeshAgent)
        navMeshAgent = GetInChildren<Engine::Anim::NavAgent>(Inactive::Include);
    if (!animator)
    {
        // The animator on the agent's own object is preferred, so that the speed read and the body
        // animated belong together; another one below this object is taken only if the agent has
        // none.
        if (auto* agent = navMeshAgent.Get())
            animator = agent->GetComponent<Animator>();
        if (!animator)
            animator = GetInChildren<Animator>(Inactive::Include);
    }
    // Reaches an agent that the search below this object missed, for example when the animator was
    // assigned by hand on another object.
    if (!navMeshAgent)
        if (auto* a = animator.Get())
            navMeshAgent = a->GetComponent<Engine::Anim::NavAgent>();
}

void EnvironmentMouseAnimationController::OnCreate()
{
    _idleCandidates.reserve(8);
    ResolveRefs();
    _idleTimer = 0.0f;
}

void EnvironmentMouseAnimationController::OnEnable()
{
    ResolveRefs();
    _idleTimer = 0.0f;
}

void EnvironmentMouseAnimationController::OnDisable()
{
    if (_greetingRoutine.IsRunning())
        StopRoutine(_greetingRoutine);
    _greetingRoutine = {};
    // A one-shot isn't resumed: after the next enable the update treats the mascot as standing and
    // counts from zero.
    _inOneShotAnimation = false;
}

// Tries the trimmed name as a state of layer 0 first, then as a trigger parameter, so a state wins
// when both share a name. On false nothing was started and the one-shot record is untouched.
bool EnvironmentMouseAnimationController::PlayEntry(std::string_view rawName, std::string_view source)
{
    Animator* a = animator.Get();
    const std::string name = Trim(rawName);
    if (a == nullptr || name.empty())
        return false;
    const int32_t hash = Animator::HashName(name);
    if (a->HasState(0, hash))
    {
        if (crossFadeSeconds > 0.0f)
            a->CrossFadeSeconds(name, crossFadeSeconds);
        else
            a->Play(name, 0.0f);
        _inOneShotAnimation = true;
        _activeOneShotStateHash = hash;
        _activeOneShotStartedAt = Engine::World::Time::GameTime();
        _activeOneShotFrame = Engine::World::Time::FrameIndex();
        Debug("Played " + std::string(source) + " animation state='" + name + "'.");
        return true;
    }
    for (const auto& parameter : a->Parameters())
    {
        if (parameter.type == AnimatorParameterType::Trigger && parameter.name == name)
        {
            // Clears a trigger still waiting from an earlier request before setting it anew.
            a->ResetTrigger(name);
            a->SetTrigger(name);
            _inOneShotAnimation = true;
            // 0 marks a one-shot started by a trigger: the state it leads to isn't known here, so
            // IsOneShotRunning has to judge its end another way.
            _activeOneShotStateHash = 0;
            _activeOneShotStartedAt = Engine::World::Time::GameTime();
            _activeOneShotFrame = Engine::World::Time::FrameIndex();
            Debug("Played " + std::string(source) + " animation trigger='" + name + "'.");
            return true;
        }
    }
    Debug("Animation entry not found '" + name + "' (" + std::string(source) + ").");
    return false;
}

void EnvironmentMouseAnimationController::PlayGreetingIfConfigured()
{
    ResolveRefs();
    if (Trim(greetingAnimationState).empty())
        return;
    if (_greetingRoutine.IsRunning())
        StopRoutine(_greetingRoutine);
    _greetingRoutine = {};
    // The delay needs a running routine, so an inactive or disabled component greets at once, as
    // it does with a delay of 0.
    if (greetingDelaySeconds > 0.0f && IsActiveAndEnabled())
    {
        _greetingRoutine = StartRoutine(GreetingRoutine());
        return;
    }
    // The idle count restarts only if something was played; a name that isn't found leaves it
    // running.
    if (PlayEntry(greetingAnimationState, "greeting"))
        _idleTimer = 0.0f;
}

Engine::World::Routine EnvironmentMouseAnimationController::GreetingRoutine()
{
    float waited = 0.0f;
    // The greeting comes in the first frame that reaches the delay: with 0.5 s and frames of 0.2
    // s, waited goes 0.2, 0.4, 0.6 and it plays after the third.
    while (waited < greetingDelaySeconds)
    {
        co_await Engine::World::Wait::NextFrame();
        if (!IsActiveAndEnabled())
            co_return;
        waited += Engine::World::Time::Delta();
    }
    _greetingRoutine = {};
    if (PlayEntry(greetingAnimationState, "greeting-delayed"))
        _idleTimer = 0.0f;
}

bool EnvironmentMouseAnimationController::IsWalking() const
{
    Engine::Anim::NavAgent* agent = navMeshAgent.Get();
    if (agent == nullptr)
        return false;
    const Engine::Math::Vector3 v = useDesiredVelocity ? agent->DesiredVelocity() : agent->Velocity();
    // A path still being computed counts as walking, so no idle starts between the order to walk
    // and the first step.
    if (v.Magnitude() > movingSpeedThreshold || agent->PathPending())
        return true;
    // A slow agent still walks while it has ground to cover: with a stopping distance of 0.2 it
    // stands once 0.22 or less remains. A negative stopping distance counts as 0.
    if (agent->HasPath())
        return agent->RemainingDistance() > std::max(0.0f, agent->StoppingDistance()) + 0.02f;
    return false;
}

bool EnvironmentMouseAnimationController::IsOneShotRunning()
{
    Animator* a = animator.Get();
    // Checked before all else, so it also frees a one-shot that loops or hangs in a transition.
    // With the default, one started at 10 s is released at 18 s; 0 or less turns the limit off.
    if (oneShotSafetyTimeoutSeconds > 0.0f &&
        Engine::World::Time::GameTime() - _activeOneShotStartedAt >= oneShotSafetyTimeoutSeconds)
    {
        Debug("One-shot timeout reached. Releasing lock.");
        return false;
    }
    if (a == nullptr)
        return false;
    // During a blend the current state says little about the one-shot, so it counts as running
    // until the blend is over.
    if (a->InTransition())
        return true;
    // The animator takes a play or cross-fade at its next evaluation, after this frame's update: until then the
    // one-shot has not begun, which is not the same as having ended.
    if (Engine::World::Time::FrameIndex() <= _activeOneShotFrame + 1)
        return true;
    // For a one-shot played in frame 100 the state is first looked at in frame 102.
    const Engine::Anim::AnimatorStateInfo state = a->CurrentState();
    if (_activeOneShotStateHash != 0)
    {
        // normalizedTime reaches 1 after one full pass. A looping state doesn't end by that
        // measure, so it lasts until the time limit or a walk; any other current state means that
        // the one-shot is over.
        if (state.shortNameHash == _activeOneShotStateHash || state.fullPathHash == _activeOneShotStateHash)
            return state.loop || state.normalizedTime < 1.0f;
        return false;
    }
    // For a trigger, the one-shot lasts until the animator is back in one of the two locomotion
    // states.
    return !state.IsName(Trim(locomotionIdleState)) && !state.IsName(Trim(locomotionMovingState));
}

void EnvironmentMouseAnimationController::CrossFadeToLocomotion(std::string_view rawName, std::string_view source)
{
    Animator* a = animator.Get();
    const std::string name = Trim(rawName);
    if (a == nullptr || name.empty() || !a->HasState(0, Animator::HashName(name)))
        return;
    // Already settled in the state: playing it again would restart it visibly.
    if (!a->InTransition() && a->CurrentState().IsName(name))
        return;
    if (crossFadeSeconds > 0.0f)
        a->CrossFadeSeconds(name, crossFadeSeconds);
    else
        a->Play(name, 0.0f);
    Debug("Restored " + std::string(source) + " state='" + name + "'.");
}

bool EnvironmentMouseAnimationController::PlayRandomIdle()
{
    if (randomIdleAnimationStates.empty())
        return false;
    _idleCandidates.clear();
    // Blank entries are left out, and indices are stored rather than names so that the last pick
    // can be recognised.
    for (size_t i = 0; i < randomIdleAnimationStates.size(); ++i)
        if (!Trim(randomIdleAnimationStates[i]).empty())
            _idleCandidates.push_back(static_cast<int32_t>(i));
    if (_idleCandidates.empty())
        return false;
    // The last idle is dropped only if another is left, so a single configured idle may repeat.
    // With three entries and index 1 played last, 0 and 2 remain.
    if (_idleCandidates.size() > 1)
        std::erase(_idleCandidates, _lastIdleIndex);
    while (!_idleCandidates.empty())
    {
        const int pick = Engine::Math::Random::Range(0, static_cast<int>(_idleCandidates.size()));
        const int32_t index = _idleCandidates[static_cast<size_t>(pick)];
        // Each pick leaves the list before it is tried, so an entry the animator doesn't know is
        // tried once and the loop ends at the latest when the list is empty.
        _idleCandidates.erase(_idleCandidates.begin() + pick);
        if (PlayEntry(randomIdleAnimationStates[static_cast<size_t>(index)], "idle-random"))
        {
            _lastIdleIndex = index;
            return true;
        }
    }
    return false;
}

void EnvironmentMouseAnimationController::OnUpdate()
{
    // An idle time of 0 or less ends the step here, before walking or one-shots are looked at.
    if (!animator || idleSecondsBeforeRandom <= 0.0f)
        return;
    if (IsWalking())
    {
        if (_inOneShotAnimation)
        {
            CrossFadeToLocomotion(locomotionMovingState, "locomotion-moving");
            _inOneShotAnimation = false;
        }
        _idleTimer = 0.0f;
        return;
    }
    if (_inOneShotAnimation)
    {
        if (IsOneShotRunning())
        {
            _idleTimer = 0.0f;
            return;
        }
        // The step goes on to the timer, which was held at 0 while the one-shot ran, so the full
        // idle time passes before the next one.
        _inOneShotAnimation = false;
        CrossFadeToLocomotion(locomotionIdleState, "locomotion-idle-after-oneshot");
    }
    _idleTimer += Engine::World::Time::Delta();
    if (_idleTimer < idleSecondsBeforeRandom)
        return;
    if (!PlayRandomIdle())
        Debug("Idle random skipped: no valid animation.");
    // Reset even when nothing could be played, so the next attempt comes after a whole idle period
    // and not in the next frame.
    _idleTimer = 0.0f;
}

} // namespace QLX::Playground
