/*
 * Implements the handle through which callers configure and control a shared tween core. Settings
 * write straight to the core unless it is killed, and those that shape the start are refused once
 * startup is done. Playback control goes through ControllableCore, which turns away empty, killed
 * and nested tweens. Rewind and Complete move the playhead themselves, while starting and
 * finishing are handed to TweenRunner.
 */
#include "platform/tween/Tween.h"

#include "platform/tween/detail/TweenLog.h"
#include "platform/tween/detail/TweenRunner.h"

#include <limits>

namespace Engine::Tween
{

using detail::TweenRunner;

Tween::Tween(std::shared_ptr<detail::TweenCore> core) : _core(std::move(core)) {}

Tween& Tween::SetEase(Ease ease, std::optional<float> param, float period)
{
    if (_core && !_core->killed)
    {
        _core->ease = ease;
        _core->easeParam = param;
        _core->easePeriod = period;
        // Drops a custom ease set earlier, so the named ease is the one left on the core.
        _core->customEase = nullptr;
    }
    return *this;
}

Tween& Tween::SetEase(std::function<float(float)> ease)
{
    if (_core && !_core->killed)
    {
        _core->customEase = std::move(ease);
    }
    return *this;
}

Tween& Tween::SetEase(const Math::Curve& curve)
{
    // The lambda keeps its own Curve object, so the caller's may go away while the tween runs.
    const Math::Curve used = curve.Length() == 0 ? Math::Curve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f) : curve;
    return SetEase([used](float t) { return used.Evaluate(t); });
}

Tween& Tween::SetLoops(int loops, LoopType type)
{
    if (_core && !_core->killed && !_core->startupDone)
    {
        // Brings odd counts into range: 0 becomes 1, and anything below -1, such as -5, becomes
        // -1.
        if (loops == 0 || loops < -1)
        {
            loops = loops < -1 ? -1 : 1;
        }
        // A sequence's length is the end of its last item, and an endless item has no end.
        if (loops < 0 && _core->IsNested())
        {
            detail::LogWarning("Infinite loops are not allowed inside a sequence; the nested tween plays once.");
            loops = 1;
        }
        _core->loops = loops;
        _core->loopType = type;
    }
    return *this;
}

Tween& Tween::SetRelative(bool relative)
{
    if (_core && !_core->killed && !_core->startupDone)
    {
        _core->relative = relative;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds)
{
    if (_core && !_core->killed && !_core->startupDone && !_core->IsNested())
    {
        // The comparison also turns a NaN delay into 0.
        _core->delay = seconds > 0.0f ? seconds : 0.0f;
    }
    return *this;
}

Tween& Tween::AutoKill(bool autoKill)
{
    if (_core && !_core->killed && !_core->IsNested())
    {
        _core->autoKill = autoKill;
    }
    return *this;
}

Tween& Tween::SetId(std::string id)
{
    if (_core && !_core->killed)
    {
        _core->id = std::move(id);
    }
    return *this;
}

Tween& Tween::SetTarget(const void* key, std::function<bool()> alive)
{
    if (_core && !_core->killed)
    {
        _core->targetKey = key;
        _core->targetAlive = std::move(alive);
    }
    return *this;
}

Tween& Tween::UseUnscaledTime(bool unscaled)
{
    if (_core && !_core->killed)
    {
        _core->unscaled = unscaled;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback)
{
    if (_core && !_core->killed)
    {
        _core->onComplete = std::move(callback);
    }
    return *this;
}

Tween& Tween::OnKill(std::function<void()> callback)
{
    if (_core && !_core->killed)
    {
        _core->onKill = std::move(callback);
    }
    return *this;
}

// The gate for playback control. An empty or killed tween yields null silently, a nested one with
// a warning, so callers need just a null check.
detail::TweenCore* Tween::ControllableCore() const
{
    if (!_core || _core->killed)
    {
        return nullptr;
    }
    if (_core->IsNested())
    {
        detail::LogWarning("A tween inside a sequence is controlled by its sequence.");
        return nullptr;
    }
    return _core.get();
}

void Tween::Play()
{
    if (auto* core = ControllableCore())
    {
        core->playing = true;
    }
}

void Tween::Pause()
{
    if (auto* core = ControllableCore())
    {
        core->playing = false;
    }
}

void Tween::Rewind(bool includeDelay)
{
    auto* core = ControllableCore();
    if (core == nullptr)
    {
        return;
    }
    // Going back would write start values to the target, so a tween whose target is gone is killed
    // instead.
    if (!core->TargetIsAlive())
    {
        core->MarkKilled();
        return;
    }
    // Before startup no start values have been read, so there is nothing to put back.
    if (core->startupDone)
    {
        core->Goto(0.0);
        core->ResetPlayhead();
    }
    // Without the delay, the wait is marked as already served: for a delay of 2, elapsedDelay
    // becomes 2 and no wait remains.
    core->elapsedDelay = includeDelay ? 0.0 : core->delay;
    core->playing = false;
    core->stepped = true;
}

void Tween::Restart(bool includeDelay)
{
    // Holds the core for the whole call, because callbacks run on the way may reassign or destroy
    // this handle while the raw pointer is in use.
    auto keep = _core;
    auto* core = ControllableCore();
    if (core == nullptr)
    {
        return;
    }
    Rewind(includeDelay);
    // Rewind kills the tween when its target is gone; playback must not resume then.
    if (core->killed)
    {
        return;
    }
    core->playing = true;
    // With no wait left the start values apply at once rather than at the next step. Otherwise the
    // remaining delay runs first.
    if (core->elapsedDelay >= core->delay)
    {
        TweenRunner::StartAndApplyZero(*core);
    }
}

void Tween::Complete()
{
    auto keep = _core;
    auto* core = ControllableCore();
    if (core == nullptr || core->IsInfinite())
    {
        return;
    }
    if (!core->TargetIsAlive())
    {
        core->MarkKilled();
        return;
    }
    // Complete may be called before the first tween step, so startup must run before the jump to
    // the end.
    core->DoStartup();
    core->elapsedDelay = core->delay;
    core->stepped = true;
    core->Goto(core->FullDuration());
    TweenRunner::Finish(*core);
}

void Tween::Kill(bool complete)
{
    auto keep = _core;
    auto* core = ControllableCore();
    if (core == nullptr)
    {
        return;
    }
    if (complete)
    {
        // Complete does nothing for an infinite tween, but the kill below still happens. The local
        // copy keeps the core alive through the completion callbacks in between.
        Complete();
    }
    core->MarkKilled();
}

World::Task<> Tween::WaitForCompletion() const
{
    if (!_core)
    {
        return World::Task<>::CompletedTask();
    }
    return _core->WaitForCompletion();
}

bool Tween::IsActive() const
{
    return _core && !_core->killed;
}

bool Tween::IsPlaying() const
{
    if (!IsActive())
    {
        return false;
    }
    // A nested tween reports false even while its sequence is moving it.
    if (_core->IsNested())
    {
        return false;
    }
    return _core->playing && !_core->completed;
}

bool Tween::IsComplete() const
{
    // Killed is not tested, so a tween that completed and was then killed still reads as complete.
    return _core && _core->completed;
}

float Tween::Duration(bool includeLoops) const
{
    if (!_core)
    {
        return 0.0f;
    }
    if (!includeLoops)
    {
        return _core->duration;
    }
    return _core->IsInfinite() ? std::numeric_limits<float>::infinity() : static_cast<float>(_core->FullDuration());
}

float Tween::Elapsed() const
{
    return _core ? static_cast<float>(_core->position) : 0.0f;
}

const std::string& Tween::Id() const
{
    // The function returns a reference, so an empty handle needs a string that outlives the call.
    static const std::string kEmpty;
    return _core ? _core->id : kEmpty;
}

const void* Tween::Target() const
{
    return _core ? _core->targetKey : nullptr;
}

} // namespace Engine::Tween
