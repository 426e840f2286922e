#pragma once

#include "platform/anim/AnimatorController.h"
#include "platform/anim/detail/ClipPose.h"
#include "platform/assets/AssetRef.h"
#include "platform/engine/Component.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Core
{
class FieldList;
}

namespace Engine::Anim
{

// Which frame time drives an animator.
enum class AnimatorUpdateMode
{
    // Scaled time: frozen while the time scale is 0.
    Normal,
    UnscaledTime,
};

// A state as the animator reports it. `normalizedTime` is seconds played / length and keeps growing past 1 on loops
// (and after the end of a clip that does not loop).
struct AnimatorStateInfo
{
    int32_t shortNameHash = 0;
    int32_t fullPathHash = 0;
    bool loop = false;
    float normalizedTime = 0.0f;
    float length = 0.0f;
    float speed = 1.0f;

    // By short name or full path ("Base Layer.Open").
    bool IsName(std::string_view name) const;
};

struct AnimatorParameter
{
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    int32_t nameHash = 0;
};

// Plays an AnimatorController on its object's subtree: one layer, named states, transitions on parameters and exit
// times with fixed durations (cross-fades blend the two states' values). Evaluated in the animation step of every
// frame on scaled or unscaled time; Play and CrossFadeSeconds take effect at the next evaluation.
class Animator : public World::Component
{
  public:
    ~Animator() override;

    // CRC-32 of the UTF-8 text as a signed 32-bit value: names of states ("Open", "Base Layer.Open") and
    // parameters.
    static int32_t HashName(std::string_view name);

    const Assets::AssetRef<AnimatorController>& Controller() const { return _controller; }
    // Starts over in the new controller's default state at the next evaluation; parameters take its defaults.
    void SetController(Assets::AssetRef<AnimatorController> controller);

    AnimatorUpdateMode UpdateMode() const { return _updateMode; }
    void SetUpdateMode(AnimatorUpdateMode mode) { _updateMode = mode; }
    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }
    // Stored only: there is no root motion.
    bool ApplyRootMotion() const { return _applyRootMotion; }
    void SetApplyRootMotion(bool apply) { _applyRootMotion = apply; }

    // By short-name or full-path hash.
    bool HasState(int32_t stateHash) const;
    bool HasState(int layerIndex, int32_t stateHash) const;
    // Jumps to the state (a cross-fade in progress is dropped). Unknown state: warning, nothing happens.
    void Play(std::string_view stateName, float normalizedTime = 0.0f);
    void Play(int32_t stateHash, float normalizedTime = 0.0f);
    // Blends from the current state into this one over `seconds`, the target starting from its beginning.
    void CrossFadeSeconds(std::string_view stateName, float seconds);
    void CrossFadeSeconds(int32_t stateHash, float seconds);

    bool InTransition() const { return _inTransition; }
    // The source state during a transition.
    AnimatorStateInfo CurrentState() const;
    // The target state during a transition; all zero otherwise.
    AnimatorStateInfo NextState() const;

    std::vector<AnimatorParameter> Parameters() const;
    // Unknown names (and a parameter of another type) log a warning and change nothing; getters then answer 0/false.
    void SetTrigger(std::string_view name);
    void SetTrigger(int32_t nameHash);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int32_t nameHash);
    void SetBool(std::string_view name, bool value);
    void SetBool(int32_t nameHash, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(int32_t nameHash) const;
    void SetInteger(std::string_view name, int32_t value);
    void SetInteger(int32_t nameHash, int32_t value);
    int32_t GetInteger(std::string_view name) const;
    int32_t GetInteger(int32_t nameHash) const;
    void SetFloat(std::string_view name, float value);
    void SetFloat(int32_t nameHash, float value);
    // Moves the parameter towards `value` by smooth damping over `dampTime`, for a caller stepping by `deltaTime`.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    void SetFloat(int32_t nameHash, float value, float dampTime, float deltaTime);
    float GetFloat(std::string_view name) const;
    float GetFloat(int32_t nameHash) const;

    // Evaluates now by `deltaTime` seconds (before Speed); the animation step calls it every frame.
    void Update(float deltaTime);

    static const Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    // Copied from the controller when it is first used, so later edits of the asset cannot leave dangling state.
    struct RuntimeState
    {
        std::string name;
        Assets::AssetRef<AnimationClip> clip;
        float speed = 1.0f;
        int32_t shortHash = 0;
        int32_t fullHash = 0;
    };
    struct RuntimeTransition
    {
        int from = -1; // -1: any state
        int to = -1;
        AnimatorTransition authored;
    };
    struct Playing
    {
        int state = -1;
        float time = 0.0f; // seconds into the state
    };
    struct ParameterValue
    {
        std::string name;
        AnimatorParameterType type = AnimatorParameterType::Float;
        int32_t hash = 0;
        float floatValue = 0.0f;
        int32_t intValue = 0;
        bool boolValue = false;
        float dampVelocity = 0.0f;
    };
    enum class RequestKind
    {
        None,
        Play,
        CrossFade,
    };

    void EnsureRuntime() const;
    void BuildRuntime();
    int FindState(int32_t hash) const;
    int FindState(std::string_view name) const;
    ParameterValue* FindParameter(int32_t hash, AnimatorParameterType type, const std::string& what);
    const ParameterValue* FindParameter(int32_t hash, AnimatorParameterType type, const std::string& what) const;
    void RequestPlay(int state, float normalizedTime, const std::string& what);
    void RequestCrossFade(int state, float seconds, const std::string& what);
    void ApplyRequest();
    void Enter(Playing& playing, int state, float normalizedTime) const;
    float LengthOf(int state) const;
    bool LoopsOf(int state) const;
    float Normalized(const Playing& playing) const;
    bool ConditionsHold(const AnimatorTransition& transition) const;
    static bool ExitTimeReached(const AnimatorTransition& transition, float before, float after, bool fresh);
    void ConsumeTriggers(const AnimatorTransition& transition);
    ParameterValue* ParameterNamed(const std::string& name);
    const ParameterValue* ParameterNamed(const std::string& name) const;
    void CheckTransitionsFrom(float before, float after, bool fresh);
    void StartTransition(int target, float duration, float offset);
    void Sample();
    AnimatorStateInfo InfoOf(const Playing& playing) const;

    Assets::AssetRef<AnimatorController> _controller;
    AnimatorUpdateMode _updateMode = AnimatorUpdateMode::Normal;
    float _speed = 1.0f;
    bool _applyRootMotion = false;

    // Built from the controller on first use.
    bool _runtimeBuilt = false;
    std::vector<RuntimeState> _states;
    std::vector<RuntimeTransition> _transitions;
    int _defaultState = 0;
    std::vector<ParameterValue> _parameters;
    bool _entered = false;
    // The first exit-time check after entering a state counts its starting point.
    bool _freshState = false;
    Playing _current;
    Playing _next;
    bool _inTransition = false;
    float _transitionDuration = 0.0f;
    float _transitionElapsed = 0.0f;
    RequestKind _request = RequestKind::None;
    int _requestState = -1;
    float _requestValue = 0.0f;
    detail::ClipPose _pose;
};

} // namespace Engine::Anim
