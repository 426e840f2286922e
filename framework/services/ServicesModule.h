#pragma once

namespace DIVovoziDozo::Services
{

// Explicit registration of the framework services' types: the sign-in settings asset and enum, the avatar
// binding, the cloud-backed analytics and economy services (found by name by their registrars), the service
// classes' log names and the generated placeholder avatar.
class ServicesModule
{
  public:
    static constexpr const char* ModuleName = "DIVovoziDozo";

    // Idempotent; each app (and the tests) calls it once before the first scene.
    static void RegisterTypes();
    // Forgets the registrars' factories, the avatar cache and its loaders (per-test reset).
    static void ResetStatics();
};

} // namespace DIVovoziDozo::Services
