#include "platform/playgames/detail/PlayGamesState.h"

#include "platform/core/Log.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Tasks.h"

#include <cmath>
#include <mutex>
#include <thread>

namespace Engine::PlayGames::detail
{

namespace
{

uint64_t g_generation = 1;
std::mutex g_workersMutex;
std::vector<std::thread> g_workers;

World::Task<> RunAfter(double seconds, std::function<void()> fn)
{
    co_await World::DelaySeconds(seconds);
    World::MainThread::PostNextFrame(std::move(fn));
}

void OnWorker(std::function<void()> fn)
{
    std::lock_guard<std::mutex> lock(g_workersMutex);
    g_workers.emplace_back(
        [fn = std::move(fn)]
        {
            try
            {
                fn();
            }
            catch (const std::exception& e)
            {
                Core::Log::Exception(e);
            }
        });
}

} // namespace

PlayGamesState& State()
{
    static PlayGamesState state;
    return state;
}

void After(std::function<void()> fn)
{
    auto run = [generation = g_generation, fn = std::move(fn)]
    {
        if (generation == g_generation)
            fn();
    };
    const double delay = State().Delay;
    if (!(delay > 0.0) || !std::isfinite(delay))
        World::MainThread::PostNextFrame(std::move(run));
    else
        RunAfter(delay, std::move(run)).Forget();
}

void Callback(std::function<void()> fn)
{
    if (State().Thread == CallbackThread::Worker)
        OnWorker(std::move(fn));
    else
        fn();
}

void NextGeneration()
{
    ++g_generation;
}

void JoinWorkers()
{
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(g_workersMutex);
        workers.swap(g_workers);
    }
    for (std::thread& t : workers)
        if (t.joinable())
            t.join();
}

} // namespace Engine::PlayGames::detail
