#pragma once

#include "platform/engine/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenCompletionEvent.h"
#include "platform/tween/TweenComponentTargets.h"

#include <string>

namespace Engine::Core
{
class FieldList;
}

namespace Engine::Tween
{

// What a tween component animates on its own object.
enum class TweenComponentType
{
    Move,
    LocalMove,
    Rotate,
    LocalRotate,
    Scale,
    // UI group or graphic alpha (through TweenComponentTargets).
    Fade,
    // Graphic colour (through TweenComponentTargets).
    Color,
    // UI rect anchored position (through TweenComponentTargets).
    AnchoredPosition,
};

// A tween authored on an object: kind, end value (the one that fits the kind: Vector3 for moves, rotations in
// Euler degrees and scales, float for fades, colour, Vector2 for anchored positions), duration, delay, ease, loops,
// relative, from, unscaled time, id and a completion event. With auto-play it creates and plays its tween in
// OnStart; otherwise Play (or CreateTween) makes it. The tween dies with the component.
class TweenComponent : public World::Component
{
  public:
    ~TweenComponent() override;

    // Kills the tween it has (when `regenerate`, else keeps an existing one) and builds it anew from the authored
    // values, paused unless `andPlay`. A "from" tween puts the target on its from value at once.
    void CreateTween(bool regenerate = true, bool andPlay = false);
    // The live tween; an empty handle before CreateTween.
    Engine::Tween::Tween Tween() const { return _tween; }

    // Plays the tween, creating it first when there is none.
    void Play();
    void Pause();
    void Rewind();
    // Restarts the tween, creating it first when there is none.
    void Restart();
    void Kill();

    TweenComponentType AnimationType() const { return _animationType; }
    void SetAnimationType(TweenComponentType type) { _animationType = type; }
    Math::Vector3 EndValueV3() const { return _endValueV3; }
    void SetEndValueV3(const Math::Vector3& value) { _endValueV3 = value; }
    Math::Vector2 EndValueV2() const { return _endValueV2; }
    void SetEndValueV2(const Math::Vector2& value) { _endValueV2 = value; }
    float EndValueFloat() const { return _endValueFloat; }
    void SetEndValueFloat(float value) { _endValueFloat = value; }
    Math::Color EndValueColor() const { return _endValueColor; }
    void SetEndValueColor(const Math::Color& value) { _endValueColor = value; }
    float Duration() const { return _duration; }
    void SetDuration(float seconds) { _duration = seconds; }
    float Delay() const { return _delay; }
    void SetDelay(float seconds) { _delay = seconds; }
    Engine::Tween::Ease EaseType() const { return _easeType; }
    void SetEaseType(Engine::Tween::Ease ease) { _easeType = ease; }
    int Loops() const { return _loops; }
    void SetLoops(int loops, Engine::Tween::LoopType type = Engine::Tween::LoopType::Restart)
    {
        _loops = loops;
        _loopType = type;
    }
    Engine::Tween::LoopType LoopType() const { return _loopType; }
    bool IsRelative() const { return _isRelative; }
    void SetRelative(bool relative) { _isRelative = relative; }
    bool IsFrom() const { return _isFrom; }
    void SetFrom(bool from) { _isFrom = from; }
    bool AutoPlay() const { return _autoPlay; }
    void SetAutoPlay(bool autoPlay) { _autoPlay = autoPlay; }
    bool AutoKill() const { return _autoKill; }
    void SetAutoKill(bool autoKill) { _autoKill = autoKill; }
    bool Unscaled() const { return _unscaled; }
    void SetUnscaled(bool unscaled) { _unscaled = unscaled; }
    const std::string& Id() const { return _id; }
    void SetId(std::string id) { _id = std::move(id); }
    // Fires once when the tween completes (after its last loop).
    TweenCompletionEvent& OnComplete() { return _onComplete; }

    // The component type and its enum by name.
    static void RegisterTypes();
    static const Core::FieldList& Fields();

  protected:
    void OnStart() override;
    void OnDestroy() override;

  private:
    Engine::Tween::Tween Build();
    Engine::Tween::Tween BuildTransformTween();
    template <class T, class Apply>
    Engine::Tween::Tween BuildValueTween(const TweenValueAccess<T>* access, T end, Apply&& add);

    TweenComponentType _animationType = TweenComponentType::Move;
    Math::Vector3 _endValueV3 = Math::Vector3::Zero();
    Math::Vector2 _endValueV2 = Math::Vector2::Zero();
    float _endValueFloat = 0.0f;
    Math::Color _endValueColor = Math::Color::White();
    float _duration = 1.0f;
    float _delay = 0.0f;
    Engine::Tween::Ease _easeType = Engine::Tween::Ease::OutQuad;
    int _loops = 1;
    Engine::Tween::LoopType _loopType = Engine::Tween::LoopType::Restart;
    bool _isRelative = false;
    bool _isFrom = false;
    bool _autoPlay = true;
    bool _autoKill = true;
    bool _unscaled = false;
    std::string _id;
    TweenCompletionEvent _onComplete;

    Engine::Tween::Tween _tween;
};

} // namespace Engine::Tween
