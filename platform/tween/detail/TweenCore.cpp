/*
 * Keeps the clock of one tween or sequence: it maps a position with loops onto a loop number and a
 * local time, and leaves applying it to the subclass's Render. DoStartup has to run before Goto,
 * since Render works from the captured start values. Goto just marks completion; FireComplete,
 * called separately, runs the callback and ends the waits. MarkKilled is final and ends the waits
 * as well.
 */
#include "platform/tween/detail/TweenCore.h"

#include "platform/tween/detail/TweenLog.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Engine::Tween::detail
{
namespace
{
// A frame that passes thousands of loops of a tiny tween still ends; the extra loops are skipped.
constexpr int kMaxLoopsPerGoto = 1000;
} // namespace

TweenCore::TweenCore() = default;
TweenCore::TweenCore(bool isSequence) : _isSequence(isSequence) {}
TweenCore::~TweenCore() = default;

bool TweenCore::TargetIsAlive() const
{
    return !targetAlive || targetAlive();
}

double TweenCore::FullDuration() const
{
    if (IsInfinite())
    {
        return std::numeric_limits<double>::infinity();
    }
    return static_cast<double>(std::max(0.0f, duration)) * std::max(1, loops);
}

float TweenCore::EasedProgress(float localTime) const
{
    const float t = duration > 0.0f ? std::clamp(localTime / duration, 0.0f, 1.0f) : 1.0f;
    if (customEase)
    {
        // The start is pinned to 0, but the end is asked for, as a custom curve may finish
        // somewhere other than 1.
        if (t <= 0.0f)
        {
            return 0.0f;
        }
        if (t >= 1.0f)
        {
            return customEase(1.0f);
        }
        return customEase(t);
    }
    return Eases::Evaluate(ease, t, easeParam, easePeriod);
}

void TweenCore::DoStartup()
{
    if (startupDone)
    {
        return;
    }
    startupDone = true;
    Startup();
}

void TweenCore::RenderAt(double pos, bool forward)
{
    if (duration <= 0.0f)
    {
        Render(0.0f, std::max(1, loops) - 1, forward);
        return;
    }
    const double full = FullDuration();
    int cycle = 0;
    double local = 0.0;
    // At the very end the division would name a loop that does not exist: duration 2 with 3 loops
    // at 6 gives loop 3, local 0. The last loop at its end, loop 2 and local 2, is used instead.
    if (pos >= full)
    {
        cycle = std::max(1, loops) - 1;
        local = duration;
    }
    else
    {
        cycle = static_cast<int>(std::floor(pos / duration));
        local = pos - static_cast<double>(cycle) * duration;
    }
    float localTime = static_cast<float>(std::clamp(local, 0.0, static_cast<double>(duration)));
    if (loopType == LoopType::Yoyo && cycle % 2 == 1)
    {
        // With duration 2, position 2.5 is 0.5 into a backward loop and shows time 1.5; the
        // direction flips with it.
        localTime = duration - localTime;
        forward = !forward;
    }
    Render(localTime, cycle, forward);
}

void TweenCore::Goto(double newPosition)
{
    const double full = FullDuration();
    newPosition = std::clamp(newPosition, 0.0, full);
    const double oldPosition = position;
    const bool forward = newPosition >= oldPosition;
    if (forward && duration > 0.0f && loops != 1)
    {
        // Let each loop passed in this step reach its end first, so callbacks and end states are not skipped.
        const auto cycleOf = [this](double p) { return static_cast<long long>(std::floor(p / duration)); };
        long long from = cycleOf(oldPosition);
        const long long to = cycleOf(std::min(newPosition, full));
        int guard = 0;
        // Going from 0.5 to 2.2 with duration 1, loops 0 and 1 are rendered at their ends before
        // RenderAt places the tween in loop 2.
        while (from < to && guard++ < kMaxLoopsPerGoto)
        {
            const double loopEnd = static_cast<double>(from + 1) * duration;
            if (loopEnd > oldPosition)
            {
                // The end of the loop being left: a backward (yoyo) loop ends on its start.
                const bool backward = loopType == LoopType::Yoyo && from % 2 == 1;
                Render(backward ? 0.0f : duration, static_cast<int>(from), !backward);
            }
            // No loop follows the last one, so its end state is left standing.
            if (loopEnd < full)
            {
                OnLoopStart();
            }
            ++from;
        }
    }
    position = newPosition;
    RenderAt(newPosition, forward);
    if (!IsInfinite() && newPosition >= full)
    {
        completed = true;
    }
    else if (!forward)
    {
        completed = false;
    }
}

void TweenCore::FireComplete()
{
    if (completeFired || IsInfinite())
    {
        return;
    }
    // Set before the callback so that a call from inside it does not fire twice.
    completeFired = true;
    if (onComplete)
    {
        // A copy, because the callback may kill the tween, and MarkKilled clears onComplete while
        // it is still running.
        auto fn = onComplete;
        InvokeSafely(fn, "OnComplete");
    }
    if (completion)
    {
        completion->TrySetResult();
    }
}

World::Task<> TweenCore::WaitForCompletion()
{
    if (!completion)
    {
        completion.emplace();
        if (killed || completeFired)
        {
            completion->TrySetResult();
        }
    }
    return completion->Task();
}

void TweenCore::MarkKilled()
{
    if (killed)
    {
        return;
    }
    killed = true;
    playing = false;
    // Subclasses drop their accessors here, so by the time onKill runs the tween can no longer
    // write to its target.
    OnKilled();
    auto fn = std::move(onKill);
    onKill = nullptr;
    if (fn)
    {
        InvokeSafely(fn, "OnKill");
    }
    onComplete = nullptr;
    customEase = nullptr;
    targetAlive = nullptr;
    if (completion)
    {
        completion->TrySetResult();
    }
}

void TweenCore::ResetPlayhead()
{
    // startupDone stays set, so a replay keeps the start values captured the first time.
    position = 0.0;
    completed = false;
    completeFired = false;
    OnLoopStart();
}

void InvokeSafely(const std::function<void()>& fn, const char* what)
{
    try
    {
        fn();
    }
    catch (...)
    {
        LogCallbackError(what, std::current_exception());
    }
}

} // namespace Engine::Tween::detail
