#pragma once

#include <functional>
#include <memory>

namespace DIVovoziDozo::Services::Economy
{

class IEconomyService;

// Puts exactly one IEconomyService into the registry: the factory's service, else (when preferred) the cloud-backed
// service found by type name, else LocalEconomyService. Nothing is logged.
class EconomyServiceRegistrar
{
  public:
    using Factory = std::function<std::shared_ptr<IEconomyService>()>;

    static void RegisterFactory(Factory factory);
    static void EnsureRegistered(bool preferNimbo);
    static void ResetForTests();
};

} // namespace DIVovoziDozo::Services::Economy
