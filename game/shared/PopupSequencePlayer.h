#pragma once

#include "platform/assets/AssetRef.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/tween/Sequence.h"
#include "platform/ui/UiEvent.h"

#include <string>
#include <vector>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::Anim
{
class Animation;
class AnimationClip;
class Animator;
class VisualEffect;
} // namespace Engine::Anim
namespace Engine::Tween
{
class TweenComponent;
}

namespace QLX::Playground::UI
{

enum class PopupSequenceStepType
{
    TweenAnimation = 0,
    Animator = 1,
    AnimationClip = 2,
    VisualEffect = 3,
    Callback = 4,
    Interval = 5,
};

enum class PopupSequenceStepTiming
{
    Append = 0,
    Join = 1,
    Insert = 2,
};

enum class PopupSequenceVfxCommand
{
    Play = 0,
    Stop = 1,
    SendEvent = 2,
};

// One designer-authored step of a popup's appearance. Only the target that fits `Type` is used.
struct PopupSequenceStep
{
    bool Enabled = true;
    PopupSequenceStepType Type = PopupSequenceStepType::TweenAnimation;
    PopupSequenceStepTiming Timing = PopupSequenceStepTiming::Append;
    float InsertAt = 0.0f;
    // Waited inside the step, before its action.
    float Delay = 0.0f;
    // Take the length from the target (tween, animator state, clip) instead of `Duration`.
    bool UseAutoDuration = true;
    float Duration = 0.25f;
    Engine::World::Ref<Engine::Tween::TweenComponent> TweenAnimation;
    Engine::World::Ref<Engine::Anim::Animator> Animator;
    std::vector<std::string> AnimatorTriggers;
    std::string AnimatorState;
    // The engine's animators have one layer; kept so authored data round-trips.
    int AnimatorLayer = 0;
    Engine::World::Ref<Engine::Anim::Animation> Animation;
    Engine::Assets::AssetRef<Engine::Anim::AnimationClip> AnimationClip;
    Engine::World::Ref<Engine::Anim::VisualEffect> VisualEffect;
    PopupSequenceVfxCommand VfxCommand = PopupSequenceVfxCommand::Play;
    std::string VfxEventName;
    Engine::UI::UiEvent<> Callback;

    static const Engine::Core::FieldList& Fields();
};

struct PopupSequenceScenario
{
    std::string Id;
    bool IsDefault = false;
    std::vector<PopupSequenceStep> Steps;

    static const Engine::Core::FieldList& Fields();
};

// Turns a popup's authored steps, grouped into named scenarios, into one tween sequence and plays it from the
// start. By default on unscaled time, so a popup animates while the game is paused.
class PopupSequencePlayer : public Engine::World::Component
{
  public:
    ~PopupSequencePlayer() override;

    // The scenario with that id, else the default one, else the legacy step list; warns when none can play.
    void PlayScenario(const std::string& scenarioId);
    // The same without the final warning; true when a sequence was (re)started.
    bool TryPlayScenario(const std::string& scenarioId);
    void PlayDefault();
    void Play();
    // With `rewind`, every target goes back to its start values before the sequence is killed.
    void Stop(bool rewind);

    const std::vector<PopupSequenceStep>& Steps() const { return steps; }
    const std::vector<PopupSequenceScenario>& Scenarios() const { return scenarios; }
    Engine::Tween::Sequence CurrentSequence() const { return _sequence; }
    const std::string& ActiveScenarioId() const { return _activeScenarioId; }
    bool ActiveUsesLegacySteps() const { return _activeUsesLegacySteps; }
    // Editor tooling only; the game builds no preview.
    Engine::Tween::Sequence BuildSequenceForPreview(const std::string& scenarioId) { return {}; }

    static const Engine::Core::FieldList& Fields();

    bool autoPlayOnEnable = false;
    bool rebuildOnPlay = true;
    bool useUnscaledTime = true;
    bool autoKillSequence = true;
    bool killOnDisable = true;
    float initialDelay = 0.0f;
    std::vector<PopupSequenceScenario> scenarios;
    // Used when no scenario applies.
    std::vector<PopupSequenceStep> steps;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    bool TryResolveScenarioSteps(const std::string& scenarioId, const std::vector<PopupSequenceStep>*& resolved,
                                 std::string& resolvedId, bool& usesLegacy);
    bool TryPlayScenarioInternal(const std::string& scenarioId);
    void BuildSequence(const std::vector<PopupSequenceStep>& stepList);
    Engine::Tween::Tween BuildStepTween(const PopupSequenceStep& step);
    void KillSequence();

    Engine::Tween::Sequence _sequence;
    std::string _activeScenarioId;
    bool _activeUsesLegacySteps = false;
};

} // namespace QLX::Playground::UI
