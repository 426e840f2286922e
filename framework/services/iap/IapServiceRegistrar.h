#pragma once

namespace DIVovoziDozo::Services::Iap
{

// Puts exactly one IIapService into the registry: the store-backed service when preferred and it can be made,
// else NullIapService. Logs what it chose with "[IAP]".
class IapServiceRegistrar
{
  public:
    static void EnsureRegistered(bool preferVantor);
};

} // namespace DIVovoziDozo::Services::Iap
