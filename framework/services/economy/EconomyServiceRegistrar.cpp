/*
 * Chooses the economy service once and registers it. The optional factory is shared state behind a
 * mutex and must be set before EnsureRegistered to have an effect.
 */
#include "framework/services/economy/EconomyServiceRegistrar.h"

#include "framework/core/ServicesLocator.h"
#include "framework/services/detail/TypeLookup.h"
#include "framework/services/economy/LocalEconomyService.h"
#include "framework/services/economy/NimboEconomyService.h"

#include <mutex>

namespace DIVovoziDozo::Services::Economy
{

namespace
{
std::mutex g_lock;
EconomyServiceRegistrar::Factory g_factory;

EconomyServiceRegistrar::Factory CurrentFactory()
{
    // A copy is returned so that the factory runs without the lock and may itself call
    // RegisterFactory.
    std::lock_guard lock(g_lock);
    return g_factory;
}
} // namespace

void EconomyServiceRegistrar::RegisterFactory(Factory factory)
{
    std::lock_guard lock(g_lock);
    g_factory = std::move(factory);
}

void EconomyServiceRegistrar::ResetForTests()
{
    // This clears the factory only; a service already in the locator stays there.
    RegisterFactory(nullptr);
}

void EconomyServiceRegistrar::EnsureRegistered(bool preferNimbo)
{
    std::shared_ptr<IEconomyService> existing;
    // A service that is already registered wins, which makes repeated calls harmless to it.
    if (ServicesLocator::TryGet(existing))
        return;
    std::shared_ptr<IEconomyService> service;
    if (Factory factory = CurrentFactory())
        service = factory();
    // A factory that returns null also falls through to these choices.
    if (!service && preferNimbo)
        service = Services::detail::CreateByName<IEconomyService>(NimboEconomyService::TypeName,
                                                                  NimboEconomyService::ModuleName);
    if (!service)
        service = std::make_shared<LocalEconomyService>();
    ServicesLocator::Register<IEconomyService>(service);
}

} // namespace DIVovoziDozo::Services::Economy
