// The sample driver's sign-in status, login and sign-out buttons, and the cloud sync of its coin record.
#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/sample/CoreSandboxDriver.h"
#include "framework/sample/SandboxLocalization.h"
#include "framework/services/auth/AuthPlatformSettings.h"
#include "framework/services/auth/AuthProvider.h"
#include "framework/services/auth/AuthServiceRegistrar.h"
#include "framework/services/auth/AuthSignedInEvent.h"
#include "framework/services/auth/AuthSignedOutEvent.h"
#include "framework/services/auth/GuestAuthService.h"
#include "framework/services/auth/IAuthService.h"
#include "framework/services/auth/PlayerIdentity.h"
#include "framework/services/save/ICloudSaveProvider.h"
#include "framework/services/save/ISaveService.h"
#include "framework/services/save/SaveService.h"
#include "platform/cloud/Auth.h"
#include "platform/cloud/Cloud.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TextLabel.h"

#include <exception>

namespace DIVovoziDozo::Samples
{

using Engine::World::Ref;
using Engine::World::Task;
using Services::Auth::AuthProvider;
using Services::Auth::IAuthService;
using Services::Auth::PlayerIdentity;
using Services::Auth::PlayerIdentityPtr;

namespace
{

// Guest has no case of its own: it falls into the default branch, as does a provider value added
// later, which then reads as a guest until it gets a case here.
std::string ProviderLabel(AuthProvider provider)
{
    switch (provider)
    {
    case AuthProvider::GameCenter:
        return SandboxLocalization::Get("auth_provider_game_center");
    case AuthProvider::GooglePlayGames:
        return SandboxLocalization::Get("auth_provider_google_play");
    default:
        return SandboxLocalization::Get("auth_provider_guest");
    }
}

bool IsFrameworkGuest(const IAuthService* service)
{
    // The typeid comparison matches the exact dynamic type, so a class derived from
    // GuestAuthService does not count. The null test comes first because typeid on a dereferenced
    // null pointer throws.
    return service != nullptr && typeid(*service) == typeid(Services::Auth::GuestAuthService);
}

// The first active label on the button or its children.
Engine::UI::TextLabel* ButtonLabel(Engine::UI::Button* button)
{
    return button != nullptr ? button->Object().GetInChildren<Engine::UI::TextLabel>() : nullptr;
}

// Turns a captured exception into log text by rethrowing it, since an exception_ptr cannot be
// inspected directly. The pointer must not be null; the callers here test it before calling.
std::string Describe(const std::exception_ptr& error)
{
    try
    {
        std::rethrow_exception(error);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    catch (...)
    {
        return "unknown error";
    }
}

// Tells a cancelled operation from a real failure by rethrowing and matching on the type. The same
// precondition as for Describe holds: the pointer must not be null.
bool IsCancellation(const std::exception_ptr& error)
{
    try
    {
        std::rethrow_exception(error);
    }
    catch (const Engine::Core::OperationCanceledError&)
    {
        return true;
    }
    catch (...)
    {
        return false;
    }
}

} // namespace

void CoreSandboxDriver::EnsureAuthService()
{
    // The platform settings stay null both when the driver has no settings and when the settings
    // object is of another type. The registrar is called in either case, with null as its
    // argument.
    const auto* platform =
        _settings ? dynamic_cast<const Services::Auth::AuthPlatformSettings*>(_settings->AuthPlatformSettings())
                  : nullptr;
    Services::Auth::AuthServiceRegistrar::EnsureRegistered(platform);
}

// Caches the registered service in _authService, which the login, sign-out and label code reads. A
// service registered later is not seen by them until this runs again.
void CoreSandboxDriver::LookUpAuthService()
{
    _authService = ServicesLocator::Get<IAuthService>();
}

// Pushes the signed-in subscription first and the signed-out one second. UnsubscribeAuthEvents
// relies on that order and on the pair being at the front of _busSubscriptions, so this has to run
// before anything else is added to the list. Both handlers capture this, so they must be removed
// before the driver goes away.
void CoreSandboxDriver::SubscribeAuthEvents()
{
    _busSubscriptions.push_back(EventBus::Subscribe<Services::Auth::AuthSignedInEvent>(
        [this](const Services::Auth::AuthSignedInEvent& e) { OnSignedIn(e); }));
    _busSubscriptions.push_back(EventBus::Subscribe<Services::Auth::AuthSignedOutEvent>(
        [this](const Services::Auth::AuthSignedOutEvent& e) { OnSignedOut(e); }));
}

void CoreSandboxDriver::UnsubscribeAuthEvents()
{
    // With fewer than two entries the auth pair was not added, or has been removed already, so a
    // repeated call does nothing.
    if (_busSubscriptions.size() < 2)
        return;
    EventBus::Unsubscribe<Services::Auth::AuthSignedInEvent>(_busSubscriptions[0]);
    EventBus::Unsubscribe<Services::Auth::AuthSignedOutEvent>(_busSubscriptions[1]);
    // Takes out just the auth pair; entries that follow it move to the front. With five entries,
    // the former third becomes index 0 and three remain.
    _busSubscriptions.erase(_busSubscriptions.begin(), _busSubscriptions.begin() + 2);
}

// Adds the click listeners and stores for each bound button a closure that undoes the binding. The
// closure holds its own reference and token, so it still reaches the right button after the
// driver's field has been reassigned or set to null, and it leaves listeners added by others in
// place.
void CoreSandboxDriver::BindAuthButtons()
{
    if (GuestLoginButton)
    {
        Engine::Core::Subscription token =
            GuestLoginButton->OnClick().AddListener([this] { OnLoginClickedAsync().ForgetLogged(); });
        Ref<Engine::UI::Button> button = GuestLoginButton;
        _unbinders.push_back(
            [button, token]
            {
                // The button may have been destroyed since it was bound.
                if (button)
                    button->OnClick().RemoveListener(token);
            });
    }
    if (SignOutButton)
    {
        Engine::Core::Subscription token =
            SignOutButton->OnClick().AddListener([this] { OnSignOutClickedAsync().ForgetLogged(); });
        Ref<Engine::UI::Button> button = SignOutButton;
        _unbinders.push_back(
            [button, token]
            {
                if (button)
                    button->OnClick().RemoveListener(token);
            });
    }
}

// Picks the provider text from the best source at hand: the current identity, then the service's
// type name, then guest. The type name matters before sign-in, when there is no identity yet but
// the login button should already name its provider. A type name containing "gamecenter" in any
// letter case, for example, gives the Game Center text.
std::string CoreSandboxDriver::ServiceProviderLabel() const
{
    if (_authService)
    {
        if (PlayerIdentityPtr identity = _authService->Current())
            return ProviderLabel(identity->Provider());
        const std::string typeName = Engine::Core::TypeRegistry::TypeNameOf(*_authService);
        using Engine::Core::StringComparison;
        if (Engine::Core::Strings::Contains(typeName, "GooglePlayGames", StringComparison::OrdinalIgnoreCase))
            return ProviderLabel(AuthProvider::GooglePlayGames);
        if (Engine::Core::Strings::Contains(typeName, "GameCenter", StringComparison::OrdinalIgnoreCase))
            return ProviderLabel(AuthProvider::GameCenter);
    }
    return ProviderLabel(AuthProvider::Guest);
}

// Answers true unless a non-guest identity is present, so a platform service nobody has signed in
// to also counts as guest. RefreshAuthButtons hides the sign-out button on that basis.
bool CoreSandboxDriver::IsGuestService() const
{
    if (!_authService || IsFrameworkGuest(_authService.get()))
        return true;
    PlayerIdentityPtr identity = _authService->Current();
    if (!identity)
        return true;
    return identity->Provider() == AuthProvider::Guest;
}

void CoreSandboxDriver::RefreshAuthStatus()
{
    RefreshAuthStatus(nullptr);
}

// Updates the stored display name, the status label and the buttons from one identity. A null
// argument means "use what the registered service reports", which is how the sign-out paths and
// the overload without arguments call it.
void CoreSandboxDriver::RefreshAuthStatus(std::shared_ptr<const PlayerIdentity> identity)
{
    if (!identity)
    {
        // Asks the locator instead of using _authService, so this works before LookUpAuthService
        // has run. TryGet lets a missing registration pass as "no identity".
        std::shared_ptr<IAuthService> registered;
        if (ServicesLocator::TryGet(registered) && registered)
            identity = registered->Current();
    }
    std::string provider;
    if (identity)
    {
        provider = ProviderLabel(identity->Provider());
        // An authenticated player with an empty name gets the "profile_fallback_player" text; one
        // who is not authenticated gets "profile_default_name", the same as with no identity.
        if (identity->IsAuthenticated())
            _displayName = identity->DisplayName().empty() ? SandboxLocalization::Get("profile_fallback_player")
                                                           : identity->DisplayName();
        else
            _displayName = SandboxLocalization::Get("profile_default_name");
    }
    else
    {
        provider = ServiceProviderLabel();
        _displayName = SandboxLocalization::Get("profile_default_name");
    }
    // The display name is stored above this check, so it stays current while no screen has lent
    // the driver a status label.
    if (!AuthStatusText)
        return;
    if (!identity || !identity->IsAuthenticated())
        SetLocalizedLabel(AuthStatusText.Get(), _authStatusLocalized, "hud_auth_status_signed_out", {provider});
    else
        SetLocalizedLabel(AuthStatusText.Get(), _authStatusLocalized, "hud_auth_status_signed_in",
                          {provider, identity->DisplayName(), identity->UserId()});
    RefreshAuthButtons();
}

void CoreSandboxDriver::RefreshAuthButtons()
{
    SetLocalizedLabel(ButtonLabel(GuestLoginButton.Get()), _loginButtonLocalized, "hud_login_with_provider",
                      {ServiceProviderLabel()});
    if (!SignOutButton)
        return;
    // The sign-out button is hidden for guests, and a hidden button is also made non-interactable.
    const bool shown = !IsGuestService();
    SignOutButton->Object().SetActive(shown);
    SignOutButton->SetInteractable(shown && _authService && _authService->Current() != nullptr);
    SetLocalizedLabel(ButtonLabel(SignOutButton.Get()), _signOutButtonLocalized, "hud_sign_out");
}

// Runs the sign-in for a click on the login button. The coroutine keeps its own references to the
// driver, the button and the service, because the HUD can be hidden during the await, which sets
// GuestLoginButton to null, and the driver itself may be destroyed.
Task<> CoreSandboxDriver::OnLoginClickedAsync()
{
    Ref<CoreSandboxDriver> self(this);
    Ref<Engine::UI::Button> button = GuestLoginButton;
    // Disabled until the attempt ends, so a second click cannot start a parallel sign-in.
    if (button)
        button->SetInteractable(false);
    std::shared_ptr<IAuthService> service = _authService;
    // The framework's guest service is accepted even when it reports itself as unavailable; other
    // services must be available.
    if (service && (service->IsAvailable() || IsFrameworkGuest(service.get())))
    {
        std::exception_ptr failure;
        PlayerIdentityPtr identity;
        try
        {
            identity = co_await service->SignInAsync({});
        }
        catch (...)
        {
            // The exception is kept and handled after the try block, so failure, cancellation and
            // success are told apart in one place.
            failure = std::current_exception();
        }
        // A cancelled sign-in is neither logged nor shown: the status stays as it was.
        if (failure && !IsCancellation(failure))
            Engine::Core::Log::Error("[DIVovoziDozo] Auth login failed: " + Describe(failure));
        else if (!failure && self)
            RefreshAuthStatus(identity);
    }
    if (button)
        button->SetInteractable(true);
}

// The sign-out counterpart of OnLoginClickedAsync, with the same local references held across the
// await. Here a cancellation is logged like other exceptions.
Task<> CoreSandboxDriver::OnSignOutClickedAsync()
{
    Ref<CoreSandboxDriver> self(this);
    Ref<Engine::UI::Button> button = SignOutButton;
    if (button)
        button->SetInteractable(false);
    if (std::shared_ptr<IAuthService> service = _authService)
    {
        std::exception_ptr failure;
        try
        {
            co_await service->SignOutAsync({});
        }
        catch (...)
        {
            failure = std::current_exception();
        }
        if (failure)
            Engine::Core::Log::Error("[DIVovoziDozo] Auth sign-out failed: " + Describe(failure));
        else if (self)
            RefreshAuthStatus(nullptr);
    }
    if (button)
        button->SetInteractable(true);
}

void CoreSandboxDriver::OnSignedIn(const Services::Auth::AuthSignedInEvent& e)
{
    RefreshAuthStatus(e.Identity());
    // Guest sign-ins do not start a cloud sync. The status is refreshed first, so the label does
    // not wait for the network work.
    if (_cloudSyncEnabled && _cloudSettings && e.Provider() != AuthProvider::Guest)
        PostSignInAsync().Forget();
}

void CoreSandboxDriver::OnSignedOut(const Services::Auth::AuthSignedOutEvent&)
{
    RefreshAuthStatus(nullptr);
}

// Pushes the local save and then loads the coins, in that order, so the load comes after the push
// attempt. The driver may be destroyed during the first await, so self is checked before its
// members are touched again.
Task<> CoreSandboxDriver::PostSignInAsync()
{
    if (!_cloudSyncEnabled || !_cloudSettings || !_saveService)
        co_return;
    Ref<CoreSandboxDriver> self(this);
    co_await TryEnableCloudSyncAsync(true);
    if (!self)
        co_return;
    co_await LoadCoinsAsync();
}

// Initializes the cloud services if needed, then signs in anonymously if the settings require
// authentication. Neither failure is thrown to the caller: both are logged, and
// TryEnableCloudSyncAsync tests the sign-in state again for itself.
Task<> CoreSandboxDriver::StartCloudServicesAsync()
{
    if (!_cloudSettings)
        co_return;
    if (Engine::Cloud::Cloud::State() != Engine::Cloud::CloudState::Initialized)
    {
        _cloudConfig = _cloudSettings->ResolveCurrentPlatform();
        std::exception_ptr failure;
        // A named record: a default-argument temporary does not survive the suspension with this compiler.
        const Engine::Cloud::InitializationOptions options;
        try
        {
            co_await Engine::Cloud::Cloud::InitializeAsync(options);
        }
        catch (...)
        {
            failure = std::current_exception();
        }
        if (failure)
            Engine::Core::Log::Error("[DIVovoziDozo] Vantor Services initialization failed: " + Describe(failure));
    }
    if (_cloudSettings->RequireAuthentication() && !Engine::Cloud::Auth::IsSignedIn())
    {
        std::exception_ptr failure;
        try
        {
            co_await Engine::Cloud::Auth::SignInAnonymouslyAsync();
        }
        catch (...)
        {
            failure = std::current_exception();
        }
        if (failure)
            Engine::Core::Log::Warning("[DIVovoziDozo] Anonymous Vantor Services sign-in failed: " + Describe(failure));
    }
}

// Connects the save service to the cloud once and then pushes the local save if asked to. It
// returns without effect while a precondition is missing, so it can be called again later.
Task<> CoreSandboxDriver::TryEnableCloudSyncAsync(bool pushLocal)
{
    if (!_cloudSyncEnabled || !_cloudSettings || !_saveService)
        co_return;
    // StartCloudServicesAsync resolves the configuration only when it has to initialize the
    // services; if they were already running, it is resolved here.
    if (!_cloudConfig)
        _cloudConfig = _cloudSettings->ResolveCurrentPlatform();
    if (!_cloudConfig)
        co_return;
    if (_cloudSettings->RequireAuthentication() && !Engine::Cloud::Auth::IsSignedIn())
        co_return;
    if (!_cloudProvider)
    {
        // EnableCloudSync is called on the concrete SaveService, hence the cast; another
        // ISaveService implementation ends the attempt with a warning.
        auto* frameworkService = dynamic_cast<Services::Save::SaveService*>(_saveService.get());
        if (frameworkService == nullptr)
        {
            Engine::Core::Log::Warning("[DIVovoziDozo] Cloud sync unavailable: SaveService implementation mismatch.");
            co_return;
        }
        // Stored in the driver so that later calls skip this block and do not connect a second
        // provider. If creation yields null, the next call tries again.
        _cloudProvider = CreateCloudSaveProvider();
        if (_cloudProvider)
            frameworkService->EnableCloudSync(_cloudProvider);
    }
    // PostSignInAsync passes true and so pushes whatever the configuration says. With false, both
    // autoPushOnSignIn and a cached blob are needed.
    if (pushLocal || (_cloudConfig->autoPushOnSignIn && _cachedBlob))
    {
        // A local copy keeps the save service alive until the push has finished, even if the
        // driver is gone by then.
        std::shared_ptr<Services::Save::ISaveService> service = _saveService;
        std::exception_ptr failure;
        try
        {
            co_await service->PushLocalToCloudAsync(SaveKey);
        }
        catch (...)
        {
            failure = std::current_exception();
        }
        if (failure)
            Engine::Core::Log::Warning("[DIVovoziDozo] Failed to push local save to cloud: " + Describe(failure));
    }
}

} // namespace DIVovoziDozo::Samples
