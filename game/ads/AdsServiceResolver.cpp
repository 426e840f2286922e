/*
 * Lets callers that start before the ads service is registered wait for it by repeated lookups.
 */
#include "game/ads/AdsServiceResolver.h"

#include "framework/core/ServicesLocator.h"
#include "framework/services/ads/IAdsService.h"
#include "platform/core/Stopwatch.h"
#include "platform/engine/Tasks.h"

#include <algorithm>

namespace QLX::Playground
{

using DIVovoziDozo::Services::Ads::IAdsService;

Engine::World::Task<std::shared_ptr<IAdsService>> ResolveAdsServiceAsync(float timeoutSeconds,
                                                                         Engine::World::CancellationToken token)
{
    // A zero or negative setting still waits 1 second.
    const double timeout = std::max(1.0, static_cast<double>(timeoutSeconds));
    const Engine::Core::Stopwatch stopwatch = Engine::Core::Stopwatch::StartNew();
    while (true)
    {
        if (token.IsCancellationRequested())
            co_return nullptr;
        std::shared_ptr<IAdsService> service;
        // Looked up before the time is checked, so a service registered during the last wait is
        // still returned, even just past the time-out.
        if (DIVovoziDozo::ServicesLocator::TryGet(service))
            co_return service;
        if (stopwatch.ElapsedSeconds() >= timeout)
            co_return nullptr;
        co_await Engine::World::Delay(250, token);
    }
}

} // namespace QLX::Playground
