/*
 * Signs a guest in under an id kept in the preferences, creating and saving that id when none is
 * stored. The identity is cached in memory under a mutex, and sign-in and sign-out announce
 * themselves on the event bus. Signing out drops only the cached identity, so the next sign-in
 * reads the same id again.
 */
#include "framework/services/auth/GuestAuthService.h"

#include "framework/core/EventBus.h"
#include "framework/services/auth/AuthSignedInEvent.h"
#include "framework/services/auth/AuthSignedOutEvent.h"
#include "framework/services/auth/AuthTrace.h"
#include "platform/core/Guid.h"
#include "platform/prefs/Preferences.h"

namespace DIVovoziDozo::Services::Auth
{

using Engine::Prefs::Preferences;
using Engine::World::Task;

PlayerIdentityPtr GuestAuthService::Current() const
{
    std::lock_guard lock(_lock);
    return _current;
}

PlayerIdentityPtr GuestAuthService::LoadGuestIdentity()
{
    // Current takes and releases the lock itself. The mutex is not recursive, so this call must
    // stay outside the locked section below.
    if (PlayerIdentityPtr current = Current())
        return current;
    std::string id = Preferences::GetString(GuestIdKey, "");
    if (id.empty())
    {
        id = Engine::Core::Guid::New().ToString("N");
        Preferences::SetString(GuestIdKey, id);
        Preferences::Save();
    }
    // The display name uses the first eight characters of the id: 3f2a91c07be4 gives
    // Guest-3f2a91c0.
    auto identity = std::make_shared<const PlayerIdentity>(id, "Guest-" + id.substr(0, 8), std::string(),
                                                           AuthProvider::Guest, true);
    std::lock_guard lock(_lock);
    // A sign-in that raced this one keeps the identity it stored first.
    if (!_current)
        _current = std::move(identity);
    return _current;
}

Task<PlayerIdentityPtr> GuestAuthService::SignInAsync(Engine::World::CancellationToken token)
{
    // Cancellation is honoured only here, before an id is created or an event published.
    if (token.IsCancellationRequested())
        return Task<PlayerIdentityPtr>::FromCanceled();
    PlayerIdentityPtr identity = LoadGuestIdentity();
    AuthTrace::Log("Guest sign-in completed: " + identity->UserId());
    EventBus::Publish(AuthSignedInEvent(AuthProvider::Guest, identity));
    return Task<PlayerIdentityPtr>::FromResult(identity);
}

Task<> GuestAuthService::SignOutAsync(Engine::World::CancellationToken token)
{
    if (token.IsCancellationRequested())
        return Task<>::FromCanceled();
    PlayerIdentityPtr previous;
    {
        // The identity is taken out under the lock, so of two concurrent sign-outs only one
        // publishes. Publishing waits until the lock is released, because a handler run by Publish
        // may call Current.
        std::lock_guard lock(_lock);
        previous = std::move(_current);
        _current = nullptr;
    }
    if (previous)
    {
        EventBus::Publish(AuthSignedOutEvent(AuthProvider::Guest));
        AuthTrace::Log("Guest sign-out requested.");
    }
    return Task<>::CompletedTask();
}

} // namespace DIVovoziDozo::Services::Auth
