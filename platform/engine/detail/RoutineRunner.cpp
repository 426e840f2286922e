/*
 * Runs coroutines on behalf of components. StartRoutine wraps a Routine in a shared record and
 * resumes it at once; awaits inside it then arm a wait condition on the record or push a nested
 * frame. Step later polls those conditions, in one pass for ordinary waits and another for
 * end-of-frame waits. Resume enters the innermost frame and calls End once the routine has
 * finished, failed or been stopped. The record list has no lock, so calls must not overlap across
 * threads.
 */
#include "platform/engine/detail/RoutineRunner.h"

#include "platform/core/Errors.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/Routines.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/ComponentAccess.h"
#include "platform/engine/detail/EngineLog.h"

#include <algorithm>
#include <vector>

namespace Engine::World
{
namespace detail
{

struct RoutineRecord
{
    enum class WaitKind
    {
        None,
        NextFrame,
        Frames,
        Seconds,
        RealSeconds,
        EndOfFrame,
        Until,
        While,
        Task,
    };

    // Keeps the owner alive until End, so the raw owner pointer stays valid while the coroutine's
    // frames can still use it.
    std::shared_ptr<Component> pin;
    Component* owner = nullptr;
    Routine root;
    // The suspended frames, outermost first; the last one is resumed.
    std::vector<std::coroutine_handle<>> stack;
    WaitKind wait = WaitKind::None;
    // For NextFrame, the frame in which the wait was armed; for Frames and EndOfFrame, the first
    // frame that may resume.
    std::int64_t frame = 0;
    double due = 0;
    std::function<bool()> predicate;
    std::shared_ptr<TaskStateBase> task;
    std::exception_ptr failure;
    // Set while a frame is executing. Stop requests then leave the record to Resume, since ending
    // it would destroy the code being run.
    bool running = false;
    bool finished = false;
    bool stopped = false;
    bool ended = false;
};

namespace
{
using CA = ComponentAccess;

struct Runner
{
    std::vector<std::shared_ptr<RoutineRecord>> records;
    int iterating = 0;
};

Runner& TheRunner()
{
    static Runner* runner = new Runner();
    return *runner;
}

void Compact()
{
    // During a step, ended records stay in the list; the outermost Step removes them once its
    // count is back to 0.
    Runner& r = TheRunner();
    if (r.iterating == 0)
        std::erase_if(r.records, [](const auto& rec) { return rec->ended; });
}

void End(RoutineRecord& rec)
{
    if (rec.ended)
        return;
    // Set first, so a destructor that stops this routine again while its frames go finds it ended
    // and returns.
    rec.ended = true;
    rec.stack.clear();
    rec.predicate = nullptr;
    rec.task.reset();
    if (rec.owner != nullptr)
        --CA::RoutineCount(*rec.owner);
    // The frames go first (their locals may still use the owner), then the pin.
    {
        Routine frames = std::move(rec.root);
    }
    if (rec.failure)
        LogCaught(rec.failure, rec.owner);
    rec.failure = nullptr;
    rec.pin.reset();
}

void Resume(RoutineRecord& rec)
{
    // Cleared before resuming, because the routine arms its next wait during the call; clearing
    // afterwards would erase it.
    rec.wait = RoutineRecord::WaitKind::None;
    rec.running = true;
    rec.stack.back().resume();
    rec.running = false;
    if (rec.failure || rec.finished || rec.stopped)
        End(rec);
}

bool Satisfied(RoutineRecord& rec)
{
    using Kind = RoutineRecord::WaitKind;
    switch (rec.wait)
    {
    case Kind::NextFrame:
        return Time::FrameIndex() > rec.frame;
    case Kind::Frames:
        return Time::FrameIndex() >= rec.frame;
    case Kind::Seconds:
        return Time::GameTimeExact() >= rec.due;
    case Kind::RealSeconds:
        return Time::RealSinceStartExact() >= rec.due;
    case Kind::Until:
        return rec.predicate();
    case Kind::While:
        return !rec.predicate();
    case Kind::Task:
        return rec.task->IsCompleted();
    case Kind::EndOfFrame:
    case Kind::None:
        break;
    }
    return false;
}

bool OwnerMayResume(const RoutineRecord& rec)
{
    return rec.owner != nullptr && rec.owner->IsAlive() && !rec.owner->IsPendingDestroy();
}

template <class Pick> void Step(Pick&& pick)
{
    Runner& r = TheRunner();
    // A resumed routine may start others, which can reallocate the list, so the loop walks a copy.
    // Newcomers have already run to their first wait and are not polled in this pass.
    auto snapshot = r.records;
    ++r.iterating;
    for (const auto& rec : snapshot)
    {
        // An earlier routine in this pass may have stopped this one. If the owner is going away,
        // the record is passed over, not ended.
        if (rec->ended || rec->running || !OwnerMayResume(*rec))
            continue;
        bool ready = false;
        try
        {
            ready = pick(*rec);
        }
        catch (...)
        {
            rec->failure = std::current_exception();
            End(*rec);
            continue;
        }
        if (ready)
            Resume(*rec);
    }
    --r.iterating;
    Compact();
}

// Parameters are taken by value because they must live in the coroutine frame until the delay is
// over. A delay that is zero, negative or NaN waits for the next frame.
Routine CallLater(std::function<void()> fn, float delaySeconds)
{
    if (delaySeconds > 0.0f)
        co_await Wait::Seconds(delaySeconds);
    else
        co_await Wait::NextFrame();
    fn();
}
} // namespace

void ArmWait(RoutineRecord& rec, const Wait::NextFrameWait&)
{
    rec.wait = RoutineRecord::WaitKind::NextFrame;
    rec.frame = Time::FrameIndex();
}

// With count 3 armed in frame 10, the stored frame is 13, and the first routine step at 13 or
// later resumes it.
void ArmWait(RoutineRecord& rec, const Wait::FramesWait& wait)
{
    rec.wait = RoutineRecord::WaitKind::Frames;
    rec.frame = Time::FrameIndex() + wait.count;
}

void ArmWait(RoutineRecord& rec, const Wait::SecondsWait& wait)
{
    // Written as a negated test so that NaN also falls back to the next-frame wait.
    if (!(wait.seconds > 0.0f))
    {
        ArmWait(rec, Wait::NextFrameWait{});
        return;
    }
    rec.wait = RoutineRecord::WaitKind::Seconds;
    rec.due = Time::GameTimeExact() + wait.seconds;
}

void ArmWait(RoutineRecord& rec, const Wait::RealSecondsWait& wait)
{
    if (!(wait.seconds > 0.0f))
    {
        ArmWait(rec, Wait::NextFrameWait{});
        return;
    }
    rec.wait = RoutineRecord::WaitKind::RealSeconds;
    rec.due = Time::RealSinceStartExact() + wait.seconds;
}

void ArmWait(RoutineRecord& rec, const Wait::EndOfFrameWait&)
{
    rec.wait = RoutineRecord::WaitKind::EndOfFrame;
    // Armed in frame 10 before the end-of-frame phase, this stores 10; from that phase on it
    // stores 11, so the routine waits for the following frame.
    rec.frame = FrameLoop::IsBefore(FramePhase::EndOfFrame) ? Time::FrameIndex() : Time::FrameIndex() + 1;
}

void ArmWait(RoutineRecord& rec, Wait::UntilWait wait)
{
    if (!wait.predicate)
        throw Core::ArgumentNullError("predicate");
    rec.wait = RoutineRecord::WaitKind::Until;
    rec.predicate = std::move(wait.predicate);
}

void ArmWait(RoutineRecord& rec, Wait::WhileWait wait)
{
    if (!wait.predicate)
        throw Core::ArgumentNullError("predicate");
    rec.wait = RoutineRecord::WaitKind::While;
    rec.predicate = std::move(wait.predicate);
}

void ArmTaskWait(RoutineRecord& rec, std::shared_ptr<TaskStateBase> task)
{
    rec.wait = RoutineRecord::WaitKind::Task;
    rec.task = std::move(task);
}

bool PushNested(RoutineRecord& rec, std::coroutine_handle<> child)
{
    if (rec.stopped)
        return false;
    rec.stack.push_back(child);
    return true;
}

std::coroutine_handle<> FinishFrame(RoutineRecord& rec, bool nested, std::exception_ptr error)
{
    if (error)
    {
        // The first error wins. The no-op coroutine gives control back to Resume, which ends the
        // whole routine, so outer frames don't get to catch a nested frame's error.
        if (!rec.failure)
            rec.failure = error;
        return std::noop_coroutine();
    }
    if (nested && !rec.stopped && rec.stack.size() > 1)
    {
        // With outer A and nested B on the stack, B finishing pops it and hands back A, which
        // needs no further step to carry on.
        rec.stack.pop_back();
        return rec.stack.back();
    }
    if (!nested)
        rec.finished = true;
    return std::noop_coroutine();
}

void StopRoutinesOwnedBy(Component& owner)
{
    Runner& r = TheRunner();
    auto snapshot = r.records;
    for (const auto& rec : snapshot)
    {
        if (rec->owner != &owner || rec->ended)
            continue;
        // A running routine, such as one that stops its own owner's routines, is just marked here;
        // Resume ends it when control comes back.
        rec->stopped = true;
        if (!rec->running)
            End(*rec);
    }
    Compact();
}

void RunRoutineStep()
{
    Step([](RoutineRecord& rec) { return rec.wait != RoutineRecord::WaitKind::EndOfFrame && Satisfied(rec); });
}

void RunEndOfFrameRoutines()
{
    Step([](RoutineRecord& rec)
         { return rec.wait == RoutineRecord::WaitKind::EndOfFrame && Time::FrameIndex() >= rec.frame; });
}

void ResetRoutinesForTests()
{
    Runner& r = TheRunner();
    auto records = std::move(r.records);
    r.records.clear();
    r.iterating = 0;
    for (const auto& rec : records)
    {
        rec->stopped = true;
        rec->failure = nullptr;
        End(*rec);
    }
}

std::size_t RunningRoutineCount()
{
    Runner& r = TheRunner();
    return static_cast<std::size_t>(
        std::count_if(r.records.begin(), r.records.end(), [](const auto& rec) { return !rec->ended; }));
}

} // namespace detail

bool RoutineHandle::IsRunning() const
{
    auto rec = _record.lock();
    return rec != nullptr && !rec->ended;
}

RoutineHandle StartRoutine(Component& owner, Routine routine)
{
    if (!routine.IsValid())
        return {};
    if (!owner.IsAlive())
    {
        detail::LogWarning("Routine couldn't be started because its owner has been destroyed.");
        return {};
    }
    SceneObject& object = owner.Object();
    if (!object.ActiveInHierarchy())
    {
        detail::LogWarning("Routine couldn't be started because the object '" + object.Name() + "' is inactive.",
                           &owner);
        return {};
    }
    auto rec = std::make_shared<detail::RoutineRecord>();
    rec->pin = owner.shared_from_this();
    rec->owner = &owner;
    rec->root = std::move(routine);
    auto frame = rec->root.Frame();
    frame.promise().record = rec.get();
    rec->stack.push_back(frame);
    ++detail::ComponentAccess::RoutineCount(owner);
    // Listed before the first resume so that the routine's own code can already find and stop it.
    // That run goes up to the first wait, so the returned handle may refer to a routine that has
    // ended.
    detail::TheRunner().records.push_back(rec);
    detail::Resume(*rec);
    return RoutineHandle(rec);
}

void StopRoutine(const RoutineHandle& handle)
{
    auto rec = handle.Record().lock();
    if (!rec || rec->ended)
        return;
    rec->stopped = true;
    if (!rec->running)
        detail::End(*rec);
    detail::Compact();
}

void StopAllRoutines(Component& owner)
{
    detail::StopRoutinesOwnedBy(owner);
}

RoutineHandle InvokeLater(Component& owner, std::function<void()> fn, float delaySeconds)
{
    if (!fn)
        throw Core::ArgumentNullError("fn");
    return StartRoutine(owner, detail::CallLater(std::move(fn), delaySeconds));
}

RoutineHandle InvokeLater(Component& owner, std::string methodName, float delaySeconds)
{
    // The raw pointer is enough because the record's pin outlives the frames that hold this
    // callback. The name is looked up when the delay ends, so an unknown method gives a warning
    // then.
    Component* target = &owner;
    return InvokeLater(
        owner,
        [target, methodName]
        {
            if (!Core::TypeRegistry::Invoke(*target, methodName))
                detail::LogWarning("Trying to invoke method " + Core::TypeRegistry::TypeNameOf(*target) + "." +
                                       methodName + " couldn't be called.",
                                   target);
        },
        delaySeconds);
}

} // namespace Engine::World
