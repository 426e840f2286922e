#pragma once

#include "platform/math/Curve.h"
#include "platform/tween/Ease.h"
#include "platform/tween/detail/TweenCore.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Engine::Tween
{

// Handle to a tween or a sequence. Copies share the tween; a default handle is empty and every call on it (or on
// a killed tween) does nothing. Settings return the handle for chaining. A tween starts (reads its start values
// and applies position 0) in the first tween step after it was made and moves from the next frame on; by default
// it runs on scaled time, eases OutQuad, plays once and is killed when it completes.
class Tween
{
  public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core);

    bool IsValid() const { return _core != nullptr; }
    explicit operator bool() const { return IsValid(); }

    // `param`: Back overshoot, Elastic amplitude or Flash count (none = the ease's default).
    Tween& SetEase(Ease ease, std::optional<float> param = std::nullopt, float period = 0.0f);
    // A custom ease on normalised time.
    Tween& SetEase(std::function<float(float)> ease);
    // A keyframed curve over normalised time (0..1 -> progress); a curve without keys eases in and out.
    Tween& SetEase(const Math::Curve& curve);
    // -1 loops forever (no OnComplete then).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The end value is an offset from the start value.
    Tween& SetRelative(bool relative = true);
    Tween& SetDelay(float seconds);
    // On (the default): killed once complete. Off: stays at its end, can be rewound and restarted.
    Tween& AutoKill(bool autoKill);
    Tween& SetId(std::string id);
    // The object the tween belongs to (for Tweens::Kill(target)); `alive` false kills it at the next step
    // without OnComplete, and no accessor is called after that.
    Tween& SetTarget(const void* key, std::function<bool()> alive = {});
    Tween& UseUnscaledTime(bool unscaled = true);
    Tween& OnComplete(std::function<void()> callback);
    // Whenever the tween dies; after OnComplete when it completes.
    Tween& OnKill(std::function<void()> callback);

    void Play();
    void Pause();
    void Restart(bool includeDelay = true);
    // Every target back to its start values; paused.
    void Rewind(bool includeDelay = true);
    // Jumps to the end and fires OnComplete (infinite loops: nothing).
    void Complete();
    // Stops where it stands; OnComplete only when `complete`; OnKill always.
    void Kill(bool complete = false);

    // For routines and tasks: finishes when the tween completes or is killed (an empty handle: at once).
    World::Task<> WaitForCompletion() const;

    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    float Duration(bool includeLoops = false) const;
    // Seconds played past the delay, loops included.
    float Elapsed() const;
    const std::string& Id() const;
    const void* Target() const;

    const std::shared_ptr<detail::TweenCore>& Core() const { return _core; }
    friend bool operator==(const Tween& a, const Tween& b) { return a._core == b._core; }

  protected:
    // Control calls on a tween nested in a sequence are ignored: the sequence drives it.
    detail::TweenCore* ControllableCore() const;

    std::shared_ptr<detail::TweenCore> _core;
};

} // namespace Engine::Tween
