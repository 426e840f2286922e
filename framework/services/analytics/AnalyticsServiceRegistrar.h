#pragma once

#include <functional>
#include <memory>

namespace DIVovoziDozo::Services::Analytics
{

class IAnalyticsService;

// Puts exactly one IAnalyticsService into the registry: the factory's service, else (when preferred) the
// cloud-backed service found by type name, else NullAnalyticsService. Nothing is logged.
class AnalyticsServiceRegistrar
{
  public:
    using Factory = std::function<std::shared_ptr<IAnalyticsService>()>;

    static void RegisterFactory(Factory factory);
    static void EnsureRegistered(bool preferNimbo);
    static void ResetForTests();
};

} // namespace DIVovoziDozo::Services::Analytics
