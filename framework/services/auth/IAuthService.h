#pragma once

#include "framework/core/IService.h"
#include "framework/services/auth/PlayerIdentity.h"
#include "platform/engine/CancellationToken.h"
#include "platform/engine/Task.h"

namespace DIVovoziDozo::Services::Auth
{

// The one sign-in service, registered in ServicesLocator under this interface.
class IAuthService : public IService
{
  public:
    // The signed-in player, or null.
    virtual PlayerIdentityPtr Current() const = 0;
    // Whether the service can sign in on this device (asking may start the platform's own set-up).
    virtual bool IsAvailable() = 0;
    virtual Engine::World::Task<PlayerIdentityPtr> SignInAsync(Engine::World::CancellationToken token) = 0;
    virtual Engine::World::Task<> SignOutAsync(Engine::World::CancellationToken token) = 0;
};

} // namespace DIVovoziDozo::Services::Auth
