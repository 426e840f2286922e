#include "game/boot/SceneBootController.h"

#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/sceneflow/SceneFlowBootstrap.h"
#include "framework/services/auth/AuthProvider.h"
#include "framework/services/auth/GuestAuthService.h"
#include "framework/services/auth/IAuthService.h"
#include "framework/services/auth/IExternalAuthTokenProvider.h"
#include "framework/services/auth/PlayerIdentity.h"
#include "framework/services/save/ISaveService.h"
#include "framework/services/save/SaveService.h"
#include "game/boot/NimboBootstrap.h"
#include "game/levels/GameplayModeProvider.h"
#include "game/shared/BootTraceDiagnostics.h"
#include "platform/app/App.h"
#include "platform/cloud/Auth.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Find.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Wait.h"
#include "platform/ui/RichTextLabel.h"

#include <exception>

namespace QLX::Playground
{

using DIVovoziDozo::ServicesLocator;
using DIVovoziDozo::Services::Auth::GuestAuthService;
using DIVovoziDozo::Services::Auth::IAuthService;
using DIVovoziDozo::Services::Auth::IExternalAuthTokenProvider;
using Engine::Core::Format;
using Engine::Core::Log;
using Engine::World::Routine;
using Runtime::BootTraceDiagnostics;

namespace
{

constexpr const char* kDbg = "[SceneBootControllerDBG]";

std::shared_ptr<IAuthService> RegisteredAuth()
{
    std::shared_ptr<IAuthService> auth;
    ServicesLocator::TryGet(auth);
    return auth;
}

std::string TypeNameOf(const IAuthService& service)
{
    return Engine::Core::TypeRegistry::TypeNameOf(service);
}

bool IsGuest(const std::shared_ptr<IAuthService>& service)
{
    return dynamic_cast<GuestAuthService*>(service.get()) != nullptr;
}

bool IsAuthenticated(const std::shared_ptr<IAuthService>& service)
{
    if (!service)
        return false;
    const auto identity = service->Current();
    return identity != nullptr && identity->IsAuthenticated();
}

// The message of the innermost error behind a faulted task; empty for none.
template <class T> std::string FailureOf(const Engine::World::Task<T>& task)
{
    const auto error = task.Exception();
    if (!error)
        return {};
    return error->BaseError().Message();
}

std::string OrUnknown(const std::string& message)
{
    return message.empty() ? "unknown" : message;
}

std::string ActiveSceneName()
{
    return Engine::World::Scenes::Active().Name();
}

} // namespace

SceneBootController::SceneBootController() = default;
SceneBootController::~SceneBootController() = default;

const Engine::Core::FieldList& SceneBootController::Fields()
{
    using C = SceneBootController;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<C>()
                                                    .Add("nextState", &C::nextState)
                                                    .Add("loadProgressAfterLogin", &C::loadProgressAfterLogin)
                                                    .Add("defaultSlotName", &C::defaultSlotName)
                                                    .Add("forceGuestOnLoginFailure", &C::forceGuestOnLoginFailure);
    return list;
}

void SceneBootController::Trace(const std::string& step, const std::string& details) const
{
    BootTraceDiagnostics::Mark(TraceSource, step, details, this);
}

void SceneBootController::TraceWarn(const std::string& step, const std::string& details) const
{
    BootTraceDiagnostics::Warn(TraceSource, step, details, this);
}

void SceneBootController::OnCreate()
{
    BootTraceDiagnostics::EnsureSession(TraceSource);
    _bootTraceId = BootTraceDiagnostics::TraceId();
    Trace("AWAKE", "scene=" + ActiveSceneName());
    DisableCloudSyncUntilExternalLogin();
}

void SceneBootController::OnStart()
{
    if (_bootStarted)
        return;
    _bootStarted = true;
    StartRoutine(BootRoutine());
}

void SceneBootController::DisableCloudSyncUntilExternalLogin()
{
    std::shared_ptr<DIVovoziDozo::Services::Save::ISaveService> save;
    if (!ServicesLocator::TryGet(save))
        return;
    auto* service = dynamic_cast<DIVovoziDozo::Services::Save::SaveService*>(save.get());
    if (service == nullptr)
        return;
    service->DisableCloudSync();
    Trace("CLOUD_SYNC_DISABLED_UNTIL_EXTERNAL_LOGIN", "SaveService cloud sync disabled until external login.");
}

void SceneBootController::SetStatusLabel(const std::string& message)
{
    Engine::UI::RichTextLabel* label = statusLabel.Get();
    if (label == nullptr)
        return;
    try
    {
        label->SetText(message);
    }
    catch (const std::exception& e)
    {
        Log::Warning(std::string("[BOOT_LETTRA] Status label update skipped: ") + e.what(), this);
        TraceWarn("LETTRA_STATUS_UPDATE_SKIPPED", e.what());
    }
}

std::string SceneBootController::BuildNimboAuthSnapshot()
{
    try
    {
        const std::string playerId = Engine::Cloud::Auth::PlayerId();
        return Format("nimboSignedIn={0} nimboPlayerId={1}", Engine::Cloud::Auth::IsSignedIn(),
                      Engine::Core::Strings::IsNullOrWhiteSpace(playerId) ? std::string("<empty>") : playerId);
    }
    catch (const std::exception& e)
    {
        return "nimboStateUnavailable=" + Engine::Core::TypeRegistry::TypeNameOf(e) + ":" + e.what();
    }
}

std::string SceneBootController::BuildAuthStateSnapshot() const
{
    std::string servicePart;
    if (const auto auth = RegisteredAuth())
    {
        const auto identity = auth->Current();
        servicePart =
            Format("coreAuthService={0} available={1} ", TypeNameOf(*auth), auth->IsAvailable()) +
            Format("identityAuth={0} identityProvider={1}", identity != nullptr && identity->IsAuthenticated(),
                   identity != nullptr ? DIVovoziDozo::Services::Auth::AuthProviderName(identity->Provider())
                                       : std::string("<none>"));
    }
    else
    {
        servicePart = "coreAuthService=<missing>";
    }
    return Format("{0} coreSignedIn={1} externalLinked={2} {3}", servicePart, _coreAuthSignedIn, _externalNimboLinked,
                  BuildNimboAuthSnapshot());
}

void SceneBootController::LogAuthFlowInfo(const std::string& step, const std::string& message)
{
    Log::Info("[AUTH_FLOW]#" + _bootTraceId + " " + step + " | " + message + " | " + BuildAuthStateSnapshot(), this);
    Trace(step, message + " | " + BuildAuthStateSnapshot());
}

void SceneBootController::LogAuthFlowWarn(const std::string& step, const std::string& message)
{
    Log::Warning("[AUTH_FLOW]#" + _bootTraceId + " " + step + " | " + message + " | " + BuildAuthStateSnapshot(), this);
    TraceWarn(step, message + " | " + BuildAuthStateSnapshot());
}

Routine SceneBootController::BootRoutine()
{
    BootTraceDiagnostics::EnsureSession(TraceSource);
    _bootTraceId = BootTraceDiagnostics::TraceId();
    const std::string platform = Engine::App::App::PlatformName();
    Trace("START_ENTER",
          Format("platform={0} nextState={1} loadProgressAfterLogin={2} forceGuestOnLoginFailure={3}", platform,
                 DIVovoziDozo::SceneFlow::AppStateName(nextState), loadProgressAfterLogin, forceGuestOnLoginFailure));

    LogAuthFlowInfo("BOOT_START", Format("scene={0} platform={1} fallbackGuestOnFail={2}", ActiveSceneName(), platform,
                                         forceGuestOnLoginFailure));

    SetStatusLabel("Connessione / Login...");
    Trace("BOOT_WAIT_FRAME_BEGIN", "Waiting one frame for service initialization.");
    co_await Engine::World::Wait::NextFrame();
    Trace("BOOT_WAIT_FRAME_END", "Initial frame completed.");

    Runtime::GameplayModeProvider::SetMode(Runtime::GameplayMode::Runtime);

    LogAuthFlowInfo("NIMBO_INIT", "Starting Nimbo initialization.");
    co_await InitializeNimboRoutine();

    if (Engine::App::App::Platform() == Engine::App::AppPlatform::Android)
    {
        LogAuthFlowInfo("NIMBO_SESSION_RESTORE", "Restoring Nimbo session silently.");
        co_await SignInAnonymouslyRoutine();
    }
    else
    {
        LogAuthFlowInfo("CORE_AUTH", "Starting core auth sign-in.");
        co_await SignInRoutine();
        LogAuthFlowInfo("NIMBO_EXTERNAL_AUTH", "Starting external Nimbo sign-in.");
        co_await SignInWithExternalNimboRoutine();
    }

    RequestNextState();

    if (statusLabel.Get() != nullptr)
        SetStatusLabel("Caricamento...");
    LogAuthFlowInfo("BOOT_END", Format("nextState={0} loadProgressAfterLogin={1}",
                                       DIVovoziDozo::SceneFlow::AppStateName(nextState), loadProgressAfterLogin));
    Trace("START_EXIT", "nextState=" + DIVovoziDozo::SceneFlow::AppStateName(nextState));
    _bootFinished = true;
}

void SceneBootController::RequestNextState()
{
    if (sceneFlowBootstrap.Get() == nullptr)
    {
        Log::Warning(std::string(kDbg) +
                         " Failed to find SceneFlowBootstrap in the scene. Did you run PlaygroundBootstrap?",
                     this);
        TraceWarn("SCENE_FLOW_BOOTSTRAP_MISSING", "SceneFlowBootstrap reference missing before transition request.");
        return;
    }
    const std::string active = ActiveSceneName();
    if (Engine::Core::Strings::Equals(active, "Main", Engine::Core::StringComparison::OrdinalIgnoreCase) &&
        (nextState == AppState::MainMenu || nextState == AppState::Home))
        return;
    Trace("SCENE_TRANSITION_REQUEST",
          Format("activeScene={0} targetState={1}", active, DIVovoziDozo::SceneFlow::AppStateName(nextState)));
    DIVovoziDozo::EventBus::Publish(DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent(nextState));
}

Routine SceneBootController::InitializeNimboRoutine()
{
    _nimbo = Engine::World::FindFirst<NimboBootstrap>(Engine::World::Inactive::Include);
    NimboBootstrap* nimbo = _nimbo.Get();
    if (nimbo == nullptr)
    {
        LogAuthFlowWarn("NIMBO_INIT_SKIPPED", "NimboBootstrap not found in scene.");
        co_return;
    }
    const Engine::World::Task<> init = nimbo->InitializeIfNeededAsync(false);
    co_await init;
    if (init.IsFaulted())
    {
        const std::string message = FailureOf(init);
        Log::Warning(std::string(kDbg) + " Nimbo init failed: " + message, this);
        LogAuthFlowWarn("NIMBO_INIT_FAILED", OrUnknown(message));
    }
    else
    {
        LogAuthFlowInfo("NIMBO_INIT_DONE", "Nimbo initialization completed.");
    }
}

Routine SceneBootController::SignInAnonymouslyRoutine()
{
    LogAuthFlowInfo("NIMBO_ANON_BEGIN", "Starting anonymous Nimbo sign-in.");
    SetStatusLabel("Login guest...");
    if (NimboBootstrap* nimbo = _nimbo.Get())
    {
        const Engine::World::Task<> init = nimbo->InitializeIfNeededAsync(false);
        co_await init;
        if (init.IsFaulted())
        {
            const std::string message = FailureOf(init);
            Log::Warning(std::string(kDbg) + " Nimbo init failed before guest sign-in: " + message, this);
            LogAuthFlowWarn("NIMBO_ANON_INIT_FAILED", OrUnknown(message));
        }
    }
    if (Engine::Cloud::Auth::IsSignedIn())
    {
        LogAuthFlowInfo("NIMBO_ANON_ALREADY_SIGNED", "playerId=" + Engine::Cloud::Auth::PlayerId());
        SetStatusLabel("Login guest completato");
        co_return;
    }
    Engine::World::Task<> signIn;
    try
    {
        signIn = Engine::Cloud::Auth::SignInAnonymouslyAsync();
    }
    catch (const std::exception& e)
    {
        Log::Warning(std::string(kDbg) + " Guest sign-in failed: " + e.what(), this);
        LogAuthFlowWarn("NIMBO_ANON_FAILED", OrUnknown(e.what()));
        co_return;
    }
    co_await signIn;
    if (signIn.IsFaulted())
    {
        const std::string message = FailureOf(signIn);
        Log::Warning(std::string(kDbg) + " Guest sign-in failed: " + message, this);
        LogAuthFlowWarn("NIMBO_ANON_FAILED", OrUnknown(message));
    }
    else if (signIn.IsCanceled())
    {
        Log::Warning(std::string(kDbg) + " Guest sign-in cancelled.", this);
        LogAuthFlowWarn("NIMBO_ANON_CANCELLED", "Task cancelled.");
    }
    else
    {
        SetStatusLabel("Login guest completato");
        LogAuthFlowInfo("NIMBO_ANON_DONE", "playerId=" + Engine::Cloud::Auth::PlayerId());
    }
}

Routine SceneBootController::SignInRoutine()
{
    _coreAuthSignedIn = false;
    LogAuthFlowInfo("CORE_AUTH_BEGIN", "Resolving core auth service.");
    const auto auth = RegisteredAuth();
    if (!auth)
    {
        Log::Warning(std::string(kDbg) + " AuthService not available.", this);
        LogAuthFlowWarn("CORE_AUTH_NO_SERVICE", "AuthService not available.");
        co_return;
    }
    const std::string type = TypeNameOf(*auth);
    const bool available = auth->IsAvailable();
    Log::Info(Format("{0} AuthService resolved type={1} available={2}", kDbg, type, available), this);
    LogAuthFlowInfo("CORE_AUTH_SERVICE", Format("type={0} available={1}", type, available));
    if (!available && !IsGuest(auth))
    {
        Log::Warning(std::string(kDbg) + " AuthService not available and not Guest; skipping sign-in.", this);
        LogAuthFlowWarn("CORE_AUTH_SKIPPED", "service=" + type + " available=false");
        co_return;
    }
    Engine::World::Task<DIVovoziDozo::Services::Auth::PlayerIdentityPtr> signIn;
    std::string thrown;
    try
    {
        signIn = auth->SignInAsync(Engine::World::CancellationToken::None());
    }
    catch (const std::exception& e)
    {
        thrown = OrUnknown(e.what());
    }
    if (signIn.IsValid())
        co_await signIn;
    if (!thrown.empty() || signIn.IsFaulted())
    {
        const std::string message = thrown.empty() ? OrUnknown(FailureOf(signIn)) : thrown;
        Log::Warning(std::string(kDbg) + " Auth SignIn failed (" + type + "): " + message, this);
        LogAuthFlowWarn("CORE_AUTH_FAILED", "service=" + type + " error=" + message);
        co_return;
    }
    if (signIn.IsCanceled())
    {
        Log::Warning(std::string(kDbg) + " Auth SignIn cancelled (" + type + ").", this);
        LogAuthFlowWarn("CORE_AUTH_CANCELLED", "service=" + type);
        co_return;
    }
    const auto identity = auth->Current();
    _coreAuthSignedIn = identity != nullptr && identity->IsAuthenticated();
    const std::string provider =
        identity != nullptr ? DIVovoziDozo::Services::Auth::AuthProviderName(identity->Provider()) : std::string();
    Log::Info(Format("{0} Auth SignIn completed authenticated={1} provider={2}", kDbg, _coreAuthSignedIn, provider),
              this);
    SetStatusLabel("Login completato");
    if (_coreAuthSignedIn)
    {
        Log::Info(Format("{0} Auth complete provider={1} user={2} name={3}", "[SAVEDATA]", provider, identity->UserId(),
                         identity->DisplayName()),
                  this);
        _pendingDisplayName = identity->DisplayName();
    }
    LogAuthFlowInfo("CORE_AUTH_DONE", Format("authenticated={0} provider={1} user={2}", _coreAuthSignedIn, provider,
                                             identity != nullptr ? identity->UserId() : std::string("<none>")));
}

Routine SceneBootController::SignInWithExternalNimboRoutine()
{
    _externalNimboLinked = false;
    LogAuthFlowInfo("NIMBO_EXTERNAL_BEGIN", "Preparing external Nimbo sign-in.");
    NimboBootstrap* nimbo = _nimbo.Get();
    if (nimbo == nullptr)
    {
        Log::Warning(std::string(kDbg) + " NimboBootstrap missing; skipping external Nimbo sign-in.", this);
        LogAuthFlowWarn("NIMBO_EXTERNAL_SKIPPED", "NimboBootstrap missing.");
        co_return;
    }
    const auto auth = RegisteredAuth();
    if (!auth)
    {
        Log::Warning(std::string(kDbg) + " AuthService not available; skipping external Nimbo sign-in.", this);
        LogAuthFlowWarn("NIMBO_EXTERNAL_SKIPPED", "AuthService missing.");
        co_return;
    }
    const std::string type = TypeNameOf(*auth);
    const bool available = auth->IsAvailable();
    Log::Info(Format("{0} External Nimbo sign-in check authService={1} available={2} signedIn={3}", kDbg, type,
                     available, _coreAuthSignedIn),
              this);
    if (!available && !IsGuest(auth))
    {
        Log::Warning(std::string(kDbg) + " AuthService not available; skipping external Nimbo sign-in.", this);
        LogAuthFlowWarn("NIMBO_EXTERNAL_SKIPPED", "service=" + type + " available=false");
        co_return;
    }
    if (IsGuest(auth))
    {
        Log::Warning(std::string(kDbg) + " AuthService is Guest; using guest fallback.", this);
        LogAuthFlowWarn("NIMBO_EXTERNAL_GUEST_SERVICE", "GuestAuthService already active.");
        co_await HandleExternalLoginFailure("GuestAuthService", "already-active");
        co_return;
    }
    auto tokenProvider = std::dynamic_pointer_cast<IExternalAuthTokenProvider>(auth);
    if (!tokenProvider)
    {
        Log::Warning(std::string(kDbg) + " AuthService does not provide external tokens; skipping external Nimbo "
                                         "sign-in.",
                     this);
        LogAuthFlowWarn("NIMBO_EXTERNAL_NO_TOKEN_PROVIDER", "service=" + type);
        co_return;
    }
    if (!_coreAuthSignedIn)
    {
        Log::Warning(std::string(kDbg) + " Core auth not completed; attempting external Nimbo sign-in anyway.", this);
        LogAuthFlowWarn("NIMBO_EXTERNAL_CORE_NOT_SIGNED", "Proceeding despite core auth not signed in.");
    }
    const std::string provider = DIVovoziDozo::Services::Auth::AuthProviderName(tokenProvider->Provider());
    LogAuthFlowInfo("NIMBO_EXTERNAL_REQUEST", "provider=" + provider);
    const Engine::World::Task<bool> signIn = nimbo->SignInWithExternalProviderAsync(tokenProvider, false);
    co_await signIn;
    if (signIn.IsFaulted())
    {
        const std::string message = OrUnknown(FailureOf(signIn));
        Log::Warning(std::string(kDbg) + " External Nimbo sign-in failed: " + message, this);
        LogAuthFlowWarn("NIMBO_EXTERNAL_FAILED", Format("provider={0} error={1}", provider, message));
        co_await HandleExternalLoginFailure(provider, message);
    }
    else if (signIn.IsCanceled())
    {
        Log::Warning(std::string(kDbg) + " External Nimbo sign-in cancelled.", this);
        LogAuthFlowWarn("NIMBO_EXTERNAL_CANCELLED", "provider=" + provider);
        co_await HandleExternalLoginFailure(provider, "cancelled");
    }
    else if (!signIn.Result())
    {
        Log::Warning(std::string(kDbg) + " External Nimbo sign-in returned false.", this);
        LogAuthFlowWarn("NIMBO_EXTERNAL_FALSE_RESULT", "provider=" + provider);
        co_await HandleExternalLoginFailure(provider, "result=false");
    }
    else
    {
        _externalNimboLinked = true;
        Log::Info(Format("{0} External Nimbo linked={1}", "[SAVEDATA]", true), this);
        LogAuthFlowInfo("NIMBO_EXTERNAL_DONE", Format("provider={0} linked={1}", provider, true));
    }
}

Routine SceneBootController::HandleExternalLoginFailure(std::string provider, std::string error)
{
    LogAuthFlowWarn("GUEST_FALLBACK_BEGIN", "provider=" + provider + " error=" + error);
    if (!forceGuestOnLoginFailure)
    {
        Log::Warning(std::string(kDbg) + " Login fallback disabled after failure provider=" + provider +
                         " error=" + error + ".",
                     this);
        LogAuthFlowWarn("GUEST_FALLBACK_DISABLED", "provider=" + provider + " error=" + error);
        co_return;
    }
    Log::Warning(std::string(kDbg) + " External login failed provider=" + provider + " error=" + error +
                     ". Switching to guest mode.",
                 this);
    co_await EnsureGuestCoreSignInRoutine(true);
    LogAuthFlowInfo("GUEST_FALLBACK_CORE_DONE", "Guest core auth routine completed.");
    co_await SignInAnonymouslyRoutine();
    LogAuthFlowInfo("GUEST_FALLBACK_NIMBO_DONE", "Nimbo anonymous sign-in routine completed.");
}

Routine SceneBootController::EnsureGuestCoreSignInRoutine(bool forceGuestService)
{
    LogAuthFlowInfo("GUEST_CORE_BEGIN", Format("forceGuestService={0}", forceGuestService));
    auto auth = RegisteredAuth();
    if (!auth)
    {
        Log::Warning(std::string(kDbg) + " AuthService not available for guest sign-in.", this);
        LogAuthFlowWarn("GUEST_CORE_NO_SERVICE", "AuthService not available.");
        co_return;
    }
    if (!IsGuest(auth))
    {
        if (!forceGuestService)
        {
            Log::Warning(std::string(kDbg) + " AuthService is not Guest; skipping guest sign-in.", this);
            LogAuthFlowWarn("GUEST_CORE_SKIPPED", "service=" + TypeNameOf(*auth));
            co_return;
        }
        auth = ReplaceAuthServiceWithGuest();
        if (!auth)
        {
            Log::Warning(std::string(kDbg) + " Failed to register GuestAuthService.", this);
            LogAuthFlowWarn("GUEST_CORE_REPLACE_FAILED", "ReplaceAuthServiceWithGuest returned null.");
            co_return;
        }
    }
    if (IsAuthenticated(auth))
    {
        _coreAuthSignedIn = true;
        LogAuthFlowInfo("GUEST_CORE_ALREADY_AUTH", "service=" + TypeNameOf(*auth));
        co_return;
    }
    Engine::World::Task<DIVovoziDozo::Services::Auth::PlayerIdentityPtr> signIn;
    std::string thrown;
    try
    {
        signIn = auth->SignInAsync(Engine::World::CancellationToken::None());
    }
    catch (const std::exception& e)
    {
        thrown = OrUnknown(e.what());
    }
    if (signIn.IsValid())
        co_await signIn;
    if (!thrown.empty() || signIn.IsFaulted())
    {
        const std::string message = thrown.empty() ? OrUnknown(FailureOf(signIn)) : thrown;
        Log::Warning(std::string(kDbg) + " Guest Auth SignIn failed: " + message, this);
        LogAuthFlowWarn("GUEST_CORE_FAILED", message);
        co_return;
    }
    if (signIn.IsCanceled())
    {
        Log::Warning(std::string(kDbg) + " Guest Auth SignIn cancelled.", this);
        LogAuthFlowWarn("GUEST_CORE_CANCELLED", "Task cancelled.");
        co_return;
    }
    const auto identity = auth->Current();
    _coreAuthSignedIn = identity != nullptr && identity->IsAuthenticated();
    const std::string provider =
        identity != nullptr ? DIVovoziDozo::Services::Auth::AuthProviderName(identity->Provider()) : std::string();
    Log::Info(
        Format("{0} Guest Auth SignIn completed authenticated={1} provider={2}", kDbg, _coreAuthSignedIn, provider),
        this);
    if (_coreAuthSignedIn)
        _pendingDisplayName = identity->DisplayName();
    LogAuthFlowInfo("GUEST_CORE_DONE", Format("authenticated={0} provider={1} user={2}", _coreAuthSignedIn, provider,
                                              identity != nullptr ? identity->UserId() : std::string("<none>")));
}

std::shared_ptr<IAuthService> SceneBootController::ReplaceAuthServiceWithGuest()
{
    try
    {
        const auto previous = RegisteredAuth();
        const std::string previousName = previous ? TypeNameOf(*previous) : std::string("<missing>");
        ServicesLocator::Unregister<IAuthService>();
        auto guest = std::make_shared<GuestAuthService>();
        ServicesLocator::Register<IAuthService>(guest);
        Log::Info(std::string(kDbg) + " Replaced auth service with GuestAuthService.", this);
        LogAuthFlowInfo("GUEST_CORE_REPLACED_SERVICE",
                        "previousService=" + previousName + " newService=" + TypeNameOf(*guest));
        return guest;
    }
    catch (const std::exception& e)
    {
        Log::Warning(std::string(kDbg) + " Failed to replace auth service with GuestAuthService: " + e.what(), this);
        LogAuthFlowWarn("GUEST_CORE_REPLACE_EXCEPTION", e.what());
        return nullptr;
    }
}

} // namespace QLX::Playground
