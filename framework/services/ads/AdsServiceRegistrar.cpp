/*
 * Settles which ad service the locator holds: one already registered wins, then the stored
 * factory's, then the null service.
 */
#include "framework/services/ads/AdsServiceRegistrar.h"

#include "framework/core/ServicesLocator.h"
#include "framework/services/ads/NullAdsService.h"

#include <mutex>

namespace DIVovoziDozo::Services::Ads
{

namespace
{
std::mutex g_lock;
AdsServiceRegistrar::Factory g_factory;

AdsServiceRegistrar::Factory CurrentFactory()
{
    // The copy lets the factory run outside the lock; one that called RegisterFactory itself would
    // otherwise block on this non-recursive mutex.
    std::lock_guard lock(g_lock);
    return g_factory;
}
} // namespace

void AdsServiceRegistrar::RegisterFactory(Factory factory)
{
    std::lock_guard lock(g_lock);
    g_factory = std::move(factory);
}

void AdsServiceRegistrar::ResetForTests()
{
    RegisterFactory(nullptr);
}

void AdsServiceRegistrar::EnsureRegistered(bool preferCustomFactory)
{
    std::shared_ptr<IAdsService> existing;
    if (ServicesLocator::TryGet(existing))
        return;
    std::shared_ptr<IAdsService> service;
    if (preferCustomFactory)
        if (Factory factory = CurrentFactory())
            service = factory();
    // Also reached when the factory returned null.
    if (!service)
        service = std::make_shared<NullAdsService>();
    ServicesLocator::Register<IAdsService>(service);
}

} // namespace DIVovoziDozo::Services::Ads
