/*
 * Keeps the process-wide scripted state and runs callbacks by it: later through one shared post
 * queue, inline, or on a new thread for each call. The delay and the thread choice are read from
 * the state when a callback is handed over. Started threads stay in a list until JoinWorkers
 * collects them, and the key setting has a lock of its own.
 */
#include "platform/playgames/detail/PlayGamesState.h"

#include "platform/core/Log.h"
#include "platform/engine/DelayedPost.h"

#include <mutex>
#include <thread>

namespace Engine::PlayGames::detail
{

namespace
{

World::DelayedPost& Posts()
{
    static World::DelayedPost posts;
    return posts;
}

std::mutex g_workersMutex;
std::vector<std::thread> g_workers;

void OnWorker(std::function<void()> fn)
{
    std::lock_guard<std::mutex> lock(g_workersMutex);
    g_workers.emplace_back(
        [fn = std::move(fn)]
        {
            // An exception leaving a thread function ends the process, so standard ones are logged
            // inside the thread.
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

std::mutex g_keyMutex;
std::string g_keySetting;

} // namespace

std::string AuthCodeKeySetting()
{
    std::lock_guard<std::mutex> lock(g_keyMutex);
    return g_keySetting;
}

void SetAuthCodeKeySetting(std::string key)
{
    std::lock_guard<std::mutex> lock(g_keyMutex);
    g_keySetting = std::move(key);
}

std::atomic<int>& OffMainThreadReads()
{
    static std::atomic<int> reads{0};
    return reads;
}

PlayGamesState& State()
{
    static PlayGamesState state;
    return state;
}

void After(std::function<void()> fn)
{
    Posts().After(State().Delay, std::move(fn));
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
    // Touches only the posts; workers already started run on until JoinWorkers.
    Posts().Cancel();
}

void JoinWorkers()
{
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(g_workersMutex);
        // Taking the list out releases the lock before the joins, so a worker that starts another
        // one cannot deadlock with this wait.
        workers.swap(g_workers);
    }
    for (std::thread& t : workers)
        if (t.joinable())
            t.join();
}

} // namespace Engine::PlayGames::detail
