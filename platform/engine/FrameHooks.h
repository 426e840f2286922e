#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Engine::World
{

// The steps of one frame, in order. Steps for other modules (input, UI, tweens, animation, render, present) are
// hook points they register into; the engine does its own work in Clock, SceneStep, StartStep, Update, Routines,
// MainThreadQueue, LateUpdate, Render (the OnImmediateGui pass), EndOfFrame and DestroyFlush.
enum class FramePhase
{
    PlatformEvents,
    Clock,
    Input,
    UiEvents,
    SceneStep,
    StartStep,
    Update,
    Routines,
    MainThreadQueue,
    Tweens,
    Animation,
    LateUpdate,
    UiLayout,
    Render,
    EndOfFrame,
    DestroyFlush,
    Present,
};

using FrameHookId = std::uint64_t;

// Per-frame callbacks of other modules. Within a phase, hooks with order < 0 run before the engine's own work of
// that phase and hooks with order >= 0 after it; equal orders run in the order they were added. A hook's error is
// logged and the frame goes on. Main thread only.
class FrameHooks
{
  public:
    static FrameHookId Add(FramePhase phase, std::function<void()> hook, int order = 0);
    // No-op for an unknown id.
    static void Remove(FrameHookId id);
    // Ids of every hook currently added (the test host removes hooks a test added).
    static std::vector<FrameHookId> Ids();

    // The frame loop runs a phase's hooks on one side of its own work.
    static void RunBefore(FramePhase phase);
    static void RunAfter(FramePhase phase);
};

// Runs frames. The app's runner calls RunFrame once per frame (after its platform events); tests use the test host.
class FrameLoop
{
  public:
    static void RunFrame();
    // The phase running now; none between frames.
    static std::optional<FramePhase> CurrentPhase();
    // Called from inside a phase callback to find out whether a later step of this frame is still to come.
    static bool IsBefore(FramePhase phase);
};

} // namespace Engine::World
