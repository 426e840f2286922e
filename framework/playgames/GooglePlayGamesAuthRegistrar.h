#pragma once

namespace DIVovoziDozo::Services::Auth
{

// Hands the sign-in registrar a factory for GooglePlayGamesAuth before the first scene loads, so no look-up by
// name is needed when this module is linked.
class GooglePlayGamesAuthRegistrar
{
  public:
    // Idempotent start-up hook; the factory is made once and reused.
    static void RegisterFactory();
};

} // namespace DIVovoziDozo::Services::Auth
