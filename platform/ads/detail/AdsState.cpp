/*
 * Holds the state the scripted ad SDK shares: one script, the queue of delayed work and the
 * threads that raise events. Delayed work goes through After and events through Emit, while
 * JoinWorkers and NextGeneration clear up what each leaves pending.
 */
#include "platform/ads/detail/AdsState.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/engine/DelayedPost.h"

#include <cmath>

namespace Engine::Ads::detail
{

namespace
{

std::mutex g_workersMutex;
std::vector<std::thread> g_workers;

// Work scheduled before a reset must not land in the next test's world.
World::DelayedPost& Posts()
{
    static World::DelayedPost posts;
    return posts;
}

} // namespace

Script& Ads()
{
    static Script script;
    return script;
}

void After(double seconds, std::function<void()> fn)
{
    Posts().After(seconds, std::move(fn));
}

void Emit(std::function<void()> raise)
{
    if (Ads().Thread == CallbackThread::Main)
    {
        raise();
        return;
    }
    std::lock_guard<std::mutex> lock(g_workersMutex);
    g_workers.emplace_back(
        [raise = std::move(raise)]
        {
            // An exception that left a thread's function would end the whole process, so it is
            // logged here.
            try
            {
                raise();
            }
            catch (const std::exception& e)
            {
                Core::Log::Exception(e);
            }
        });
}

// Spreads fills evenly instead of drawing at random, so runs repeat. At rate 0.5, n = 0 compares 1
// with 0 and fills, n = 1 compares 1 with 1 and does not.
bool DrawFill(AdFormat format)
{
    Script& s = Ads();
    auto it = s.FillRate.find(format);
    const double rate = it == s.FillRate.end() ? 1.0 : std::clamp(it->second, 0.0, 1.0);
    const int n = s.FillCounter[format]++;
    return std::ceil((n + 1) * rate) > std::ceil(n * rate);
}

void Require(bool present, const char* operation)
{
    if (!present)
        throw Core::NotSupportedError(std::string("The ad SDK has no ") + operation + ".");
}

void JoinWorkers()
{
    std::vector<std::thread> workers;
    {
        // The lock covers just the swap, so a worker that calls Emit while being joined can still
        // take it.
        std::lock_guard<std::mutex> lock(g_workersMutex);
        workers.swap(g_workers);
    }
    for (std::thread& t : workers)
        if (t.joinable())
            t.join();
}

void NextGeneration()
{
    Posts().Cancel();
}

} // namespace Engine::Ads::detail
