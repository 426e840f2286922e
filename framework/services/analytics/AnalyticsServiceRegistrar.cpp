/*
 * Keeps one process-wide factory behind a mutex and consults it when EnsureRegistered has to
 * supply a service. A service already in the locator is left alone, so a factory set after that
 * has no effect on it; RegisterFactory has to come first.
 */
#include "framework/services/analytics/AnalyticsServiceRegistrar.h"

#include "framework/core/ServicesLocator.h"
#include "framework/services/analytics/NimboAnalyticsService.h"
#include "framework/services/analytics/NullAnalyticsService.h"
#include "framework/services/detail/TypeLookup.h"

#include <mutex>

namespace DIVovoziDozo::Services::Analytics
{

namespace
{
std::mutex g_lock;
AnalyticsServiceRegistrar::Factory g_factory;

AnalyticsServiceRegistrar::Factory CurrentFactory()
{
    // Hands out a copy, so the factory runs after the lock is released and may itself call
    // RegisterFactory.
    std::lock_guard lock(g_lock);
    return g_factory;
}
} // namespace

void AnalyticsServiceRegistrar::RegisterFactory(Factory factory)
{
    std::lock_guard lock(g_lock);
    g_factory = std::move(factory);
}

void AnalyticsServiceRegistrar::ResetForTests()
{
    RegisterFactory(nullptr);
}

void AnalyticsServiceRegistrar::EnsureRegistered(bool preferNimbo)
{
    std::shared_ptr<IAnalyticsService> existing;
    if (ServicesLocator::TryGet(existing))
        return;
    std::shared_ptr<IAnalyticsService> service;
    if (Factory factory = CurrentFactory())
        service = factory();
    // Also reached when a factory is set but returned null, so a factory can decline.
    if (!service && preferNimbo)
        service = Services::detail::CreateByName<IAnalyticsService>(NimboAnalyticsService::TypeName,
                                                                    NimboAnalyticsService::ModuleName);
    if (!service)
        service = std::make_shared<NullAnalyticsService>();
    ServicesLocator::Register<IAnalyticsService>(service);
}

} // namespace DIVovoziDozo::Services::Analytics
