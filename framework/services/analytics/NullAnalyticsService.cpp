/*
 * Supplies the one out-of-line method, an initialization that has already completed when it
 * returns.
 */
#include "framework/services/analytics/NullAnalyticsService.h"

namespace DIVovoziDozo::Services::Analytics
{

Engine::World::Task<> NullAnalyticsService::InitializeAsync(Engine::World::CancellationToken)
{
    return Engine::World::Task<>::CompletedTask();
}

} // namespace DIVovoziDozo::Services::Analytics
