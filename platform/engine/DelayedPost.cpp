/*
 * Posts work to a later main-thread frame, directly or after an awaited delay, and tags it with
 * the generation current at scheduling, so one counter step drops all pending work.
 */
#include "platform/engine/DelayedPost.h"

#include "platform/engine/MainThread.h"
#include "platform/engine/Tasks.h"

#include <cmath>

namespace Engine::World
{

namespace
{

Task<> RunAfter(double seconds, std::function<void()> fn)
{
    co_await DelaySeconds(seconds);
    MainThread::PostNextFrame(std::move(fn));
}

} // namespace

DelayedPost::DelayedPost() : _generation(std::make_shared<std::uint64_t>(1)) {}

// Work still queued must not run against a stand-in that no longer exists.
DelayedPost::~DelayedPost()
{
    Cancel();
}

void DelayedPost::After(double seconds, std::function<void()> fn)
{
    // Work scheduled at generation 1 finds 2 after a Cancel and does not run.
    auto guarded = [current = _generation, generation = *_generation, fn = std::move(fn)]
    {
        if (generation == *current)
            fn();
    };
    // NaN fails the comparison and infinity the finite test, so neither is awaited.
    if (!(seconds > 0.0) || !std::isfinite(seconds))
        MainThread::PostNextFrame(std::move(guarded));
    else
        RunAfter(seconds, std::move(guarded)).Forget();
}

void DelayedPost::Cancel()
{
    ++*_generation;
}

} // namespace Engine::World
