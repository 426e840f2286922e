/*
 * Advances the root tweens once per step, taking them through delay, startup, movement and finish.
 * Step and the kill methods walk a copy of the list, because callbacks may add or kill tweens on
 * the way and the copied shared pointers keep the cores alive. Killed and nested tweens are
 * skipped and later pruned; nested ones are driven and held by their sequence.
 */
#include "platform/tween/detail/TweenRunner.h"

#include "platform/tween/detail/TweenCore.h"

#include <algorithm>

namespace Engine::Tween::detail
{

TweenRunner& TweenRunner::Instance()
{
    static TweenRunner runner;
    return runner;
}

void TweenRunner::Add(std::shared_ptr<TweenCore> tween)
{
    _tweens.push_back(std::move(tween));
}

void TweenRunner::StartAndApplyZero(TweenCore& tween)
{
    tween.DoStartup();
    tween.Goto(0.0);
    // A tween of zero duration is complete as soon as it stands at 0.
    if (tween.completed)
    {
        Finish(tween);
    }
}

void TweenRunner::Finish(TweenCore& tween)
{
    tween.FireComplete();
    // onComplete may have killed the tween itself. Without autoKill it stays in the list, and Step
    // passes over it while completed is set.
    if (tween.autoKill && !tween.killed)
    {
        tween.MarkKilled();
    }
}

void TweenRunner::Advance(TweenCore& tween, double delta)
{
    if (tween.elapsedDelay < tween.delay)
    {
        tween.elapsedDelay += delta;
        if (tween.elapsedDelay < tween.delay)
        {
            return;
        }
        // Time beyond the delay goes into the tween: delay 0.5, 0.4 elapsed and a delta of 0.3
        // leave 0.2.
        delta = tween.elapsedDelay - tween.delay;
        tween.elapsedDelay = tween.delay;
        if (!tween.startupDone)
        {
            tween.DoStartup();
            tween.Goto(0.0);
        }
    }
    if (!tween.startupDone)
    {
        StartAndApplyZero(tween);
        // StartAndApplyZero has already finished such a tween, or a callback killed it.
        if (tween.killed || tween.completed)
        {
            return;
        }
    }
    tween.Goto(tween.position + delta);
    if (tween.completed && !tween.killed)
    {
        Finish(tween);
    }
}

void TweenRunner::Step(float scaledDelta, float unscaledDelta)
{
    // Tweens made by callbacks during this step get their first step next frame.
    const auto snapshot = _tweens;
    for (const auto& core : snapshot)
    {
        TweenCore& tween = *core;
        if (tween.killed || tween.IsNested())
        {
            continue;
        }
        if (!tween.TargetIsAlive())
        {
            // Its target is gone: no OnComplete, and the accessors are never called again.
            tween.MarkKilled();
            continue;
        }
        if (!tween.playing || tween.completed)
        {
            continue;
        }
        if (!tween.stepped)
        {
            // The first step uses none of the frame's delta; delay and movement begin to count
            // with the next one.
            tween.stepped = true;
            if (tween.delay <= 0.0f && !tween.startupDone)
            {
                StartAndApplyZero(tween);
            }
            continue;
        }
        Advance(tween, tween.unscaled ? unscaledDelta : scaledDelta);
    }
    Prune();
}

void TweenRunner::Prune()
{
    std::erase_if(_tweens, [](const std::shared_ptr<TweenCore>& t) { return t->killed || t->IsNested(); });
}

int TweenRunner::KillTarget(const void* key, bool complete)
{
    // Tweens without a target have a null key too, and a null search would kill them.
    if (key == nullptr)
    {
        return 0;
    }
    int count = 0;
    const auto snapshot = _tweens;
    for (const auto& core : snapshot)
    {
        if (core->killed || core->IsNested() || core->targetKey != key)
        {
            continue;
        }
        if (complete && !core->IsInfinite() && core->TargetIsAlive())
        {
            // A tween that has not started yet needs its start values before it can jump to the
            // end.
            core->DoStartup();
            core->Goto(core->FullDuration());
            core->FireComplete();
        }
        core->MarkKilled();
        ++count;
    }
    Prune();
    return count;
}

int TweenRunner::KillAll()
{
    int count = 0;
    const auto snapshot = _tweens;
    for (const auto& core : snapshot)
    {
        if (!core->killed && !core->IsNested())
        {
            core->MarkKilled();
            ++count;
        }
    }
    _tweens.clear();
    return count;
}

int TweenRunner::ActiveCount() const
{
    // Killed tweens can linger until the next Prune, so they are filtered out; paused ones count.
    return static_cast<int>(std::count_if(_tweens.begin(), _tweens.end(),
                                          [](const std::shared_ptr<TweenCore>& t)
                                          { return !t->killed && !t->IsNested(); }));
}

} // namespace Engine::Tween::detail
