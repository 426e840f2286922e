/*
 * Renders event clips on two worker threads, so starting a sound does not block the caller.
 * Requests enter a queue, a worker takes the front job, renders it with no lock held, then hands
 * the clips to the event under the mixer's mutex, where waiting instances find them. The loader's
 * own mutex guards the queue, the counters and the flags, and is never held together with the
 * mixer's. Flush and CancelAll wait for workers that need the mixer's mutex, so calling them with
 * it held would deadlock.
 */
#include "platform/audio/detail/SampleLoader.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Engine::Audio::detail
{

namespace
{

// Two workers: enough to render a bank of sounds in parallel without crowding the main thread's core.
constexpr int kWorkers = 2;

struct Job
{
    // Shared ownership keeps the event alive until its job is done, even if its bank has been
    // dropped meanwhile.
    std::shared_ptr<EventDef> Def;
    std::string Folder;
    std::vector<ClipSource> Sources;
    std::shared_ptr<std::atomic<std::int64_t>> Budget;
};

class Loader
{
  public:
    Loader()
    {
        // The mixer must outlive the workers that write into it.
        Mixer();
    }

    // Queued jobs are dropped, but a job already being rendered is finished before its thread
    // joins.
    ~Loader()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
            _queue.clear();
        }
        _wake.notify_all();
        for (std::thread& t : _threads)
            if (t.joinable())
                t.join();
    }

    void Request(Job job, SampleLoader::Priority priority)
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // An event already queued is not added twice; an urgent request only moves its job to
            // the front.
            auto queued = std::find_if(_queue.begin(), _queue.end(), [&](const Job& j) { return j.Def == job.Def; });
            if (queued != _queue.end())
            {
                if (priority == SampleLoader::Priority::Urgent && queued != _queue.begin())
                {
                    Job moved = std::move(*queued);
                    _queue.erase(queued);
                    _queue.push_front(std::move(moved));
                }
                return;
            }
            if (priority == SampleLoader::Priority::Urgent)
                _queue.push_front(std::move(job));
            else
                _queue.push_back(std::move(job));
            // Threads start with the first real request, so a program that loads no clips has
            // none.
            while (static_cast<int>(_threads.size()) < kWorkers)
                _threads.emplace_back([this] { Work(); });
        }
        _wake.notify_one();
    }

    void SetHeld(bool held)
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _held = held;
        }
        _wake.notify_all();
    }

    void Flush()
    {
        // A held queue would never drain, so the hold is lifted before waiting.
        SetHeld(false);
        std::unique_lock<std::mutex> lock(_mutex);
        _idle.wait(lock, [this] { return _queue.empty() && _running == 0; });
    }

    int Pending()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return static_cast<int>(_queue.size()) + _running;
    }

    // Unlike Flush, this drops the waiting jobs, whose events stay as they are. After it returns,
    // no earlier job can still write to an event.
    void CancelAll()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _queue.clear();
        _held = false;
        _idle.wait(lock, [this] { return _running == 0; });
    }

  private:
    void Work()
    {
        for (;;)
        {
            Job job;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _wake.wait(lock, [this] { return _stopping || (!_held && !_queue.empty()); });
                if (_stopping)
                    return;
                job = std::move(_queue.front());
                _queue.pop_front();
                // Counted under the same lock as the pop, so Flush cannot see an empty queue while
                // this job is still unrendered.
                ++_running;
            }
            std::vector<std::string> warnings;
            auto clips = RenderEventClips(job.Folder, job.Def->Path, job.Sources, job.Budget, warnings);
            {
                MixerState& mixer = Mixer();
                std::lock_guard<std::mutex> lock(mixer.Mutex);
                // Clips and flag change under one lock, so the mixer cannot see the event as ready
                // without its clips.
                job.Def->Clips = std::move(clips);
                job.Def->SamplesReady = true;
            }
            for (const std::string& w : warnings)
                Core::Log::Warning("[AUDIO] Bank '" + job.Def->Bank + "': " + w);
            {
                std::lock_guard<std::mutex> lock(_mutex);
                --_running;
            }
            _idle.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<Job> _queue;
    std::vector<std::thread> _threads;
    int _running = 0;
    bool _held = false;
    bool _stopping = false;
};

Loader& Shared()
{
    static Loader loader;
    return loader;
}

} // namespace

void SampleLoader::Request(const std::shared_ptr<EventDef>& def, std::string folder, std::vector<ClipSource> sources,
                           std::shared_ptr<std::atomic<std::int64_t>> budget, Priority priority)
{
    if (!def)
        return;
    // With nothing to render the event is ready at once, and no thread is started. This locks the
    // mixer's mutex, so the caller must not hold it.
    if (sources.empty())
    {
        MixerState& mixer = Mixer();
        std::lock_guard<std::mutex> lock(mixer.Mutex);
        def->SamplesReady = true;
        return;
    }
    Shared().Request(Job{def, std::move(folder), std::move(sources), std::move(budget)}, priority);
}

void SampleLoader::Flush()
{
    Shared().Flush();
}

int SampleLoader::Pending()
{
    return Shared().Pending();
}

void SampleLoader::SetHeld(bool held)
{
    Shared().SetHeld(held);
}

void SampleLoader::CancelAll()
{
    Shared().CancelAll();
}

} // namespace Engine::Audio::detail
