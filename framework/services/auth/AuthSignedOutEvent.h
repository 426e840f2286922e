#pragma once

#include "framework/records/IEvent.h"
#include "framework/services/auth/AuthProvider.h"

namespace DIVovoziDozo::Services::Auth
{

// Published when a signed-in identity is cleared (never for a sign-out while signed out).
class AuthSignedOutEvent : public IEvent
{
  public:
    explicit AuthSignedOutEvent(AuthProvider provider) : _provider(provider) {}
    AuthProvider Provider() const { return _provider; }

  private:
    AuthProvider _provider;
};

} // namespace DIVovoziDozo::Services::Auth
