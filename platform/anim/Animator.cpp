/*
 * Runs a one-layer state machine that chooses clips and poses the object's subtree with them. On
 * first use the controller asset is turned into flat lists of states, parameters and transitions,
 * found by index and hash. Play and CrossFadeSeconds only store a request; the next Update enters
 * the default state if needed, applies the request, advances the time, checks the transitions and
 * samples the pose. Parameters set from outside steer the transitions, and a transition that is
 * taken clears the triggers it used.
 */
#include "platform/anim/Animator.h"

#include "platform/anim/detail/LiveList.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/math/Scalar.h"

#include <array>
#include <cmath>

namespace Engine::Anim
{
namespace
{
// Table for the byte-wise, reflected CRC-32, built once on first use.
const std::array<uint32_t, 256>& CrcTable()
{
    static const std::array<uint32_t, 256> table = []
    {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i)
        {
            // Eight shifts, one per bit, mixing in the polynomial whenever a 1 drops out. For i =
            // 128 the bit reaches the bottom after seven shifts and the eighth step leaves
            // 0xEDB88320.
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

const char* TypeText(AnimatorParameterType type)
{
    switch (type)
    {
    case AnimatorParameterType::Float:
        return "a float";
    case AnimatorParameterType::Int:
        return "an int";
    case AnimatorParameterType::Bool:
        return "a bool";
    case AnimatorParameterType::Trigger:
        return "a trigger";
    }
    // Reached only with a value outside the enum.
    return "?";
}

// Takes the place of the name in warnings when the caller gave only a hash.
std::string HashText(int32_t hash)
{
    return "hash " + std::to_string(hash);
}
} // namespace

// Standard CRC-32 of the name's bytes, read as a signed number, so results can be negative:
// "123456789" gives 0xCBF43926, which is -873187034. Upper and lower case give different hashes,
// and the empty name gives 0.
int32_t Animator::HashName(std::string_view name)
{
    const auto& table = CrcTable();
    uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : name)
        crc = table[(crc ^ static_cast<uint8_t>(ch)) & 0xFFu] ^ (crc >> 8);
    return static_cast<int32_t>(crc ^ 0xFFFFFFFFu);
}

bool AnimatorStateInfo::IsName(std::string_view name) const
{
    // Matches the plain state name as well as the one with the layer in front. Hash 0 is ruled
    // out, so an empty name matches no state.
    const int32_t hash = Animator::HashName(name);
    return hash != 0 && (hash == shortNameHash || hash == fullPathHash);
}

Animator::~Animator()
{
    detail::LiveList<Animator>::Remove(this);
}

void Animator::OnEnable()
{
    detail::LiveList<Animator>::Add(this);
    // Enabling again starts over in the default state.
    _entered = false;
    // A stored request is left alone, so a Play made while disabled still takes effect in the
    // first Update after enabling. Parameters keep their values too.
    _inTransition = false;
}

void Animator::OnDisable()
{
    detail::LiveList<Animator>::Remove(this);
}

// Only marks the runtime as outdated; the next call that needs it rebuilds it, and parameters then
// start from the new controller's defaults. The pending request is dropped because its state index
// belongs to the old list.
void Animator::SetController(Assets::AssetRef<AnimatorController> controller)
{
    _controller = std::move(controller);
    _runtimeBuilt = false;
    _entered = false;
    _inTransition = false;
    _request = RequestKind::None;
}

void Animator::EnsureRuntime() const
{
    // Lets const queries such as HasState build the lists on first use.
    if (!_runtimeBuilt)
        const_cast<Animator*>(this)->BuildRuntime();
}

void Animator::BuildRuntime()
{
    // Set before the controller is examined, so an animator without one keeps empty lists and is
    // not rebuilt on each call.
    _runtimeBuilt = true;
    _states.clear();
    _transitions.clear();
    _parameters.clear();
    _pose.Clear();
    _defaultState = 0;
    const AnimatorController* controller = _controller.Get();
    if (controller == nullptr)
        return;
    // States come first, since the default state and the transitions below are resolved through
    // FindState. Each gets two hashes: "Idle" in the layer "Base" is found as "Idle" and as
    // "Base.Idle".
    for (const AnimatorState& state : controller->states)
    {
        _states.push_back({state.name, state.clip, state.speed, HashName(state.name),
                           HashName(controller->layerName + "." + state.name)});
    }
    if (!controller->defaultState.empty())
    {
        const int found = FindState(HashName(controller->defaultState));
        if (found >= 0)
            _defaultState = found;
        else
            Core::Log::Warning("[Animator] Default state '" + controller->defaultState + "' of '" + controller->Name() +
                                   "' does not exist; the first state is used",
                               this);
    }
    for (const AnimatorControllerParameter& parameter : controller->parameters)
    {
        ParameterValue value;
        value.name = parameter.name;
        value.type = parameter.type;
        value.hash = HashName(parameter.name);
        value.floatValue = parameter.defaultFloat;
        value.intValue = parameter.defaultInt;
        // A trigger starts unset even if its authored default is true.
        value.boolValue = parameter.type == AnimatorParameterType::Bool && parameter.defaultBool;
        _parameters.push_back(value);
    }
    for (const AnimatorTransition& transition : controller->transitions)
    {
        RuntimeTransition runtime;
        // An empty source name means any state and is stored as -1. FindState returns -1 for an
        // unknown name too, so the check below has to tell the two apart, or a misspelt source
        // would fire from any state.
        runtime.from = transition.from.empty() ? -1 : FindState(HashName(transition.from));
        runtime.to = FindState(HashName(transition.to));
        if (runtime.to < 0 || (!transition.from.empty() && runtime.from < 0))
        {
            Core::Log::Warning("[Animator] Transition '" + transition.from + "' -> '" + transition.to + "' of '" +
                                   controller->Name() + "' names a state that does not exist; it is ignored",
                               this);
            continue;
        }
        runtime.authored = transition;
        _transitions.push_back(std::move(runtime));
    }
}

// The first match wins, so of two states with the same name only the earlier can be reached by it.
int Animator::FindState(int32_t hash) const
{
    for (size_t i = 0; i < _states.size(); ++i)
        if (_states[i].shortHash == hash || _states[i].fullHash == hash)
            return static_cast<int>(i);
    return -1;
}

int Animator::FindState(std::string_view name) const
{
    return FindState(HashName(name));
}

bool Animator::HasState(int32_t stateHash) const
{
    EnsureRuntime();
    return FindState(stateHash) >= 0;
}

bool Animator::HasState(int layerIndex, int32_t stateHash) const
{
    // There is a single layer, so any index other than 0 has no states.
    return layerIndex == 0 && HasState(stateHash);
}

void Animator::Play(std::string_view stateName, float normalizedTime)
{
    EnsureRuntime();
    // The name is resolved now, so the warning for an unknown state comes at the call, while the
    // state itself changes in the next Update.
    RequestPlay(FindState(stateName), normalizedTime, std::string(stateName));
}

void Animator::Play(int32_t stateHash, float normalizedTime)
{
    EnsureRuntime();
    RequestPlay(FindState(stateHash), normalizedTime, HashText(stateHash));
}

void Animator::CrossFadeSeconds(std::string_view stateName, float seconds)
{
    EnsureRuntime();
    RequestCrossFade(FindState(stateName), seconds, std::string(stateName));
}

void Animator::CrossFadeSeconds(int32_t stateHash, float seconds)
{
    EnsureRuntime();
    RequestCrossFade(FindState(stateHash), seconds, HashText(stateHash));
}

void Animator::RequestPlay(int state, float normalizedTime, const std::string& what)
{
    if (state < 0)
    {
        Core::Log::Warning("[Animator] Play: state '" + what + "' could not be found", this);
        return;
    }
    // There is room for one request: Play followed by a cross-fade before the next Update leaves
    // only the cross-fade. An unknown state returns above and leaves an earlier request in place.
    _request = RequestKind::Play;
    _requestState = state;
    _requestValue = normalizedTime;
}

void Animator::RequestCrossFade(int state, float seconds, const std::string& what)
{
    if (state < 0)
    {
        Core::Log::Warning("[Animator] CrossFade: state '" + what + "' could not be found", this);
        return;
    }
    _request = RequestKind::CrossFade;
    _requestState = state;
    // The same field holds seconds here and normalized time for Play; the request kind tells
    // which.
    _requestValue = seconds;
}

float Animator::LengthOf(int state) const
{
    if (state < 0 || state >= static_cast<int>(_states.size()))
        return 1.0f;
    const AnimationClip* clip = _states[static_cast<size_t>(state)].clip.Get();
    const float length = clip != nullptr ? clip->Length() : 0.0f;
    // A state without a clip, or with a clip of length 0, counts as one second long. That keeps
    // Normalized from dividing by zero and lets exit times work for such states.
    return length > 0.0f ? length : 1.0f;
}

bool Animator::LoopsOf(int state) const
{
    if (state < 0 || state >= static_cast<int>(_states.size()))
        return false;
    const AnimationClip* clip = _states[static_cast<size_t>(state)].clip.Get();
    return clip != nullptr && clip->IsLooping();
}

float Animator::Normalized(const Playing& playing) const
{
    // Counts passes through the clip and is not wrapped: 3 seconds into a 2-second clip is 1.5.
    return playing.time / LengthOf(playing.state);
}

void Animator::Enter(Playing& playing, int state, float normalizedTime) const
{
    playing.state = state;
    // The reverse of Normalized: entering a 2-second clip at 0.25 sets the time to 0.5 seconds.
    playing.time = normalizedTime * LengthOf(state);
}

void Animator::ApplyRequest()
{
    const RequestKind request = _request;
    // Cleared before anything else, so a request is used at most once, even when the next line
    // discards it.
    _request = RequestKind::None;
    if (request == RequestKind::None || _requestState >= static_cast<int>(_states.size()))
        return;
    // A cross-fade of 0 seconds or less switches at once and starts the state from its beginning.
    if (request == RequestKind::Play || _requestValue <= 0.0f)
    {
        _inTransition = false;
        Enter(_current, _requestState, request == RequestKind::Play ? _requestValue : 0.0f);
        // Marks the state as just entered, so that an exit time lying exactly on the entry point
        // counts in the next transition check.
        _freshState = true;
        return;
    }
    // A cross-fade during a cross-fade starts from where the first one was heading.
    if (_inTransition)
        _current = _next;
    StartTransition(_requestState, _requestValue, 0.0f);
}

void Animator::Update(float deltaTime)
{
    EnsureRuntime();
    if (_states.empty())
        return;
    // The default state is entered before the request is applied, so a cross-fade requested before
    // the first Update has a state to fade from.
    if (!_entered)
    {
        _entered = true;
        _inTransition = false;
        Enter(_current, _defaultState, 0.0f);
        _freshState = true;
    }
    ApplyRequest();
    const float step = deltaTime * _speed;
    // Transitions are not checked while a fade runs, so a trigger set meanwhile stays set until a
    // later check.
    if (_inTransition)
    {
        _current.time += step * _states[static_cast<size_t>(_current.state)].speed;
        _next.time += step * _states[static_cast<size_t>(_next.state)].speed;
        // The fade follows the animator's speed but not the speeds of the states: with _speed 2, a
        // fade of 0.4 seconds is over after 0.2 seconds of deltaTime.
        _transitionElapsed += step;
        if (_transitionElapsed >= _transitionDuration)
        {
            // The target keeps the time it gathered during the fade, so its clip goes on without a
            // jump.
            _current = _next;
            _inTransition = false;
            _freshState = false;
        }
    }
    else
    {
        // The normalized times before and after the step bound the interval in which an exit time
        // can be reached.
        const float before = Normalized(_current);
        _current.time += step * _states[static_cast<size_t>(_current.state)].speed;
        const float after = Normalized(_current);
        const bool fresh = _freshState;
        // Cleared before the check, because a transition taken there may enter a new state and set
        // it again.
        _freshState = false;
        if (!_transitions.empty())
            CheckTransitionsFrom(before, after, fresh);
    }
    Sample();
}

void Animator::CheckTransitionsFrom(float before, float after, bool fresh)
{
    // Any-state transitions first, then the current state's own, each in authored order.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const RuntimeTransition& transition : _transitions)
        {
            const bool fromAny = transition.from < 0;
            // The first pass skips all but the any-state transitions, the second all but those
            // leaving the current state.
            if ((pass == 0) != fromAny || (!fromAny && transition.from != _current.state))
                continue;
            const AnimatorTransition& authored = transition.authored;
            // Otherwise an any-state transition whose condition stays true would keep restarting
            // the state it leads to.
            if (fromAny && transition.to == _current.state && !authored.canTransitionToSelf)
                continue;
            // With neither an exit time nor a condition there is nothing to wait for, and such a
            // transition is never taken.
            if (!authored.hasExitTime && authored.conditions.empty())
                continue;
            if (!ConditionsHold(authored))
                continue;
            if (authored.hasExitTime && !ExitTimeReached(authored, before, after, fresh))
                continue;
            // Triggers are cleared only once the transition is certain; one still waiting for its
            // exit time keeps its trigger. Returning right after limits an Update to one
            // transition.
            ConsumeTriggers(authored);
            StartTransition(transition.to, authored.duration, authored.offset);
            return;
        }
    }
}

bool Animator::ExitTimeReached(const AnimatorTransition& transition, float before, float after, bool fresh)
{
    const float exit = transition.exitTime;
    // When the state plays backwards, no exit time counts as reached.
    if (after < before)
        return false;
    // With exit 0.75, a step from 1.7 to 1.8 takes floor(after - exit) from 0 to 1, so the exit
    // point of the second loop was passed.
    if (exit < 1.0f)
    {
        // At that point of every loop: some k + exit lies in (before, after] ([before, after] right after entering).
        if (std::floor(after - exit) > std::floor(before - exit))
            return true;
        // Covers the closed lower end: a state entered at 0.25 with exit 0.25 leaves the floor
        // unchanged, yet stands exactly on its exit point.
        return fresh && before >= exit && std::floor(before - exit) == before - exit;
    }
    // An exit of 1 or more is met once, not in every loop: exit 2 is reached by the step from 1.9
    // to 2.1 and not again near 3.
    return (before < exit || (fresh && before == exit)) && after >= exit;
}

bool Animator::ConditionsHold(const AnimatorTransition& transition) const
{
    // All conditions have to hold, and an unknown parameter fails the whole set. An empty list
    // holds, which leaves the decision to the exit time.
    for (const AnimatorCondition& condition : transition.conditions)
    {
        const ParameterValue* p = ParameterNamed(condition.parameter);
        if (p == nullptr)
            return false;
        bool holds = false;
        switch (p->type)
        {
        case AnimatorParameterType::Bool:
        case AnimatorParameterType::Trigger:
            // A mode that does not suit the parameter's type makes the condition false instead of
            // being ignored.
            holds = condition.mode == AnimatorConditionMode::If      ? p->boolValue
                    : condition.mode == AnimatorConditionMode::IfNot ? !p->boolValue
                                                                     : false;
            break;
        case AnimatorParameterType::Float:
            holds = condition.mode == AnimatorConditionMode::Greater ? p->floatValue > condition.threshold
                    : condition.mode == AnimatorConditionMode::Less  ? p->floatValue < condition.threshold
                                                                     : false;
            break;
        case AnimatorParameterType::Int:
        {
            // Thresholds are floats, so the integer is compared as one; whole numbers are exact up
            // to 16777216.
            const auto value = static_cast<float>(p->intValue);
            switch (condition.mode)
            {
            case AnimatorConditionMode::Greater:
                holds = value > condition.threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = value < condition.threshold;
                break;
            case AnimatorConditionMode::Equals:
                holds = value == condition.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                holds = value != condition.threshold;
                break;
            default:
                holds = false;
            }
            break;
        }
        }
        if (!holds)
            return false;
    }
    return true;
}

void Animator::ConsumeTriggers(const AnimatorTransition& transition)
{
    for (const AnimatorCondition& condition : transition.conditions)
        if (ParameterValue* p = ParameterNamed(condition.parameter); p && p->type == AnimatorParameterType::Trigger)
            p->boolValue = false;
}

void Animator::StartTransition(int target, float duration, float offset)
{
    // Switching at once for a duration of 0 or less also keeps Sample from dividing by a zero
    // duration. The offset is normalized time in the target: 0.5 in a 2-second clip starts at 1
    // second.
    if (duration <= 0.0f)
    {
        _inTransition = false;
        Enter(_current, target, offset);
        _freshState = true;
        return;
    }
    Enter(_next, target, offset);
    _inTransition = true;
    _transitionDuration = duration;
    _transitionElapsed = 0.0f;
}

void Animator::Sample()
{
    _pose.SetRoot(&Transform());
    _pose.Begin();
    const auto add = [this](const Playing& playing, float weight)
    {
        if (playing.state < 0)
            return;
        if (const AnimationClip* clip = _states[static_cast<size_t>(playing.state)].clip.Get())
            _pose.Add(*clip, playing.time, weight);
    };
    if (_inTransition)
    {
        // The two weights add up to 1: 0.1 seconds into a fade of 0.4, w is 0.25, so the old state
        // counts 0.75 and the new one 0.25. In the Update where a conditional fade starts, w is
        // still 0 and only the old state shows.
        const float w = Math::Clamp01(_transitionElapsed / _transitionDuration);
        add(_current, 1.0f - w);
        add(_next, w);
    }
    else
    {
        add(_current, 1.0f);
    }
    _pose.Apply();
}

AnimatorStateInfo Animator::InfoOf(const Playing& playing) const
{
    AnimatorStateInfo info;
    // A state index outside the list yields a default-constructed info.
    if (playing.state < 0 || playing.state >= static_cast<int>(_states.size()))
        return info;
    const RuntimeState& state = _states[static_cast<size_t>(playing.state)];
    info.shortNameHash = state.shortHash;
    info.fullPathHash = state.fullHash;
    info.loop = LoopsOf(playing.state);
    info.length = LengthOf(playing.state);
    info.normalizedTime = Normalized(playing);
    info.speed = state.speed;
    return info;
}

AnimatorStateInfo Animator::CurrentState() const
{
    EnsureRuntime();
    if (_states.empty())
        return {};
    // Before the first Update the default state at time 0 is reported, even if a Play request is
    // already waiting.
    if (!_entered)
        return InfoOf(Playing{_defaultState, 0.0f});
    return InfoOf(_current);
}

AnimatorStateInfo Animator::NextState() const
{
    return _inTransition ? InfoOf(_next) : AnimatorStateInfo{};
}

std::vector<AnimatorParameter> Animator::Parameters() const
{
    EnsureRuntime();
    std::vector<AnimatorParameter> list;
    for (const ParameterValue& p : _parameters)
        list.push_back({p.name, p.type, p.hash});
    return list;
}

Animator::ParameterValue* Animator::ParameterNamed(const std::string& name)
{
    // The const overload does the search; the cast only restores the write access this non-const
    // object has anyway. FindParameter does the same below.
    return const_cast<ParameterValue*>(static_cast<const Animator*>(this)->ParameterNamed(name));
}

const Animator::ParameterValue* Animator::ParameterNamed(const std::string& name) const
{
    // Compares the names themselves and stays silent on a miss, unlike FindParameter, which goes
    // by hash and logs a warning.
    for (const ParameterValue& p : _parameters)
        if (p.name == name)
            return &p;
    return nullptr;
}

const Animator::ParameterValue* Animator::FindParameter(int32_t hash, AnimatorParameterType type,
                                                        const std::string& what) const
{
    EnsureRuntime();
    for (const ParameterValue& p : _parameters)
    {
        if (p.hash != hash)
            continue;
        // The first parameter with the hash decides. If its type is wrong the result is null, so
        // setters change nothing and getters return false or 0.
        if (p.type != type)
        {
            Core::Log::Warning("[Animator] Parameter '" + p.name + "' is not " + TypeText(type), this);
            return nullptr;
        }
        return &p;
    }
    Core::Log::Warning("[Animator] Parameter '" + what + "' does not exist", this);
    return nullptr;
}

Animator::ParameterValue* Animator::FindParameter(int32_t hash, AnimatorParameterType type, const std::string& what)
{
    return const_cast<ParameterValue*>(static_cast<const Animator*>(this)->FindParameter(hash, type, what));
}

void Animator::SetTrigger(std::string_view name)
{
    // The trigger stays set until a transition that uses it is taken or ResetTrigger clears it.
    if (ParameterValue* p = FindParameter(HashName(name), AnimatorParameterType::Trigger, std::string(name)))
        p->boolValue = true;
}

void Animator::SetTrigger(int32_t nameHash)
{
    if (ParameterValue* p = FindParameter(nameHash, AnimatorParameterType::Trigger, HashText(nameHash)))
        p->boolValue = true;
}

void Animator::ResetTrigger(std::string_view name)
{
    if (ParameterValue* p = FindParameter(HashName(name), AnimatorParameterType::Trigger, std::string(name)))
        p->boolValue = false;
}

void Animator::ResetTrigger(int32_t nameHash)
{
    if (ParameterValue* p = FindParameter(nameHash, AnimatorParameterType::Trigger, HashText(nameHash)))
        p->boolValue = false;
}

void Animator::SetBool(std::string_view name, bool value)
{
    // Triggers are refused here, although they are stored in boolValue as well.
    if (ParameterValue* p = FindParameter(HashName(name), AnimatorParameterType::Bool, std::string(name)))
        p->boolValue = value;
}

void Animator::SetBool(int32_t nameHash, bool value)
{
    if (ParameterValue* p = FindParameter(nameHash, AnimatorParameterType::Bool, HashText(nameHash)))
        p->boolValue = value;
}

bool Animator::GetBool(std::string_view name) const
{
    const ParameterValue* p = FindParameter(HashName(name), AnimatorParameterType::Bool, std::string(name));
    return p != nullptr && p->boolValue;
}

bool Animator::GetBool(int32_t nameHash) const
{
    const ParameterValue* p = FindParameter(nameHash, AnimatorParameterType::Bool, HashText(nameHash));
    return p != nullptr && p->boolValue;
}

void Animator::SetInteger(std::string_view name, int32_t value)
{
    if (ParameterValue* p = FindParameter(HashName(name), AnimatorParameterType::Int, std::string(name)))
        p->intValue = value;
}

void Animator::SetInteger(int32_t nameHash, int32_t value)
{
    if (ParameterValue* p = FindParameter(nameHash, AnimatorParameterType::Int, HashText(nameHash)))
        p->intValue = value;
}

int32_t Animator::GetInteger(std::string_view name) const
{
    const ParameterValue* p = FindParameter(HashName(name), AnimatorParameterType::Int, std::string(name));
    return p != nullptr ? p->intValue : 0;
}

int32_t Animator::GetInteger(int32_t nameHash) const
{
    const ParameterValue* p = FindParameter(nameHash, AnimatorParameterType::Int, HashText(nameHash));
    return p != nullptr ? p->intValue : 0;
}

void Animator::SetFloat(std::string_view name, float value)
{
    if (ParameterValue* p = FindParameter(HashName(name), AnimatorParameterType::Float, std::string(name)))
    {
        p->floatValue = value;
        // Setting the value directly drops the damping velocity, so a later damped call starts
        // from rest.
        p->dampVelocity = 0.0f;
    }
}

void Animator::SetFloat(int32_t nameHash, float value)
{
    if (ParameterValue* p = FindParameter(nameHash, AnimatorParameterType::Float, HashText(nameHash)))
    {
        p->floatValue = value;
        p->dampVelocity = 0.0f;
    }
}

void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime)
{
    // The velocity is kept in the parameter, so repeated calls continue one smooth motion towards
    // the value. With a deltaTime of 0 or less, both value and velocity stay as they are.
    if (ParameterValue* p = FindParameter(HashName(name), AnimatorParameterType::Float, std::string(name)))
        if (deltaTime > 0.0f)
            p->floatValue = Math::SmoothDamp(p->floatValue, value, p->dampVelocity, dampTime, deltaTime);
}

void Animator::SetFloat(int32_t nameHash, float value, float dampTime, float deltaTime)
{
    if (ParameterValue* p = FindParameter(nameHash, AnimatorParameterType::Float, HashText(nameHash)))
        if (deltaTime > 0.0f)
            p->floatValue = Math::SmoothDamp(p->floatValue, value, p->dampVelocity, dampTime, deltaTime);
}

float Animator::GetFloat(std::string_view name) const
{
    const ParameterValue* p = FindParameter(HashName(name), AnimatorParameterType::Float, std::string(name));
    return p != nullptr ? p->floatValue : 0.0f;
}

float Animator::GetFloat(int32_t nameHash) const
{
    const ParameterValue* p = FindParameter(nameHash, AnimatorParameterType::Float, HashText(nameHash));
    return p != nullptr ? p->floatValue : 0.0f;
}

const Core::FieldList& Animator::Fields()
{
    // Only the set-up is listed. States, transitions and parameter values are left out because
    // BuildRuntime derives them from the controller.
    static const Core::FieldList list = Core::FieldList::Of<Animator>()
                                            .Add("_controller", &Animator::_controller)
                                            .Add("_updateMode", &Animator::_updateMode)
                                            .Add("_speed", &Animator::_speed)
                                            .Add("_applyRootMotion", &Animator::_applyRootMotion);
    return list;
}

} // namespace Engine::Anim
