/*
 * Carries work from any thread to the main thread through one mutex-guarded queue. Posted work
 * goes straight to the ready list, while next-frame work waits in a second list until BeginFrame
 * moves it over; Drain then runs the ready list in order. Callables run with the mutex released,
 * so they may post more work themselves.
 */
#include "platform/engine/MainThread.h"

#include "platform/engine/detail/EngineLog.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine::World
{
namespace
{
struct Queue
{
    std::mutex mutex;
    std::deque<detail::MoveOnlyFunction> ready;
    // Posted for a later frame: released when the frame counter passes the stored frame.
    std::vector<std::pair<long long, detail::MoveOnlyFunction>> later;
    long long frame = 0;
    bool draining = false;
};

// Never destroyed: work left queued at exit may own coroutine frames whose destructors touch other statics.
Queue& TheQueue()
{
    static Queue* queue = new Queue();
    return *queue;
}

// Holds the thread that ran static initialisation until BindCurrentThread replaces it.
std::atomic<std::thread::id> g_mainThread{std::this_thread::get_id()};
} // namespace

void MainThread::PostWork(detail::MoveOnlyFunction fn)
{
    if (!fn)
        return;
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.ready.push_back(std::move(fn));
}

void MainThread::PostWorkNextFrame(detail::MoveOnlyFunction fn)
{
    if (!fn)
        return;
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    // Stamped with the current frame under the lock, so the entries stay sorted by frame.
    q.later.emplace_back(q.frame, std::move(fn));
}

bool MainThread::IsMainThread()
{
    return std::this_thread::get_id() == g_mainThread.load();
}

void MainThread::BindCurrentThread()
{
    g_mainThread.store(std::this_thread::get_id());
}

void MainThread::Drain()
{
    Queue& q = TheQueue();
    {
        std::lock_guard lock(q.mutex);
        // A nested call finds the flag set and leaves; the outer loop will reach whatever was
        // queued.
        if (q.draining)
            return;
        q.draining = true;
    }
    for (;;)
    {
        detail::MoveOnlyFunction work;
        {
            std::lock_guard lock(q.mutex);
            if (q.ready.empty())
            {
                // Cleared under the same lock as the empty test, so no item can slip in between
                // the two.
                q.draining = false;
                return;
            }
            // Moved out and popped before it runs, so the lock is not held during the call and the
            // queue may change meanwhile.
            work = std::move(q.ready.front());
            q.ready.pop_front();
        }
        try
        {
            work();
        }
        catch (...)
        {
            detail::LogCaught(std::current_exception(), nullptr);
        }
    }
}

std::size_t MainThread::PendingCount()
{
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.ready.size();
}

void MainThread::BeginFrame()
{
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    ++q.frame;
    auto it = q.later.begin();
    for (; it != q.later.end(); ++it)
    {
        // Work posted in frame 5 is released when the counter becomes 6, as 5 >= 6 is false. Since
        // the list is sorted, the first entry that is not due ends the scan.
        if (it->first >= q.frame)
            break;
        q.ready.push_back(std::move(it->second));
    }
    q.later.erase(q.later.begin(), it);
}

void MainThread::ResetForTests()
{
    Queue& q = TheQueue();
    // Repeats until a pass finds both lists empty, because destroying the dropped items may queue
    // new ones. The frame counter keeps its value.
    for (;;)
    {
        std::deque<detail::MoveOnlyFunction> ready;
        std::vector<std::pair<long long, detail::MoveOnlyFunction>> later;
        {
            std::lock_guard lock(q.mutex);
            q.draining = false;
            if (q.ready.empty() && q.later.empty())
                return;
            ready.swap(q.ready);
            later.swap(q.later);
        }
        // Destroyed outside the lock: dropping owned frames can abandon other tasks and queue more work.
    }
}

} // namespace Engine::World
