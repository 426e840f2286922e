#pragma once

#include "framework/services/auth/IAuthService.h"

#include <mutex>

namespace DIVovoziDozo::Services::Auth
{

// The device-local guest account: one id per installation, kept in the preferences, always available.
class GuestAuthService : public IAuthService
{
  public:
    static constexpr const char* GuestIdKey = "divovozidozo_guest_id";

    PlayerIdentityPtr Current() const override;
    bool IsAvailable() override { return true; }
    // Every successful call publishes AuthSignedInEvent, also when the guest was signed in already.
    Engine::World::Task<PlayerIdentityPtr> SignInAsync(Engine::World::CancellationToken token) override;
    // Publishes AuthSignedOutEvent only when a guest was signed in; the stored id stays.
    Engine::World::Task<> SignOutAsync(Engine::World::CancellationToken token) override;

  private:
    PlayerIdentityPtr LoadGuestIdentity();

    mutable std::mutex _lock;
    PlayerIdentityPtr _current;
};

} // namespace DIVovoziDozo::Services::Auth
