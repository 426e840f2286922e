#pragma once

#include "platform/engine/detail/MoveOnlyFunction.h"

#include <cstddef>
#include <utility>

namespace Engine::World
{

// The one queue through which other threads, stand-ins and task continuations reach the main thread. The frame
// loop drains it once a frame (after the routine step), including work posted while it drains.
class MainThread
{
  public:
    // Callable from any thread; runs on the main thread in posting order.
    template <class F> static void Post(F&& fn) { PostWork(detail::MoveOnlyFunction(std::forward<F>(fn))); }
    static void PostWork(detail::MoveOnlyFunction fn);

    // Runs at a drain of a later frame than the current one: stand-ins answer "at the earliest on the next frame".
    template <class F> static void PostNextFrame(F&& fn)
    {
        PostWorkNextFrame(detail::MoveOnlyFunction(std::forward<F>(fn)));
    }
    static void PostWorkNextFrame(detail::MoveOnlyFunction fn);

    // Runs at once on the main thread, else posts.
    template <class F> static void RunOrPost(F&& fn)
    {
        if (IsMainThread())
            fn();
        else
            Post(std::forward<F>(fn));
    }

    static bool IsMainThread();
    // The thread that runs the frame loop; by default the thread that started the process.
    static void BindCurrentThread();

    // Runs queued work until the queue is empty. Errors are logged per item and the drain goes on. Main thread only;
    // a nested call (from inside drained work) returns at once, the outer drain picks the new work up.
    static void Drain();
    // Work queued now (next-frame work not included).
    static std::size_t PendingCount();

    // The frame loop tells the queue a new frame began, which releases the work posted for "next frame".
    static void BeginFrame();
    // Drops every queued item without running it (per-test reset).
    static void ResetForTests();
};

} // namespace Engine::World
