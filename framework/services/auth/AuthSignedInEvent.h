#pragma once

#include "framework/records/IEvent.h"
#include "framework/services/auth/PlayerIdentity.h"

#include <utility>

namespace DIVovoziDozo::Services::Auth
{

// Published after every successful sign-in, also when the player was already signed in.
class AuthSignedInEvent : public IEvent
{
  public:
    AuthSignedInEvent(AuthProvider provider, PlayerIdentityPtr identity)
        : _provider(provider), _identity(std::move(identity))
    {
    }
    AuthProvider Provider() const { return _provider; }
    const PlayerIdentityPtr& Identity() const { return _identity; }

  private:
    AuthProvider _provider;
    PlayerIdentityPtr _identity;
};

} // namespace DIVovoziDozo::Services::Auth
