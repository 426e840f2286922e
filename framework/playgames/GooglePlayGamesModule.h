#pragma once

namespace DIVovoziDozo::Services::Auth
{

// Registers GooglePlayGamesAuth under module "DIVovoziDozo.Services.GooglePlayGames" (so the sign-in registrar can
// find it by name) and the start-up hook that hands the registrar its factory.
class GooglePlayGamesModule
{
  public:
    static constexpr const char* ModuleName = "DIVovoziDozo.Services.GooglePlayGames";

    // Idempotent; an app that links this module calls it once before the first scene.
    static void RegisterTypes();
};

} // namespace DIVovoziDozo::Services::Auth
