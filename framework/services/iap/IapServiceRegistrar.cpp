/*
 * Chooses the process's purchase service once and puts it in the registry. An already registered
 * service wins, whatever the argument says; otherwise the store-backed one is tried and
 * NullIapService fills in. Creating the service doesn't contact the store, which happens only in
 * InitializeAsync.
 */
#include "framework/services/iap/IapServiceRegistrar.h"

#include "framework/core/ServicesLocator.h"
#include "framework/services/iap/NullIapService.h"
#include "framework/services/iap/VantorIapService.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

namespace DIVovoziDozo::Services::Iap
{

using Engine::Core::Log;

void IapServiceRegistrar::EnsureRegistered(bool preferVantor)
{
    std::shared_ptr<IIapService> existing;
    if (ServicesLocator::TryGet(existing))
    {
        Log::Info("[IAP] Service already registered.");
        return;
    }
    std::shared_ptr<IIapService> service;
    if (preferVantor)
    {
        Log::Info("[IAP] DIVOVOZIDOZO_USE_IAP defined.");
        try
        {
            // Has to be owned by a shared_ptr, because InitializeAsync hands the service to the
            // store with shared_from_this.
            service = std::make_shared<VantorIapService>();
        }
        catch (const std::exception& error)
        {
            Log::Warning(std::string("[IAP] Failed to create Vantor IAP service: ") + error.what());
        }
    }
    if (service)
    {
        Log::Info("[IAP] Registered service type=" + Engine::Core::TypeRegistry::TypeNameOf(*service) + ".");
    }
    else
    {
        service = std::make_shared<NullIapService>();
        Log::Info("[IAP] Fallback to NullIapService.");
    }
    // Registered under the interface type, the one TryGet asks for above.
    ServicesLocator::Register<IIapService>(service);
}

} // namespace DIVovoziDozo::Services::Iap
