#pragma once

#include "framework/services/auth/AuthProvider.h"
#include "framework/services/auth/ExternalAuthToken.h"
#include "platform/engine/CancellationToken.h"
#include "platform/engine/Task.h"

namespace DIVovoziDozo::Services::Auth
{

// A sign-in service that also hands out a platform token for the cloud account. Callers find it by asking whether
// the registered IAuthService is one of these.
class IExternalAuthTokenProvider
{
  public:
    virtual ~IExternalAuthTokenProvider() = default;
    virtual AuthProvider Provider() const = 0;
    virtual Engine::World::Task<ExternalAuthToken>
    GetExternalAuthTokenAsync(Engine::World::CancellationToken token) = 0;
};

} // namespace DIVovoziDozo::Services::Auth
