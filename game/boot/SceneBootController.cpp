/*
 * Runs the boot scene from start-up to the request for the next scene, as one coroutine that
 * OnStart launches and that awaits a chain of smaller ones. Sign-in comes first, then the
 * mandatory update check, cloud sync, progress loading and saved options. The steps pass results
 * through fields: sign-in sets _externalNimboLinked, which opens the cloud sync, and
 * _pendingDisplayName, which is saved once _bootProgress is loaded. Tasks are polled once a frame,
 * and a failed sign-in, sync or load is logged while the boot goes on. A mandatory update ends the
 * boot before sync and loading.
 */
#include "game/boot/SceneBootController.h"

#include "framework/audio/AudioTypes.h"
#include "framework/audio/IAudioService.h"
#include "framework/audio/SoundComponents.h"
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
#include "framework/services/save/ISaveSystem.h"
#include "framework/services/save/SaveService.h"
#include "framework/services/save/SaveSlotInfo.h"
#include "game/boot/BootSupport.h"
#include "game/boot/NimboBootstrap.h"
#include "game/levels/GameplayModeProvider.h"
#include "game/shared/AppQuit.h"
#include "game/shared/BootLoginFailurePopup.h"
#include "game/shared/BootTraceDiagnostics.h"
#include "game/state/LevelProgressStore.h"
#include "game/state/PlayerStateCache.h"
#include "game/state/PlayerStateLocalMirror.h"
#include "platform/android/Android.h"
#include "platform/android/JavaClass.h"
#include "platform/android/JavaObject.h"
#include "platform/app/App.h"
#include "platform/assets/Resources.h"
#include "platform/cloud/Auth.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/cloud/RemoteValues.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Parse.h"
#include "platform/core/Stopwatch.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Find.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/TaskCompletionSource.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/io/JsonValue.h"
#include "platform/l10n/Locale.h"
#include "platform/l10n/Localization.h"
#include "platform/playgames/PlayGames.h"
#include "platform/playgames/PlayGamesPlatform.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/KitPopup.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/RichTextSettings.h"
#include "platform/ui/TextStyleSheet.h"
#include "platform/ui/UiRaycaster.h"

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
// How long the boot waits for Google Play Games' automatic sign-in to answer, in real time.
constexpr double kAutoGooglePlayGamesWaitSeconds = 10.0;

// Null when no service is registered. The routines look the service up anew instead of keeping it
// in a field, because ReplaceAuthServiceWithGuest can swap the registration in the middle of the
// boot; a pointer kept from before would go on talking to the old service.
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

// Decided by the concrete class, so a class derived from GuestAuthService counts as a guest too. A
// null service gives false, because dynamic_cast of a null pointer yields null; callers that must
// tell "none" from "not a guest" test the pointer first.
bool IsGuest(const std::shared_ptr<IAuthService>& service)
{
    return dynamic_cast<GuestAuthService*>(service.get()) != nullptr;
}

// A missing service and a missing identity both count as not authenticated, so callers need no
// null checks of their own.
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

// Besides keeping the logs readable, this keeps caught error texts non-empty. The routines that
// use a `thrown` string read a non-empty value as the sign that a call threw, so an exception with
// an empty what() would otherwise pass as no error.
std::string OrUnknown(const std::string& message)
{
    return message.empty() ? "unknown" : message;
}

std::string ActiveSceneName()
{
    return Engine::World::Scenes::Active().Name();
}

// Held in a function-local static, so the handler outlives the controller and the boot scene. It
// is empty until SetHomeRefreshHandler fills it, and calling an empty std::function throws, so
// test it before the call.
std::function<void()>& HomeRefreshHandler()
{
    static std::function<void()> handler;
    return handler;
}

template <class T> std::shared_ptr<T> Registered()
{
    std::shared_ptr<T> found;
    ServicesLocator::TryGet(found);
    return found;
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

// The trace id is read after EnsureSession, which has to come first for there to be a session to
// read it from. Cloud sync is switched off as soon as the component is created and stays a matter
// for SyncCloudIfNeededRoutine, which asks for it again once an external account is linked.
void SceneBootController::OnCreate()
{
    BootTraceDiagnostics::EnsureSession(TraceSource);
    _bootTraceId = BootTraceDiagnostics::TraceId();
    Trace("AWAKE", "scene=" + ActiveSceneName());
    DisableCloudSyncUntilExternalLogin();
}

void SceneBootController::OnStart()
{
    // A repeated start must not launch a second BootRoutine: two of them would sign in, load and
    // request the next scene side by side on the same fields.
    if (_bootStarted)
        return;
    _bootStarted = true;
    StartRoutine(BootRoutine());
}

// Makes sure a text style sheet is set before the boot writes its first status text. The settings
// are restored first, since without an instance there is nothing to hang a sheet on. A sheet that
// is already present is left as it is; the one from Resources is loaded just when none is set.
// Exceptions end here as a warning, so a missing text asset does not stop the boot.
void SceneBootController::EnsureLettraSettingsOnBoot()
{
    try
    {
        Trace("LETTRA_BOOT_BEGIN", "Ensuring Lettra default settings.");
        RuntimeStartupAssetPreloader::TryRestoreLettraSettings();
        if (Engine::UI::RichTextSettings::Instance() == nullptr)
        {
            Log::Warning("[BOOT_LETTRA] Lettra Settings not found in Resources.", this);
            TraceWarn("LETTRA_SETTINGS_MISSING", "Lettra Settings not found in Resources.");
            return;
        }
        if (Engine::UI::RichTextSettings::DefaultStyleSheet() != nullptr)
        {
            Trace("LETTRA_BOOT_SKIPPED", "Lettra default style sheet already present.");
            return;
        }
        auto sheet = Engine::Assets::Resources::Load<Engine::UI::TextStyleSheet>("Style Sheets/Default Style Sheet");
        if (sheet.Get() != nullptr)
        {
            Engine::UI::RichTextSettings::SetDefaultStyleSheet(sheet.Get());
            Log::Warning("[BOOT_LETTRA] Restored Lettra default style sheet from Resources.", this);
            Trace("LETTRA_STYLESHEET_RESTORED", "Lettra default style sheet restored from Resources.");
            return;
        }
        Log::Warning("[BOOT_LETTRA] Default Lettra style sheet not found in Resources.", this);
        TraceWarn("LETTRA_STYLESHEET_MISSING", "Default Lettra style sheet not found in Resources.");
    }
    catch (const std::exception& e)
    {
        Log::Warning(std::string("[BOOT_LETTRA] Lettra bootstrap failed: ") + e.what(), this);
        TraceWarn("LETTRA_BOOT_FAILED", e.what());
    }
}

// Applies the stored mute and volume of the two audio buses, after the FMOD settings have been
// restored. Each bus has its own try block, so a failure on the music bus is traced and the
// effects bus is still handled.
void SceneBootController::ApplyFmodBusPreferencesOnBoot()
{
    RuntimeStartupAssetPreloader::TryRestoreFmodSettings();
    Trace("FMOD_PREFS_BEGIN", "Applying FMOD bus preferences.");
    try
    {
        DIVovoziDozo::Audio::QLFmodBusController::ApplySavedPreferences(
            "bus:/Music", "divovozidozo.fmod.bus.mute.music", true, "divovozidozo.fmod.bus.volume.music", 1.0f);
    }
    catch (const std::exception& e)
    {
        Log::Warning(std::string("[BOOT_FMOD] Music bus preferences skipped: ") + e.what(), this);
        TraceWarn("FMOD_PREFS_MUSIC_SKIPPED", e.what());
    }
    try
    {
        // The keys here end in "Sfx" with a capital, unlike "music" above. Keep the spelling as it
        // stands, since the stored values are looked up by this text.
        DIVovoziDozo::Audio::QLFmodBusController::ApplySavedPreferences("bus:/Sfx", "divovozidozo.fmod.bus.mute.Sfx",
                                                                        true, "divovozidozo.fmod.bus.volume.Sfx", 1.0f);
    }
    catch (const std::exception& e)
    {
        Log::Warning(std::string("[BOOT_FMOD] Sfx bus preferences skipped: ") + e.what(), this);
        TraceWarn("FMOD_PREFS_SFX_SKIPPED", e.what());
    }
    Trace("FMOD_PREFS_END", "FMOD bus preference application finished.");
}

// Does nothing when no save service is registered yet or when the registered one is not a
// SaveService, because the switch is reached through that concrete class.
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

// The label is optional, and an exception while setting its text is turned into a warning. Callers
// can therefore report status at any point of the boot without guarding the call.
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

// Used inside log calls, so it must not throw: if the cloud state cannot be read, the error's type
// and message become the snapshot instead. A blank player id is written as "<empty>" to keep the
// field visible in the log.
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

// Joins three views of the sign-in state in one line: the registered service with its identity,
// this controller's two flags, and the cloud player. They can disagree, for example when the core
// sign-in worked but linking failed, and seeing them together shows at which step that happened.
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

// Writes the same step twice, to the log with the boot trace id in front and to the boot trace.
// The state snapshot is taken at the moment of the call, so call this after changing a flag if the
// line is to show the new value.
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

// The whole boot in order. Every routine awaited here handles its own expected failures and simply
// returns, so the sequence goes on with whatever state was reached. Two places set _bootFinished:
// the end, and the early exit for a mandatory update, which requests no scene.
Routine SceneBootController::BootRoutine()
{
    BootTraceDiagnostics::EnsureSession(TraceSource);
    _bootTraceId = BootTraceDiagnostics::TraceId();
    const std::string platform = Engine::App::App::PlatformName();
    Trace("START_ENTER",
          Format("platform={0} nextState={1} loadProgressAfterLogin={2} forceGuestOnLoginFailure={3}", platform,
                 DIVovoziDozo::SceneFlow::AppStateName(nextState), loadProgressAfterLogin, forceGuestOnLoginFailure));

    EnsureLettraSettingsOnBoot();
    ApplyFmodBusPreferencesOnBoot();

    LogAuthFlowInfo("BOOT_START", Format("scene={0} platform={1} fallbackGuestOnFail={2}", ActiveSceneName(), platform,
                                         forceGuestOnLoginFailure));

    SetStatusLabel("Connessione / Login...");
    Trace("BOOT_WAIT_FRAME_BEGIN", "Waiting one frame for service initialization.");
    co_await Engine::World::Wait::NextFrame();
    Trace("BOOT_WAIT_FRAME_END", "Initial frame completed.");

    Runtime::GameplayModeProvider::SetMode(Runtime::GameplayMode::Runtime);

    LogAuthFlowInfo("NIMBO_INIT", "Starting Nimbo initialization.");
    co_await InitializeNimboRoutine();

    // The two branches differ in order. Android takes an anonymous cloud session first and then
    // tries to tie it to Google Play Games, so the player has a session even if that attempt gives
    // nothing. Other platforms sign in to the core service first, then link it, and fall back to a
    // guest from within that routine.
    if (Engine::App::App::Platform() == Engine::App::AppPlatform::Android)
    {
        LogAuthFlowInfo("NIMBO_SESSION_RESTORE", "Restoring Nimbo session silently.");
        co_await SignInAnonymouslyRoutine();
        LogAuthFlowInfo("GPG_AUTO_ATTEMPT", "Checking Google Play Games automatic sign-in state.");
        co_await TryAutoGooglePlayGamesLinkRoutine();
    }
    else
    {
        LogAuthFlowInfo("CORE_AUTH", "Starting core auth sign-in.");
        co_await SignInRoutine();
        LogAuthFlowInfo("NIMBO_EXTERNAL_AUTH", "Starting external Nimbo sign-in.");
        co_await SignInWithExternalNimboRoutine();
    }

    // Placed after sign-in, because the check skips itself for a player who is not signed in, and
    // before sync and loading, so that an outdated build does not touch saved data.
    LogAuthFlowInfo("FORCE_UPDATE", "Evaluating mandatory update policy.");
    co_await EnforceMandatoryUpdateRoutine();
    if (_mandatoryUpdateBlocked)
    {
        LogAuthFlowWarn("FORCE_UPDATE_BLOCKED", "Mandatory update required. Stopping boot flow.");
        _bootFinished = true;
        co_return;
    }

    LogAuthFlowInfo("CLOUD_SYNC", "Evaluating cloud sync.");
    co_await SyncCloudIfNeededRoutine();

    SetStatusLabel("Caricamento progressi...");
    // These three steps depend on their order. Loading replaces _bootProgress, so a display name
    // written before it would be lost from memory, and the saved options are read from the record
    // that loading leaves behind.
    co_await LoadProgressRoutine(loadProgressAfterLogin);
    co_await PersistPendingDisplayNameRoutine();
    co_await ApplySavedOptionsRoutine();

    RequestNextState();

    if (statusLabel.Get() != nullptr)
        SetStatusLabel("Caricamento...");
    LogAuthFlowInfo("BOOT_END", Format("nextState={0} loadProgressAfterLogin={1}",
                                       DIVovoziDozo::SceneFlow::AppStateName(nextState), loadProgressAfterLogin));
    Trace("START_EXIT", "nextState=" + DIVovoziDozo::SceneFlow::AppStateName(nextState));
    _bootFinished = true;
}

// Publishes the transition on the event bus rather than calling the scene flow directly. The
// reference is checked first because without a SceneFlowBootstrap the request is given up; the
// boot then finishes with a warning and the scene stays.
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
    // No request is made when the active scene is already "Main", in whatever letter case, and the
    // target is MainMenu or Home. With another target, such as a gameplay state, the request goes
    // out even from "Main".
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
    // Inactive objects are searched too, so a disabled bootstrap object is still found. The later
    // sign-in routines use this stored reference, so this routine has to run before them; if
    // nothing is found, they skip their work on the bootstrap.
    _nimbo = Engine::World::FindFirst<NimboBootstrap>(Engine::World::Inactive::Include);
    NimboBootstrap* nimbo = _nimbo.Get();
    if (nimbo == nullptr)
    {
        LogAuthFlowWarn("NIMBO_INIT_SKIPPED", "NimboBootstrap not found in scene.");
        co_return;
    }
    // Passing false leaves the anonymous sign-in out of this call; on this path it is a step of
    // its own, SignInAnonymouslyRoutine.
    const Engine::World::Task<> init = nimbo->InitializeIfNeededAsync(false);
    while (!init.IsCompleted())
        co_await Engine::World::Wait::NextFrame();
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

// Gives the player an anonymous cloud session. It is reached from two places, the Android branch
// of the boot and the guest fallback after a failed external login, and so makes no assumption
// about what has already run: it waits for initialisation itself and stops early if a player is
// signed in. Its outcome is not returned; later steps ask the cloud service whether someone is
// signed in.
Routine SceneBootController::SignInAnonymouslyRoutine()
{
    LogAuthFlowInfo("NIMBO_ANON_BEGIN", "Starting anonymous Nimbo sign-in.");
    SetStatusLabel("Login guest...");
    if (NimboBootstrap* nimbo = _nimbo.Get())
    {
        const Engine::World::Task<> init = nimbo->InitializeIfNeededAsync(false);
        while (!init.IsCompleted())
            co_await Engine::World::Wait::NextFrame();
        // A failed initialisation is reported but does not end the routine. The sign-in below is
        // still tried, and its own error handling covers the case where the cloud services cannot
        // serve it.
        if (init.IsFaulted())
        {
            const std::string message = FailureOf(init);
            Log::Warning(std::string(kDbg) + " Nimbo init failed before guest sign-in: " + message, this);
            LogAuthFlowWarn("NIMBO_ANON_INIT_FAILED", OrUnknown(message));
        }
    }
    // An existing session, restored or linked, is kept. Going on would ask for an anonymous
    // sign-in on top of a player who is already signed in.
    if (Engine::Cloud::Auth::IsSignedIn())
    {
        LogAuthFlowInfo("NIMBO_ANON_ALREADY_SIGNED", "playerId=" + Engine::Cloud::Auth::PlayerId());
        SetStatusLabel("Login guest completato");
        co_return;
    }
    Engine::World::Task<> signIn;
    // The call can fail in two ways: by throwing at once, caught here, or later through the task,
    // checked after the wait. Both end in the same trace step, NIMBO_ANON_FAILED.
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
    while (!signIn.IsCompleted())
        co_await Engine::World::Wait::NextFrame();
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

// Signs in with the registered auth service and records the outcome in _coreAuthSignedIn, which is
// cleared first so that an early exit reads as not signed in. A failure here is not final:
// SignInWithExternalNimboRoutine still runs afterwards and tries the link even without a core
// sign-in.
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
    // An unavailable service is skipped unless it is the guest service, which is allowed to sign
    // in regardless of what IsAvailable reports.
    if (!available && !IsGuest(auth))
    {
        Log::Warning(std::string(kDbg) + " AuthService not available and not Guest; skipping sign-in.", this);
        LogAuthFlowWarn("CORE_AUTH_SKIPPED", "service=" + type + " available=false");
        co_return;
    }
    Engine::World::Task<DIVovoziDozo::Services::Auth::PlayerIdentityPtr> signIn;
    // Carries the error text out of the catch block, so that a call that throws at once and a task
    // that faults later share one failure path below.
    std::string thrown;
    try
    {
        signIn = auth->SignInAsync(Engine::World::CancellationToken::None());
    }
    catch (const std::exception& e)
    {
        thrown = OrUnknown(e.what());
    }
    // If the call threw, signIn is still the default, invalid task and there is nothing to wait
    // for. The test below looks at `thrown` first, so the invalid task is not asked whether it
    // faulted.
    while (signIn.IsValid() && !signIn.IsCompleted())
        co_await Engine::World::Wait::NextFrame();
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
    // The identity is read from the service rather than from the task's result. A task that
    // completed is not enough: the identity may be null or not authenticated, and either leaves
    // the flag false.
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
        // Kept in memory for now, because the progress record that holds the name has not been
        // loaded yet. PersistPendingDisplayNameRoutine writes it once LoadProgressRoutine is done.
        _pendingDisplayName = identity->DisplayName();
    }
    LogAuthFlowInfo("CORE_AUTH_DONE", Format("authenticated={0} provider={1} user={2}", _coreAuthSignedIn, provider,
                                             identity != nullptr ? identity->UserId() : std::string("<none>")));
}

// Turns the plugin's callback into a task that a routine can poll. The callback holds its own copy
// of the source and no pointer to the controller, so it may answer after this function has
// returned, or after the waiting routine has given up, without reaching into a scene that is gone.
// An exception from the call itself becomes a faulted task, which leaves the caller one place to
// look for errors.
Engine::World::Task<Engine::PlayGames::SignInStatus> SceneBootController::AutoAuthenticateGooglePlayGamesAsync()
{
    Engine::World::TaskCompletionSource<Engine::PlayGames::SignInStatus> source;
    try
    {
        Engine::PlayGames::PlayGames::Instance().Authenticate([source](Engine::PlayGames::SignInStatus status)
                                                              { source.TrySetResult(status); });
    }
    catch (...)
    {
        source.TrySetException(std::current_exception());
    }
    return source.Task();
}

// Links the cloud player to Google Play Games if the plugin's automatic sign-in succeeds. The
// chain is: check the service, automatic sign-in, core sign-in for the identity and name, then the
// link through the bootstrap. A break at one link ends the routine with a trace, and the boot goes
// on with the anonymous session requested just before. No guest fallback is started from here.
Routine SceneBootController::TryAutoGooglePlayGamesLinkRoutine()
{
    NimboBootstrap* nimbo = _nimbo.Get();
    if (nimbo == nullptr)
    {
        LogAuthFlowWarn("GPG_AUTO_SKIPPED", "NimboBootstrap missing.");
        co_return;
    }
    const auto auth = RegisteredAuth();
    if (!auth)
    {
        LogAuthFlowWarn("GPG_AUTO_SKIPPED", "AuthService missing.");
        co_return;
    }
    // Stricter than SignInRoutine: here the guest service is turned away as well, since it has no
    // Google account behind it to link.
    if (!auth->IsAvailable() || IsGuest(auth))
    {
        LogAuthFlowWarn("GPG_AUTO_SKIPPED", "AuthService unavailable: " + TypeNameOf(*auth));
        co_return;
    }
    auto tokenProvider = std::dynamic_pointer_cast<IExternalAuthTokenProvider>(auth);
    // The cast finds out whether the service can hand out external tokens at all; the provider
    // check then makes sure they are Google Play Games tokens, because the automatic sign-in below
    // is specific to that platform.
    if (!tokenProvider || tokenProvider->Provider() != DIVovoziDozo::Services::Auth::AuthProvider::GooglePlayGames)
    {
        LogAuthFlowWarn("GPG_AUTO_SKIPPED", "Google token provider unavailable.");
        co_return;
    }

    const Engine::World::Task<Engine::PlayGames::SignInStatus> automatic = AutoAuthenticateGooglePlayGamesAsync();
    // A plugin that never answers must not hold the boot: the player goes on with the anonymous session.
    const Engine::Core::Stopwatch waited = Engine::Core::Stopwatch::StartNew();
    // The limit is tested once a frame, so the wait can run over ten seconds by up to one frame.
    // On a timeout the task is left alone, not cancelled; a late answer completes it with no one
    // reading the result.
    while (!automatic.IsCompleted() && waited.ElapsedSeconds() < kAutoGooglePlayGamesWaitSeconds)
        co_await Engine::World::Wait::NextFrame();
    if (!automatic.IsCompleted())
    {
        LogAuthFlowWarn("GPG_AUTO_RESULT",
                        Format("status=faulted error=no answer within {0} s", kAutoGooglePlayGamesWaitSeconds));
        co_return;
    }
    if (!automatic.IsCompletedSuccessfully())
    {
        LogAuthFlowWarn("GPG_AUTO_RESULT", "status=faulted error=" + OrUnknown(FailureOf(automatic)));
        co_return;
    }
    // A completed task still has to carry the status Success. Another status, such as a player who
    // declined, is a normal outcome and is logged as information rather than as a warning.
    if (automatic.Result() != Engine::PlayGames::SignInStatus::Success)
    {
        LogAuthFlowInfo("GPG_AUTO_RESULT",
                        std::string("status=") + Engine::PlayGames::SignInStatusName(automatic.Result()));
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
    while (signIn.IsValid() && !signIn.IsCompleted())
        co_await Engine::World::Wait::NextFrame();
    if (!thrown.empty() || !signIn.IsCompletedSuccessfully())
    {
        LogAuthFlowWarn("GPG_AUTO_CORE_AUTH_FAILED", thrown.empty() ? OrUnknown(FailureOf(signIn)) : thrown);
        co_return;
    }
    const auto identity = auth->Current();
    _coreAuthSignedIn = identity != nullptr && identity->IsAuthenticated();
    // The name is taken before the link is tried, so it will be saved with the progress even if
    // linking fails afterwards.
    if (_coreAuthSignedIn)
    {
        _pendingDisplayName = identity->DisplayName();
        LogAuthFlowInfo("GPG_AUTO_NAME_CAPTURED",
                        "displayName=" + (Engine::Core::Strings::IsNullOrWhiteSpace(_pendingDisplayName)
                                              ? std::string("<empty>")
                                              : _pendingDisplayName));
    }
    LogAuthFlowInfo("GPG_AUTO_CORE_AUTH_DONE", Format("signed={0}", _coreAuthSignedIn));

    // Here the second argument is true, which lets the bootstrap follow a failed link with an
    // anonymous sign-in. SignInWithExternalNimboRoutine passes false, because it runs its own
    // guest fallback.
    const Engine::World::Task<bool> link = nimbo->SignInWithExternalProviderAsync(tokenProvider, true);
    while (!link.IsCompleted())
        co_await Engine::World::Wait::NextFrame();
    if (!link.IsCompletedSuccessfully())
    {
        LogAuthFlowWarn("GPG_AUTO_EXTERNAL_FAILED", OrUnknown(FailureOf(link)));
        co_return;
    }
    // This flag decides whether SyncCloudIfNeededRoutine does anything. The link can complete
    // without error and still give false, which leaves the sync closed.
    _externalNimboLinked = link.Result();
    LogAuthFlowInfo("GPG_AUTO_EXTERNAL_DONE", Format("linked={0}", _externalNimboLinked));
}

// Ties the cloud player to the account of the core auth service on platforms other than Android.
// Missing pieces, meaning no bootstrap, no service, an unavailable service or one without tokens,
// skip the step with a trace. A guest service, or a link attempt that faults, is cancelled or
// returns false, goes to HandleExternalLoginFailure instead. The linked flag is cleared first and
// set at a single place, the success branch at the end.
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
    // A guest has no external account, so there is nothing to link. It still goes through the
    // failure handler, which signs the guest in and then requests the anonymous cloud session that
    // this platform branch has not asked for yet.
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
    // Just a warning: the token provider is asked regardless, since the token request goes through
    // the provider and does not read this flag.
    if (!_coreAuthSignedIn)
    {
        Log::Warning(std::string(kDbg) + " Core auth not completed; attempting external Nimbo sign-in anyway.", this);
        LogAuthFlowWarn("NIMBO_EXTERNAL_CORE_NOT_SIGNED", "Proceeding despite core auth not signed in.");
    }
    const std::string provider = DIVovoziDozo::Services::Auth::AuthProviderName(tokenProvider->Provider());
    LogAuthFlowInfo("NIMBO_EXTERNAL_REQUEST", "provider=" + provider);
    const Engine::World::Task<bool> signIn = nimbo->SignInWithExternalProviderAsync(tokenProvider, false);
    while (!signIn.IsCompleted())
        co_await Engine::World::Wait::NextFrame();
    // The order of these tests matters. Result() is read after faulted and cancelled have been
    // ruled out, so it is asked of a task that really has a value.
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

// The guest fallback, which can be turned off with forceGuestOnLoginFailure; the boot then goes on
// with whatever sign-in state there is. The texts are taken by value because the coroutine is
// suspended across frames and needs copies of its own.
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
    // Core first, cloud second. True allows the current auth service to be replaced by a guest
    // one, so from here on a lookup of the service finds the guest, and the state snapshots in the
    // cloud step show it.
    co_await EnsureGuestCoreSignInRoutine(true);
    LogAuthFlowInfo("GUEST_FALLBACK_CORE_DONE", "Guest core auth routine completed.");
    co_await SignInAnonymouslyRoutine();
    LogAuthFlowInfo("GUEST_FALLBACK_NIMBO_DONE", "Nimbo anonymous sign-in routine completed.");
}

// Makes sure a guest identity is signed in with the core service. With forceGuestService false a
// service that is not a guest is left in place and the routine ends; with true it is swapped out
// first. Afterwards the steps are those of SignInRoutine, including the pending display name.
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
    // A guest that is already authenticated is taken as it is, and a second sign-in is avoided.
    // This is the usual way through when SignInRoutine already signed in with a registered guest
    // service.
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
    while (signIn.IsValid() && !signIn.IsCompleted())
        co_await Engine::World::Wait::NextFrame();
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

// Swaps the registered auth service for a new guest one and returns it, or null if a step threw.
// The old service's name is read before it is unregistered, for the trace line. The new service is
// not signed in yet; that is up to the caller.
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

// Cleans up its input so that readers can rely on it: build numbers are zero or more, and the
// reason is trimmed and not blank. Zero stands for "unknown" in both numbers. For example, a local
// build of -1 is stored as 0, and a reason of spaces becomes "unspecified".
ForceUpdateDecision::ForceUpdateDecision(bool shouldBlock, std::int32_t localBuild, std::int32_t requiredBuild,
                                         std::string storeUrl, std::string reason)
    : _shouldBlock(shouldBlock), _localBuild(localBuild < 0 ? 0 : localBuild),
      _requiredBuild(requiredBuild < 0 ? 0 : requiredBuild), _storeUrl(std::move(storeUrl)),
      _reason(Engine::Core::Strings::IsNullOrWhiteSpace(reason) ? std::string("unspecified")
                                                                : Engine::Core::Strings::Trim(reason))
{
}

// The required build is stored as 0 even when the server named one. An "up-to-date" decision for
// local build 130 against a minimum of 120 is therefore logged with requiredBuild=0.
ForceUpdateDecision ForceUpdateDecision::Allow(std::int32_t localBuild, std::string reason)
{
    return ForceUpdateDecision(false, localBuild, 0, {}, std::move(reason));
}

ForceUpdateDecision ForceUpdateDecision::Block(std::int32_t localBuild, std::int32_t requiredBuild,
                                               std::string storeUrl, std::string reason)
{
    return ForceUpdateDecision(true, localBuild, requiredBuild, std::move(storeUrl), std::move(reason));
}

// The names sent to remote configuration as the "platform" attribute. The editor is recognised
// just when the platform is neither Android nor iOS, because that test sits in the default case.
std::string SceneBootController::ResolveRemotePlatformName()
{
    switch (Engine::App::App::Platform())
    {
    case Engine::App::AppPlatform::Android:
        return "android";
    case Engine::App::AppPlatform::iOS:
        return "ios";
    default:
        return Engine::App::App::IsEditor() ? "editor" : "other";
    }
}

// Turns a version text into a build number. Blank text gives 0, and text that is a whole number is
// taken directly, with a negative one raised to 0. Anything else is scanned digit by digit. With
// "1.4.27", current becomes 1 and is stored at the first dot, then 4 at the second; 2 and 27
// follow, and the text ends inside the run, so the last 27 is stored after the loop.
std::int32_t SceneBootController::ParseBuildNumber(const std::string& raw)
{
    if (Engine::Core::Strings::IsNullOrWhiteSpace(raw))
        return 0;
    std::int32_t whole = 0;
    if (Engine::Core::TryParseInt32(Engine::Core::Strings::Trim(raw), whole))
        return whole < 0 ? 0 : whole;
    // Version texts such as "1.4.27" or "release 3 (build 105)": the last run of digits is the build.
    std::int64_t current = -1;
    for (const char c : raw)
    {
        if (c >= '0' && c <= '9')
        {
            if (current < 0)
                current = 0;
            // Capped at the largest 32-bit value, so a very long run of digits cannot overflow and
            // the conversion to int32 below stays exact. Eleven nines in a row, for example, give
            // 2147483647.
            current = std::min<std::int64_t>(current * 10 + (c - '0'), 2147483647);
        }
        else if (current >= 0)
        {
            whole = static_cast<std::int32_t>(current);
            current = -1;
        }
    }
    if (current >= 0)
        whole = static_cast<std::int32_t>(current);
    return whole;
}

// Asks the Android package manager for this app's version code through Java calls. Zero means that
// no code could be found: no Java runtime, no current activity, or an error on the way.
// ResolveLocalBuildNumber then turns to the version text.
std::int32_t SceneBootController::TryGetAndroidBuildNumber()
{
    // The desktop and iOS have no Java runtime, hence no activity and no version code.
    if (!Engine::Android::Android::IsAvailable())
        return 0;
    using Engine::Android::JavaClass;
    using Engine::Android::JavaObject;
    try
    {
        const JavaObject activity =
            JavaClass(Engine::Android::Android::PlayerClassName).GetStatic<JavaObject>("currentActivity");
        if (activity.IsNull())
            return 0;
        const JavaObject packageManager = activity.Call<JavaObject>("getPackageManager");
        const std::string packageName = activity.Call<std::string>("getPackageName");
        const JavaObject info = packageManager.Call<JavaObject>("getPackageInfo", packageName, std::int32_t{0});
        // This read has a try block of its own, so that a system without the field falls through
        // to versionCode below instead of ending in the outer handler with 0. A value under 1
        // falls through as well.
        try
        {
            // Android 9 and later: the 64-bit code; older systems have only the 32-bit field.
            const std::int64_t longCode = info.Get<std::int64_t>("longVersionCode");
            if (longCode >= 1)
                return static_cast<std::int32_t>(std::min<std::int64_t>(longCode, 2147483647));
        }
        catch (const std::exception&)
        {
        }
        const std::int32_t code = info.Get<std::int32_t>("versionCode");
        return code < 0 ? 0 : code;
    }
    catch (const std::exception& e)
    {
        Log::Warning(std::string("[FORCE_UPDATE] Android build resolver failed: ") + e.what());
        return 0;
    }
}

std::int32_t SceneBootController::ResolveLocalBuildNumber()
{
    // Android builds carry their version code; the desktop and iOS builds have none, so the version text decides.
    const std::int32_t android = TryGetAndroidBuildNumber();
    if (android > 0)
        return android;
    return ParseBuildNumber(Engine::App::App::Version());
}

namespace
{
// A blank key becomes the empty string, which the three readers below take to mean that no key is
// configured, and they return their fallback without asking the configuration.
std::string NormalizeRemoteKey(const std::string& key)
{
    return Engine::Core::Strings::IsNullOrWhiteSpace(key) ? std::string() : Engine::Core::Strings::Trim(key);
}
} // namespace

bool SceneBootController::ReadRemoteBool(const Engine::Cloud::RemoteConfig* config, const std::string& key,
                                         bool fallback)
{
    const std::string k = NormalizeRemoteKey(key);
    if (config == nullptr || k.empty())
        return fallback;
    return config->GetBool(k, fallback);
}

// The result is zero or more, whatever the fallback or the server says. A remote value of -3 with
// fallback 0 gives 0; with fallback 5 it gives 5. A fallback of -5 is raised to 0 first. Callers
// can therefore use 0 as "not set" without testing for negative numbers.
std::int32_t SceneBootController::ReadRemoteInt(const Engine::Cloud::RemoteConfig* config, const std::string& key,
                                                std::int32_t fallback)
{
    const std::int32_t raised = fallback < 0 ? 0 : fallback;
    const std::string k = NormalizeRemoteKey(key);
    if (config == nullptr || k.empty())
        return raised;
    const std::int32_t value = config->GetInt(k, fallback);
    return value < 0 ? raised : value;
}

// The configuration's answer is trimmed, whereas the fallback is returned untouched when there is
// no configuration or no key. Callers that want a trimmed fallback trim it themselves, as
// ResolveStoreUrl does.
std::string SceneBootController::ReadRemoteString(const Engine::Cloud::RemoteConfig* config, const std::string& key,
                                                  const std::string& fallback)
{
    const std::string k = NormalizeRemoteKey(key);
    if (config == nullptr || k.empty())
        return fallback;
    return Engine::Core::Strings::Trim(config->GetString(k, fallback));
}

// Zero means that no minimum is set. On platforms other than Android and iOS the stricter of the
// two limits applies: with 120 for Android and 95 for iOS, a desktop build is measured against
// 120.
std::int32_t SceneBootController::ResolveMinSupportedBuild(const Engine::Cloud::RemoteConfig* config) const
{
    const std::int32_t android = ReadRemoteInt(config, minSupportedBuildAndroidKey, 0);
    const std::int32_t ios = ReadRemoteInt(config, minSupportedBuildIosKey, 0);
    switch (Engine::App::App::Platform())
    {
    case Engine::App::AppPlatform::Android:
        return android;
    case Engine::App::AppPlatform::iOS:
        return ios;
    default:
        return std::max(android, ios);
    }
}

// Works without a configuration too: with a null pointer the readers return the authored
// fallbacks, which is how the update check gets its address when the fetch failed. Android's
// fallback is derived from the app's identifier if none is authored, so it is not empty; iOS has
// no such substitute and can come out empty. Other platforms prefer the Android address.
std::string SceneBootController::ResolveStoreUrl(const Engine::Cloud::RemoteConfig* config) const
{
    std::string androidFallback = Engine::Core::Strings::Trim(fallbackStoreUrlAndroid);
    if (androidFallback.empty())
        androidFallback = "market://details?id=" + Engine::App::App::Identifier();
    const std::string iosFallback = Engine::Core::Strings::Trim(fallbackStoreUrlIos);
    const std::string android = ReadRemoteString(config, storeUrlAndroidKey, androidFallback);
    const std::string ios = ReadRemoteString(config, storeUrlIosKey, iosFallback);
    switch (Engine::App::App::Platform())
    {
    case Engine::App::AppPlatform::iOS:
        return ios;
    case Engine::App::AppPlatform::Android:
        return android;
    default:
        return android.empty() ? ios : android;
    }
}

// Fetches the remote configuration and decides whether this build may go on. The tests run in a
// fixed order: enforcement off allows, no minimum allows, an unknown local build blocks, and a
// build below the minimum blocks. With a minimum of 120, build 118 is blocked and build 120
// passes. A failed fetch is not handled here; it faults the task and EnforceMandatoryUpdateRoutine
// decides what follows.
Engine::World::Task<ForceUpdateDecision> SceneBootController::EvaluateMandatoryUpdateAsync()
{
    const std::int32_t localBuild = ResolveLocalBuildNumber();
    Engine::IO::JsonValue user = Engine::IO::JsonValue::MakeObject();
    Engine::IO::JsonValue app = Engine::IO::JsonValue::MakeObject();
    app.Set("platform", Engine::IO::JsonValue(ResolveRemotePlatformName()));
    app.Set("buildNumber", Engine::IO::JsonValue(localBuild));
    const Engine::Cloud::RemoteConfig fetched = co_await Engine::Cloud::RemoteValues::FetchAsync(user, app);
    // Points into the coroutine's own frame, so it is valid until the coroutine ends. The readers
    // take a pointer because they also serve the case without a configuration.
    const Engine::Cloud::RemoteConfig* config = &fetched;
    // The flag is accepted in two forms, as a boolean or as a number above zero, read from the
    // same key.
    const bool enforced =
        ReadRemoteBool(config, forceUpdateEnabledKey, false) || ReadRemoteInt(config, forceUpdateEnabledKey, 0) > 0;
    if (!enforced)
        co_return ForceUpdateDecision::Allow(localBuild, "force-disabled");
    const std::int32_t required = ResolveMinSupportedBuild(config);
    if (required == 0)
        co_return ForceUpdateDecision::Allow(localBuild, "missing-min-build");
    const std::string storeUrl = ResolveStoreUrl(config);
    // Tested after the minimum, so an unknown build number blocks just when a minimum is really
    // set. It has its own reason text, which tells this case apart from an old build in the log.
    if (localBuild == 0)
        co_return ForceUpdateDecision::Block(localBuild, required, storeUrl, "local-build-unavailable");
    if (localBuild < required)
        co_return ForceUpdateDecision::Block(localBuild, required, storeUrl, "local-build-too-old");
    co_return ForceUpdateDecision::Allow(localBuild, "up-to-date");
}

// A required build of 0 marks a block made without a configuration, so the text leaves the numbers
// out instead of asking the player for build 0. This is the built-in text, used when no localized
// one is found.
std::string SceneBootController::BuildMandatoryUpdateMessage(const ForceUpdateDecision& decision) const
{
    if (decision.RequiredBuild() == 0)
        return "Nuovo aggiornamento richiesto. Aggiorna l'app per continuare.";
    return Format("Nuovo aggiornamento richiesto.\nBuild richiesta: {0}\nBuild corrente: {1}", decision.RequiredBuild(),
                  decision.LocalBuild());
}

// Runs the update check and acts on it. The outcome reaches BootRoutine through
// _mandatoryUpdateBlocked, which is cleared at the start, so each early exit means "go on". A
// player who is not signed in is let through without a check.
Routine SceneBootController::EnforceMandatoryUpdateRoutine()
{
    _mandatoryUpdateBlocked = false;
    _mandatoryUpdateActionTriggered = false;
    if (!enforceMandatoryUpdate)
        co_return;
    if (!Engine::Cloud::Auth::IsSignedIn())
    {
        Log::Warning("[FORCE_UPDATE] Skipping mandatory update check: player is not signed in.", this);
        co_return;
    }
    Engine::World::Task<ForceUpdateDecision> evaluation;
    std::string thrown;
    try
    {
        evaluation = EvaluateMandatoryUpdateAsync();
    }
    catch (const std::exception& e)
    {
        thrown = OrUnknown(e.what());
    }
    while (evaluation.IsValid() && !evaluation.IsCompleted())
        co_await Engine::World::Wait::NextFrame();
    std::optional<ForceUpdateDecision> decision;
    if (!thrown.empty() || !evaluation.IsCompletedSuccessfully())
    {
        const std::string message = thrown.empty() ? OrUnknown(FailureOf(evaluation)) : thrown;
        Log::Warning("[FORCE_UPDATE] Remote config check failed: " + message, this);
        // A failed check lets the player in by default. With blockWhenRemoteConfigUnavailable it
        // blocks instead, with required build 0, which selects the message without numbers.
        if (!blockWhenRemoteConfigUnavailable)
            co_return;
        decision = ForceUpdateDecision::Block(ResolveLocalBuildNumber(), 0, ResolveStoreUrl(nullptr),
                                              "remote-config-unavailable");
    }
    else
    {
        decision = evaluation.Result();
    }
    if (!decision->ShouldBlock())
    {
        ApplyMandatoryUpdateDecision(*decision, {});
        co_return;
    }
    // Captured by reference in the callback below. That holds because the variable lives in this
    // coroutine's frame, which stays alive while the awaited routine runs, and the callback is
    // called before that routine ends.
    std::string message;
    co_await ResolveMandatoryUpdatePopupMessageRoutine(*decision,
                                                       [&message](std::string m) { message = std::move(m); });
    ApplyMandatoryUpdateDecision(*decision, message);
}

// Finds the popup text: the localized entry if there is one, otherwise the built-in message. The
// result goes out through the callback, since a Routine is awaited here for its completion and not
// for a value. Each way out calls onResolved once, and a new exit must do so too, or the caller is
// left with an empty text. The decision is taken by value because the coroutine is suspended
// across frames.
Routine SceneBootController::ResolveMandatoryUpdatePopupMessageRoutine(ForceUpdateDecision decision,
                                                                       std::function<void(std::string)> onResolved)
{
    using Engine::L10n::Localization;
    std::string message = BuildMandatoryUpdateMessage(decision);
    const std::string table = Engine::Core::Strings::Trim(forceUpdateMessageTable);
    const std::string key = Engine::Core::Strings::Trim(forceUpdateMessageKey);
    if (table.empty() || key.empty())
    {
        onResolved(message);
        co_return;
    }
    Engine::L10n::Operation<void> init;
    try
    {
        init = Localization::InitializationOp();
    }
    catch (const std::exception& e)
    {
        Log::Warning(std::string("[BOOT_LOCALIZATION] Mandatory update localization init threw: ") + e.what(), this);
        TraceWarn("FORCE_UPDATE_LOCALE_INIT_THROW", e.what());
        onResolved(message);
        co_return;
    }
    // Localization has to be initialised before an entry can be looked up. An invalid operation
    // means there is nothing to wait for, and the lookup is tried straight away.
    while (init.IsValid() && !init.IsDone())
        co_await Engine::World::Wait::NextFrame();
    if (init.IsValid() && init.Exception())
    {
        const std::string failure = BootFailureMessage(init.Exception(), "");
        Log::Warning("[BOOT_LOCALIZATION] Mandatory update localization init failed: " + failure, this);
        TraceWarn("FORCE_UPDATE_LOCALE_INIT_FAILED", failure);
        onResolved(message);
        co_return;
    }
    try
    {
        const std::string text = Localization::ResolveEntry(table, key);
        // A text that equals its own key is treated as a missing translation, as is a blank one.
        // In both cases the built-in message stays, so the player does not see a raw key.
        if (!Engine::Core::Strings::IsNullOrWhiteSpace(text) && Engine::Core::Strings::Trim(text) != key)
            message = Engine::Core::Strings::Trim(text);
    }
    catch (const std::exception& e)
    {
        Log::Warning("[FORCE_UPDATE] Localization lookup failed table=" + table + " key=" + key + ": " + e.what(),
                     this);
    }
    onResolved(message);
}

// Sets the flag that stops the boot before the popup is shown, so BootRoutine sees the block even
// when no popup exists. An allowed decision is just logged, and the message is not used.
void SceneBootController::ApplyMandatoryUpdateDecision(const ForceUpdateDecision& decision,
                                                       const std::string& popupMessage)
{
    if (decision.ShouldBlock())
    {
        _mandatoryUpdateBlocked = true;
        Log::Warning(Format("{0} Blocked localBuild={1} requiredBuild={2} reason={3}", "[FORCE_UPDATE]",
                            decision.LocalBuild(), decision.RequiredBuild(), decision.Reason()),
                     this);
        ShowMandatoryUpdatePopup(decision, popupMessage);
        return;
    }
    Log::Info(Format("{0} Allowed localBuild={1} requiredBuild={2} reason={3}", "[FORCE_UPDATE]", decision.LocalBuild(),
                     decision.RequiredBuild(), decision.Reason()),
              this);
}

// Shows the blocking popup, taking the assigned one or else the first one in the scene, inactive
// ones included, since a popup is commonly disabled until needed. Both of its actions lead to the
// same handler, so neither choice continues the boot. Without a popup the message goes to the
// status label and the app is asked to quit at once.
void SceneBootController::ShowMandatoryUpdatePopup(const ForceUpdateDecision& decision, std::string popupMessage)
{
    if (Engine::Core::Strings::IsNullOrWhiteSpace(popupMessage))
        popupMessage = BuildMandatoryUpdateMessage(decision);
    if (forceUpdatePopup.Get() == nullptr)
        forceUpdatePopup = Engine::World::FindFirst<UI::BootLoginFailurePopup>(Engine::World::Inactive::Include);
    if (UI::BootLoginFailurePopup* popup = forceUpdatePopup.Get())
    {
        popup->Configure(
            popupMessage, [this] { HandleMandatoryUpdateAction(); }, [this] { HandleMandatoryUpdateAction(); }, false,
            true);
        popup->Show();
        return;
    }
    Log::Warning("[FORCE_UPDATE] Force-update popup not found. Falling back to immediate quit.", this);
    SetStatusLabel(popupMessage);
    if (_mandatoryUpdateActionTriggered)
        return;
    _mandatoryUpdateActionTriggered = true;
    QuitApplicationForMandatoryUpdate();
}

// Popup buttons can be pressed more than once. The flag lets the first press through and drops the
// rest, so one quit is requested; EnforceMandatoryUpdateRoutine clears it for a new check.
void SceneBootController::HandleMandatoryUpdateAction()
{
    if (_mandatoryUpdateActionTriggered)
        return;
    _mandatoryUpdateActionTriggered = true;
    QuitApplicationForMandatoryUpdate();
}

void SceneBootController::QuitApplicationForMandatoryUpdate()
{
    // On iOS the popup closes and the boot stays stopped.
    QuitAppForGood(
        "[FORCE_UPDATE]", [] { Engine::App::App::Quit(); }, false, this);
}

// Replaces the previous handler; an empty function removes it. The handler is kept beyond the life
// of this scene, so whoever sets one that captures an object has to clear it before that object
// goes away.
void SceneBootController::SetHomeRefreshHandler(std::function<void()> handler)
{
    HomeRefreshHandler() = std::move(handler);
}

// Waits for a task and traces how it ended and how long it took; a wait of a quarter of a second
// is written as elapsedMs=250. Faults and cancellations are logged and not thrown again, so the
// caller has to test its own copy of the task with IsCompletedSuccessfully before using a result.
// An invalid task returns at once with a warning.
template <class T> Routine SceneBootController::WaitForTask(Engine::World::Task<T> task, std::string context)
{
    const double began = Engine::World::Time::RealSinceStartExact();
    BootTraceDiagnostics::Mark(TraceSource, "TASK_WAIT_BEGIN",
                               Format("context='{0}' taskNull={1}", context, !task.IsValid()));
    if (!task.IsValid())
    {
        BootTraceDiagnostics::Warn(TraceSource, "TASK_WAIT_NULL", "context='" + context + "'");
        co_return;
    }
    while (!task.IsCompleted())
        co_await Engine::World::Wait::NextFrame();
    std::string status = "completed";
    std::string error = "none";
    if (task.IsFaulted())
    {
        status = "faulted";
        error = FailureOf(task);
        Log::Warning(context + " failed: " + error, this);
    }
    else if (task.IsCanceled())
    {
        status = "canceled";
        Log::Warning(context + " cancelled.", this);
    }
    const double elapsedMs = (Engine::World::Time::RealSinceStartExact() - began) * 1000.0;
    BootTraceDiagnostics::Mark(
        TraceSource, "TASK_WAIT_END",
        Format("context='{0}' status={1} error='{2}' elapsedMs={3:0}", context, status, error, elapsedMs));
}

// The first cloud sync of this installation, made for a linked external account. It asks the save
// service to enable sync, runs one sync through the save system, records in the preferences that
// it happened, and disables sync again. Without the linked flag nothing is touched.
Routine SceneBootController::SyncCloudIfNeededRoutine()
{
    Trace("CLOUD_SYNC_BEGIN", Format("externalNimboLinked={0}", _externalNimboLinked));
    if (!_externalNimboLinked)
    {
        Log::Info("[SAVEDATA] Cloud sync skipped: external Nimbo not linked.", this);
        Trace("CLOUD_SYNC_SKIPPED", "External Nimbo not linked.");
        co_return;
    }
    // The raw pointer from the cast is valid as long as saveHolder lives. Keep the holder in
    // scope, because the routine is suspended across frames while the sync runs.
    const auto saveHolder = Registered<DIVovoziDozo::Services::Save::ISaveService>();
    auto* save = dynamic_cast<DIVovoziDozo::Services::Save::SaveService*>(saveHolder.get());
    if (save == nullptr)
    {
        Log::Info("[SAVEDATA] Cloud sync skipped: SaveService missing.", this);
        TraceWarn("CLOUD_SYNC_SKIPPED", "SaveService missing.");
        co_return;
    }
    // The setting is read back at once, since the service may not accept the request; syncing is
    // then pointless and the routine ends.
    save->SetCloudSyncEnabled(true);
    if (!save->IsCloudSyncEnabled())
    {
        Log::Info("[SAVEDATA] Cloud sync disabled by SaveService.", this);
        TraceWarn("CLOUD_SYNC_SKIPPED", "SaveService refused cloud sync enable.");
        co_return;
    }
    // With the key absent the default 0 lets the sync run. After one success the stored 1 makes
    // later boots stop here.
    if (Engine::Prefs::Preferences::GetInt(MigratedKey, 0) == 1)
    {
        Log::Info("[SAVEDATA] Cloud sync already migrated.", this);
        Trace("CLOUD_SYNC_SKIPPED", "Migration already completed.");
        co_return;
    }
    const auto system = Registered<DIVovoziDozo::SaveSystem::ISaveSystem>();
    if (!system)
    {
        Log::Info("[SAVEDATA] Cloud sync skipped: SaveSystem missing.", this);
        TraceWarn("CLOUD_SYNC_SKIPPED", "SaveSystem missing.");
        co_return;
    }
    Engine::World::Task<> sync;
    std::exception_ptr thrown;
    try
    {
        sync = system->SyncCloudAsync();
    }
    catch (...)
    {
        thrown = std::current_exception();
    }
    while (sync.IsValid() && !sync.IsCompleted())
        co_await Engine::World::Wait::NextFrame();
    if (thrown || sync.IsFaulted())
    {
        Log::Warning(std::string(kDbg) +
                         " Cloud sync failed: " + (thrown ? BootFailureMessage(thrown, "") : FailureOf(sync)),
                     this);
        co_return;
    }
    if (sync.IsCanceled())
    {
        Log::Warning(std::string(kDbg) + " Cloud sync cancelled.", this);
        co_return;
    }
    // Reached after a successful sync alone: the failure and cancel exits above leave the key
    // unset, so the next boot tries again. Saving at once keeps the mark even if the app is closed
    // right afterwards.
    Engine::Prefs::Preferences::SetInt(MigratedKey, 1);
    Engine::Prefs::Preferences::Save();
    Log::Info("[SAVEDATA] Cloud sync completed.", this);
    Trace("CLOUD_SYNC_DONE", "Initial cloud sync completed.");
    save->DisableCloudSync();
    Log::Info("[SAVEDATA] Cloud sync disabled after initial sync.", this);
    Trace("CLOUD_SYNC_DISABLED_AFTER_MIGRATION", "Cloud sync disabled after migration.");
}

// Empty stands for "no player": not signed in, a blank id, or an error while asking. The caller
// needs just one test for the three cases.
std::string SceneBootController::ResolveSignedInPlayerId()
{
    try
    {
        if (!Engine::Cloud::Auth::IsSignedIn())
            return {};
        return Engine::Core::Strings::Trim(Engine::Cloud::Auth::PlayerId());
    }
    catch (const std::exception&)
    {
        return {};
    }
}

// Loads the local record on first use and then returns the shared copy. The reference is to
// _bootProgress itself, which a finishing cloud refresh may replace while a routine is waiting;
// code that needs steady values across a co_await should copy it, as ApplySavedOptionsRoutine
// does.
Runtime::LevelProgressData& SceneBootController::ResolveLocalProgress()
{
    if (!_bootProgress)
        _bootProgress = Runtime::LevelProgressStore::LoadLocalOnly();
    return *_bootProgress;
}

// Loads what the device has, then announces the raw save payload. Local progress and the player
// state mirror come first and need no save system; the cloud refresh is started in the background
// and not awaited. After that the save system is initialised, given a slot if it has none, and
// read. A failure before the read ends the routine without raising SaveDataLoaded, whereas a
// failed read raises it with an empty payload.
Routine SceneBootController::LoadProgressRoutine(bool startCloudRefresh)
{
    Trace("LOAD_PROGRESS_BEGIN", Format("startCloudRefresh={0}", startCloudRefresh));
    _bootProgress = Runtime::LevelProgressStore::LoadLocalOnly();
    const bool mirrorHydrated = PlayerStateCache::TryHydrateFromLocalMirror();
    const bool ready = PlayerStateCache::IsReady();
    Log::Info(Format("{0} PlayerState local mirror preload result={1} ready={2}.", "[SAVEDATA]", mirrorHydrated, ready),
              this);
    Trace("PLAYERSTATE_LOCAL_MIRROR", Format("mirrorHydrated={0} playerStateReady={1}", mirrorHydrated, ready));
    // Has to finish before the cloud refresh starts. It may put a clean record in _bootProgress
    // after a wait, and a refresh already running could have its result overwritten by that.
    co_await EnsureCleanStateForFirstCloudLoginRoutine(mirrorHydrated);
    if (startCloudRefresh)
    {
        StartCloudProgressRefresh();
        Trace("CLOUD_REFRESH_STARTED", "Background cloud refresh task started.");
    }

    const auto system = Registered<DIVovoziDozo::SaveSystem::ISaveSystem>();
    if (!system)
    {
        Log::Warning(std::string(kDbg) + " SaveSystem non disponibile, salto caricamento progressi.", this);
        TraceWarn("SAVE_SYSTEM_MISSING", "SaveSystem unavailable. Skipping progress load.");
        co_return;
    }
    const Engine::World::Task<> init = system->InitializeAsync();
    co_await WaitForTask(init, std::string(kDbg) + " Init SaveSystem");
    if (!init.IsCompletedSuccessfully())
        co_return;
    // Data is read through an active slot, so one is created if there is none. The authored name
    // is trimmed, and a blank one becomes "Profile 1".
    if (system->ActiveSlot() == nullptr)
    {
        std::string name = Engine::Core::Strings::Trim(defaultSlotName);
        if (name.empty())
            name = "Profile 1";
        const auto create = system->CreateSlotAsync(name, true);
        co_await WaitForTask(create, std::string(kDbg) + " Create default slot");
        if (!create.IsCompletedSuccessfully())
            co_return;
    }
    const Engine::World::Task<bool> hasData = system->HasDataAsync();
    co_await WaitForTask(hasData, std::string(kDbg) + " Check save data");
    if (!hasData.IsCompletedSuccessfully())
        co_return;
    Trace("SAVE_HAS_DATA", Format("hasData={0}", hasData.Result()));
    std::string payload;
    // Success of the task and presence of a value are tested separately, since a load may complete
    // without data. Listeners therefore see an empty payload for no save, a failed load and an
    // empty result alike.
    if (hasData.Result())
    {
        const auto load = system->LoadRawAsync();
        co_await WaitForTask(load, std::string(kDbg) + " Load save data");
        if (load.IsCompletedSuccessfully() && load.Result())
            payload = *load.Result();
    }
    _lastLoadedPayload = payload;
    SaveDataLoaded.Raise(payload);
    Trace("LOAD_PROGRESS_END", Format("payloadLength={0}", static_cast<std::int64_t>(payload.size())));
}

// Prepares local progress the first time a cloud player is seen on this device. Without a player
// id, or for a player already marked, nothing changes. If the local mirror gave data, that data is
// kept and the player is marked. Otherwise a clean record is saved and becomes the progress in
// memory, so the player starts from an empty state.
Routine SceneBootController::EnsureCleanStateForFirstCloudLoginRoutine(bool mirrorHydrated)
{
    const std::string playerId = ResolveSignedInPlayerId();
    if (playerId.empty())
    {
        Trace("FIRST_CLOUD_LOGIN_SKIPPED", "No signed-in player id available.");
        co_return;
    }
    if (PlayerStateLocalMirror::IsInitializedForPlayer(playerId))
    {
        Trace("FIRST_CLOUD_LOGIN_SKIPPED", "playerId=" + playerId + " already initialized.");
        co_return;
    }
    if (mirrorHydrated)
    {
        PlayerStateLocalMirror::MarkInitializedForPlayer(playerId);
        Trace("FIRST_CLOUD_LOGIN_LOCAL_MIRROR", "playerId=" + playerId);
        co_return;
    }
    Log::Info("[SAVEDATA] First login for this player detected. Initializing clean local progress.", this);
    Trace("FIRST_CLOUD_LOGIN_INIT", "playerId=" + playerId);
    Runtime::LevelProgressData clean;
    // Normalised before it is saved and before its selected level is read, so the stored record,
    // _bootProgress and the player state cache agree with one another.
    clean.Normalize();
    const Engine::World::Task<> save = Runtime::LevelProgressStore::SaveAsync(clean, {}, true);
    co_await WaitForTask(save, std::string(kDbg) + " Init clean local progress");
    // On failure the player is not marked and memory is left as it was, so the next boot goes
    // through this step again.
    if (!save.IsCompletedSuccessfully())
        co_return;
    _bootProgress = clean;
    PlayerStateCache::ResetProgressCache(clean.lastSelectedLevelId);
    PlayerStateLocalMirror::MarkInitializedForPlayer(playerId);
    Trace("FIRST_CLOUD_LOGIN_DONE", Format("playerId={0} selectedLevel={1}", playerId, clean.lastSelectedLevelId));
}

// One refresh at a time: a call while one is running does nothing. Once it has completed,
// successfully or not, a new call starts another.
void SceneBootController::StartCloudProgressRefresh()
{
    if (_cloudRefresh.IsValid() && !_cloudRefresh.IsCompleted())
        return;
    _cloudRefresh = RefreshProgressFromCloudAsync(Engine::World::Ref<SceneBootController>(this));
}

// Loads progress again through LevelProgressStore::LoadAsync, puts it in _bootProgress and then
// calls the home refresh handler. It takes a Ref instead of using this, because the boot may move
// to another scene during the wait; the Ref is resolved after the co_await and not before. The
// order at the end matters too, since the handler should find the new data in place.
Engine::World::Task<> SceneBootController::RefreshProgressFromCloudAsync(Engine::World::Ref<SceneBootController> self)
{
    try
    {
        Runtime::LevelProgressData result = co_await Runtime::LevelProgressStore::LoadAsync();
        // The boot scene may be gone by the time the server answered: then the result has no one to go to.
        SceneBootController* controller = self.Get();
        if (controller == nullptr)
            co_return;
        controller->_bootProgress = std::move(result);
        if (HomeRefreshHandler())
            HomeRefreshHandler()();
    }
    catch (const std::exception& e)
    {
        // Logged without a context object, unlike elsewhere in this class, because the controller
        // may no longer exist here. Errors thrown by the handler end up here as well.
        Log::Warning(std::string(kDbg) + " Background cloud progress refresh failed: " + e.what());
    }
}

// Saves the name captured during sign-in, by whichever routine got one. It is cleared afterwards
// whether or not the save worked, so one boot makes one attempt.
Routine SceneBootController::PersistPendingDisplayNameRoutine()
{
    if (Engine::Core::Strings::IsNullOrWhiteSpace(_pendingDisplayName))
    {
        LogAuthFlowInfo("DISPLAY_NAME_SKIP", "No pending display name to persist.");
        co_return;
    }
    LogAuthFlowInfo("DISPLAY_NAME_SAVE", "displayName=" + _pendingDisplayName);
    co_await PersistDisplayNameRoutine(_pendingDisplayName);
    _pendingDisplayName.clear();
}

Routine SceneBootController::PersistDisplayNameRoutine(std::string displayName)
{
    const std::string name = Engine::Core::Strings::Trim(displayName);
    if (name.empty())
        co_return;
    Runtime::LevelProgressData& progress = ResolveLocalProgress();
    // An unchanged name causes no save, which spares returning players a write at each boot.
    if (progress.displayName == name)
        co_return;
    // The name is set in memory before the save, so it holds for this run even if the save fails.
    // Such a failure is passed over without a log line, and the boot goes on.
    progress.displayName = name;
    Engine::World::Task<> save;
    try
    {
        save = Runtime::LevelProgressStore::SaveAsync(progress, {}, false);
    }
    catch (const std::exception&)
    {
        co_return;
    }
    while (save.IsValid() && !save.IsCompleted())
        co_await Engine::World::Wait::NextFrame();
}

Routine SceneBootController::ApplySavedOptionsRoutine()
{
    // A copy on purpose: the background cloud refresh may replace _bootProgress while the locale
    // step waits, and audio and language should come from the same record.
    const Runtime::LevelProgressData progress = ResolveLocalProgress();
    ApplyAudioOptions(progress);
    co_await ApplyLocaleOptionRoutine(progress.localeCode);
}

void SceneBootController::ApplyAudioOptions(const Runtime::LevelProgressData& data)
{
    const auto audio = Registered<DIVovoziDozo::Audio::IAudioService>();
    if (!audio)
        return;
    audio->SetVolume(DIVovoziDozo::Audio::AudioChannel::Music, data.musicVolume);
    audio->SetVolume(DIVovoziDozo::Audio::AudioChannel::Sfx, data.sfxVolume);
}

// Selects the stored language once localization is ready. The code must match a locale's code in
// full, ignoring letter case: a stored "IT" finds "it", but "it-IT" does not. There is no search
// for a near match; if no locale fits, or a step fails, the current language stays and a trace
// says why.
Routine SceneBootController::ApplyLocaleOptionRoutine(std::string localeCode)
{
    using Engine::L10n::Localization;
    if (Engine::Core::Strings::IsNullOrWhiteSpace(localeCode))
    {
        Trace("LOCALE_APPLY_SKIPPED", "No locale code stored in progress data.");
        co_return;
    }
    Trace("LOCALE_APPLY_BEGIN", "localeCode=" + localeCode);
    Engine::L10n::Operation<void> init;
    try
    {
        init = Localization::InitializationOp();
    }
    catch (const std::exception& e)
    {
        Log::Warning(std::string("[BOOT_LOCALIZATION] Locale init threw: ") + e.what(), this);
        TraceWarn("LOCALE_INIT_THROW", e.what());
        co_return;
    }
    while (init.IsValid() && !init.IsDone())
        co_await Engine::World::Wait::NextFrame();
    if (init.IsValid() && init.Exception())
    {
        const std::string message = BootFailureMessage(init.Exception(), "");
        Log::Warning("[BOOT_LOCALIZATION] Locale init failed: " + message, this);
        TraceWarn("LOCALE_INIT_FAILED", message);
        co_return;
    }
    std::vector<Engine::L10n::LocalePtr> locales;
    try
    {
        locales = Localization::AvailableLocales();
    }
    catch (const std::exception& e)
    {
        Log::Warning(std::string("[BOOT_LOCALIZATION] AvailableLocales failed: ") + e.what(), this);
        TraceWarn("LOCALE_AVAILABLES_FAILED", e.what());
        co_return;
    }
    if (locales.empty())
    {
        TraceWarn("LOCALE_LIST_EMPTY", "AvailableLocales returned no entries.");
        co_return;
    }
    Engine::L10n::LocalePtr target;
    for (const auto& locale : locales)
    {
        // Null entries in the list are skipped, and the first match wins.
        if (locale != nullptr && Engine::Core::Strings::Equals(locale->Code(), localeCode,
                                                               Engine::Core::StringComparison::OrdinalIgnoreCase))
        {
            target = locale;
            break;
        }
    }
    if (target == nullptr)
    {
        TraceWarn("LOCALE_TARGET_MISSING", "localeCode=" + localeCode);
        co_return;
    }
    try
    {
        Localization::SetSelectedLocale(target);
        Trace("LOCALE_APPLY_DONE", "selectedLocale=" + target->Code());
    }
    catch (const std::exception& e)
    {
        Log::Warning("[BOOT_LOCALIZATION] Select locale '" + localeCode + "' failed: " + e.what(), this);
        TraceWarn("LOCALE_SELECT_FAILED", "localeCode=" + localeCode + " error=" + e.what());
    }
}

} // namespace QLX::Playground
