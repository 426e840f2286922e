/*
 * Keeps the hooks of each frame phase in order and runs a frame as a fixed sequence of phases.
 * Each phase is first recorded as the current one, then its hooks with a negative order run, then
 * the engine's work, then the remaining hooks. The table is shared by all of this without a lock,
 * so adding, removing and running hooks must stay on one thread.
 */
#include "platform/engine/FrameHooks.h"

#include "platform/core/Log.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Routines.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/EngineLog.h"
#include "platform/engine/detail/Lifecycle.h"
#include "platform/engine/detail/RealTimeTimers.h"

#include <algorithm>
#include <array>
#include <memory>

namespace Engine::World
{
namespace
{
struct Hook
{
    FrameHookId id;
    int order;
    // Shared so that a snapshot copies a pointer and not the callable. A hook that removes itself
    // while running also keeps its function alive until the snapshot is gone.
    std::shared_ptr<std::function<void()>> fn;
};

struct HookTable
{
    // Indexed by the enum value, so Present has to remain the last enumerator for the array to
    // cover every phase.
    std::array<std::vector<Hook>, static_cast<std::size_t>(FramePhase::Present) + 1> phases;
    // Starts at 1 because Add returns 0 when it is given an empty function.
    FrameHookId nextId = 1;
    std::optional<FramePhase> current;
};

HookTable& Table()
{
    // Allocated once and not deleted, so the table is still valid for code that runs during static
    // destruction.
    static HookTable* table = new HookTable();
    return *table;
}

std::vector<Hook>& HooksOf(FramePhase phase)
{
    return Table().phases[static_cast<std::size_t>(phase)];
}

// Each call takes its own copy. A hook removed by an earlier one in the same pass therefore still
// runs in that pass.
void RunHooks(FramePhase phase, bool before)
{
    // A snapshot: hooks added or removed by a hook take effect from the next frame.
    std::vector<Hook> hooks = HooksOf(phase);
    for (const Hook& hook : hooks)
    {
        if ((hook.order < 0) != before)
            continue;
        try
        {
            (*hook.fn)();
        }
        catch (...)
        {
            detail::LogCaught(std::current_exception(), nullptr);
        }
    }
}

template <class Work> void Phase(FramePhase phase, Work&& work)
{
    Table().current = phase;
    FrameHooks::RunBefore(phase);
    work();
    FrameHooks::RunAfter(phase);
}

void Nothing() {}
} // namespace

FrameHookId FrameHooks::Add(FramePhase phase, std::function<void()> hook, int order)
{
    if (!hook)
        return 0;
    HookTable& t = Table();
    FrameHookId id = t.nextId++;
    auto& hooks = HooksOf(phase);
    // Inserts behind hooks of equal order: with orders -1, 0, 5 in the list, a new 0 goes between
    // the 0 and the 5.
    auto at = std::upper_bound(hooks.begin(), hooks.end(), order, [](int o, const Hook& h) { return o < h.order; });
    hooks.insert(at, Hook{id, order, std::make_shared<std::function<void()>>(std::move(hook))});
    return id;
}

void FrameHooks::Remove(FrameHookId id)
{
    // An id does not say which phase it belongs to, so every list is searched.
    for (auto& hooks : Table().phases)
        std::erase_if(hooks, [id](const Hook& h) { return h.id == id; });
}

std::vector<FrameHookId> FrameHooks::Ids()
{
    std::vector<FrameHookId> ids;
    for (const auto& hooks : Table().phases)
        for (const Hook& h : hooks)
            ids.push_back(h.id);
    return ids;
}

void FrameHooks::RunBefore(FramePhase phase)
{
    RunHooks(phase, true);
}

void FrameHooks::RunAfter(FramePhase phase)
{
    RunHooks(phase, false);
}

void FrameLoop::RunFrame()
{
    Phase(FramePhase::PlatformEvents, Nothing);
    Phase(FramePhase::Clock,
          []
          {
              Time::BeginFrame();
              // Releases next-frame work early in the frame, in time for the drain in
              // MainThreadQueue below.
              MainThread::BeginFrame();
          });
    Phase(FramePhase::Input, Nothing);
    Phase(FramePhase::UiEvents, Nothing);
    Phase(FramePhase::SceneStep, [] { Scenes::Step(); });
    Phase(FramePhase::StartStep, [] { detail::RunStartStep(); });
    Phase(FramePhase::Update, [] { detail::RunUpdatePass(); });
    Phase(FramePhase::Routines, [] { detail::RunRoutineStep(); });
    Phase(FramePhase::MainThreadQueue,
          []
          {
              // Polled before the drain, so work posted by a timer runs in the same frame.
              detail::RealTimeTimers::Poll();
              MainThread::Drain();
              Core::Log::DrainQueued();
          });
    Phase(FramePhase::Tweens, Nothing);
    Phase(FramePhase::Animation, Nothing);
    Phase(FramePhase::LateUpdate, [] { detail::RunLateUpdatePass(); });
    Phase(FramePhase::UiLayout, Nothing);
    Phase(FramePhase::Render, [] { detail::RunGuiPass(); });
    Phase(FramePhase::EndOfFrame, [] { detail::RunEndOfFrameRoutines(); });
    // Comes after rendering and the end-of-frame routines, so an object whose destruction was
    // requested earlier in the frame exists until here.
    Phase(FramePhase::DestroyFlush, [] { detail::FlushDestroys(Time::GameTimeExact()); });
    Phase(FramePhase::Present, Nothing);
    Table().current.reset();
}

std::optional<FramePhase> FrameLoop::CurrentPhase()
{
    return Table().current;
}

// The comparison is strict: during Update it is true for LateUpdate but false for Update itself.
// Between frames it is false for every phase.
bool FrameLoop::IsBefore(FramePhase phase)
{
    auto current = Table().current;
    return current.has_value() && *current < phase;
}

namespace detail
{
void ResetFrameLoopForTests()
{
    Table().current.reset();
}
} // namespace detail

} // namespace Engine::World
