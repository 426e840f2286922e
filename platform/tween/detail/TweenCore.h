#pragma once

#include "platform/engine/TaskCompletionSource.h"
#include "platform/tween/Ease.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace Engine::Tween
{

enum class LoopType
{
    Restart,
    Yoyo,
    // Each loop starts where the last one ended, e.g. +360 degrees forever.
    Incremental,
};

enum class RotateMode
{
    // Per axis the shortest way to the end angles.
    Fast,
    // Turns by the full difference of the given angles, so 0 -> 720 is two turns.
    FastBeyond360,
};

namespace detail
{

class SequenceCore;

// Shared state of one tween or sequence. The public Tween handle points at it; the runner keeps root tweens
// alive while they are active. Main thread only.
class TweenCore : public std::enable_shared_from_this<TweenCore>
{
  public:
    TweenCore();
    virtual ~TweenCore();
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // Settings.
    float duration = 0.0f;
    float delay = 0.0f;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    std::optional<float> easeParam;
    float easePeriod = 0.0f;
    std::function<float(float)> customEase;
    bool relative = false;
    bool autoKill = true;
    bool unscaled = false;
    std::string id;
    const void* targetKey = nullptr;
    std::function<bool()> targetAlive;
    std::function<void()> onComplete;
    std::function<void()> onKill;

    // State.
    bool killed = false;
    bool playing = true;
    // The runner has seen it once (its first step only starts it, the next ones advance it).
    bool stepped = false;
    bool startupDone = false;
    bool completed = false;
    bool completeFired = false;
    double elapsedDelay = 0.0;
    // Position past the delay, loops included.
    double position = 0.0;
    SequenceCore* parent = nullptr;
    // Made on the first wait; finished when the tween completes or dies.
    std::optional<World::TaskCompletionSource<>> completion;

    bool IsSequence() const { return _isSequence; }
    bool IsNested() const { return parent != nullptr; }
    bool TargetIsAlive() const;
    bool IsInfinite() const { return loops < 0; }
    // Loops x duration; infinity for infinite loops.
    double FullDuration() const;
    float EasedProgress(float localTime) const;

    // Captures the start values (once per start; restarts capture nothing new).
    void DoStartup();
    // Moves to a position (past the delay) and applies it; crossing loop ends lets every passed loop finish.
    void Goto(double newPosition);
    // Fires OnComplete once for a completed tween. Errors are logged, never thrown.
    void FireComplete();
    // Marks it dead, fires OnKill and drops every callback and accessor.
    void MarkKilled();
    // Finishes when the tween completes (or at once when it already has) or is killed.
    World::Task<> WaitForCompletion();
    // Back to position 0 without applying anything (a sequence loop or rewind starts it over).
    void ResetPlayhead();

  protected:
    explicit TweenCore(bool isSequence);
    virtual void Startup() = 0;
    // Applies the state at `localTime` in [0, duration] of loop number `cycle`; `forward` tells the direction
    // of travel since the last apply (sequences fire callbacks only forward).
    virtual void Render(float localTime, int cycle, bool forward) = 0;
    // A new loop begins (sequences forget which callbacks they passed).
    virtual void OnLoopStart() {}
    virtual void OnKilled() {}

  private:
    void RenderAt(double pos, bool forward);
    bool _isSequence = false;
};

// Runs an engine-invoked callback, logging instead of propagating its error (one bad callback must not stop
// every other tween).
void InvokeSafely(const std::function<void()>& fn, const char* what);

} // namespace detail
} // namespace Engine::Tween
