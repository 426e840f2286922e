#pragma once

#include <functional>
#include <memory>

namespace DIVovoziDozo::Services::Ads
{

class IAdsService;

// Puts exactly one IAdsService into the registry: the custom factory's service when asked for and given, else
// NullAdsService. Nothing is logged.
class AdsServiceRegistrar
{
  public:
    using Factory = std::function<std::shared_ptr<IAdsService>()>;

    // A null factory empties the slot.
    static void RegisterFactory(Factory factory);
    static void EnsureRegistered(bool preferCustomFactory);
    static void ResetForTests();
};

} // namespace DIVovoziDozo::Services::Ads
