/*
 * Brings up the cloud services, then the economy, analytics and ads services, remote settings and
 * the economy preload, and signs the player in through an external account. Initialization and the
 * manual sign-in each keep their task, so overlapping callers share one run. Remote config and the
 * economy preload need a signed-in player; each is tried once, and the sign-in paths call them
 * again in case the boot came too early. Failures in these steps are logged and traced while the
 * rest of the boot goes on.
 */
#include "game/boot/NimboBootstrap.h"

#include "game/boot/BootSupport.h"

#include "framework/core/ServicesLocator.h"
#include "framework/services/ads/AdsServiceRegistrar.h"
#include "framework/services/ads/IAdsService.h"
#include "framework/services/analytics/AnalyticsServiceRegistrar.h"
#include "framework/services/analytics/IAnalyticsService.h"
#include "framework/services/auth/AuthProvider.h"
#include "framework/services/auth/ExternalAuthToken.h"
#include "framework/services/auth/GuestAuthService.h"
#include "framework/services/auth/IAuthService.h"
#include "framework/services/auth/IExternalAuthTokenProvider.h"
#include "framework/services/detail/TypeLookup.h"
#include "framework/services/economy/EconomyServiceRegistrar.h"
#include "framework/services/economy/NimboEconomyService.h"
#include "game/play/BoosterEconomyConfigProvider.h"
#include "game/play/BoostersConfig.h"
#include "game/play/ScoringConfig.h"
#include "game/shared/BootTraceDiagnostics.h"
#include "game/shared/EconomyProgressSync.h"
#include "game/shared/GameAdsProductIds.h"
#include "game/shared/GameEconomySettings.h"
#include "platform/app/App.h"
#include "platform/cloud/Auth.h"
#include "platform/cloud/Cloud.h"
#include "platform/cloud/CloudErrors.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/cloud/RemoteValues.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/JsonValue.h"

#include <algorithm>

namespace QLX::Playground
{

using DIVovoziDozo::ServicesLocator;
using Engine::Core::Format;
using Engine::Core::Log;
using Engine::World::CancellationToken;
using Engine::World::Task;
namespace Auth = DIVovoziDozo::Services::Auth;
namespace Ads = DIVovoziDozo::Services::Ads;
namespace Analytics = DIVovoziDozo::Services::Analytics;
namespace Economy = DIVovoziDozo::Services::Economy;
namespace Strings = Engine::Core::Strings;

namespace
{

// Empty until SetAdsServiceFactory is called. SetUpAdsAsync then keeps whatever ads service is
// registered already and writes a warning to the trace.
NimboBootstrap::AdsServiceFactory& AdsFactorySlot()
{
    static NimboBootstrap::AdsServiceFactory slot;
    return slot;
}

NimboBootstrap::InterstitialOrchestratorProvider& OrchestratorSlot()
{
    static NimboBootstrap::InterstitialOrchestratorProvider slot;
    return slot;
}

// The type behind an exception_ptr can only be examined by rethrowing it, hence the throw and
// catch inside a plain test. A null pointer or any other exception gives false.
bool IsCancellation(const std::exception_ptr& error)
{
    try
    {
        if (error)
            std::rethrow_exception(error);
    }
    catch (const Engine::Core::OperationCanceledError&)
    {
        return true;
    }
    catch (...)
    {
    }
    return false;
}

// The code of a sign-in error that says the external account belongs to another cloud player (or that no more
// links are allowed); none for any other error.
std::optional<int> AlreadyLinkedCode(const std::exception_ptr& error)
{
    try
    {
        if (error)
            std::rethrow_exception(error);
    }
    catch (const Engine::Cloud::AuthenticationError& e)
    {
        if (e.ErrorCode() == Engine::Cloud::AuthenticationErrorCodes::AccountAlreadyLinked ||
            e.ErrorCode() == Engine::Cloud::AuthenticationErrorCodes::AccountLinkLimitExceeded)
            return e.ErrorCode();
    }
    catch (...)
    {
    }
    return std::nullopt;
}

std::string StateName()
{
    return std::string(Engine::Cloud::ToString(Engine::Cloud::Cloud::State()));
}

// A Game Center token needs more than its own validity flag: the team player id, key URL, salt and
// timestamp are all passed on to the cloud call, so one without them is refused here before any
// request is made.
bool IsUsable(const std::optional<Auth::ExternalAuthToken>& token)
{
    if (!token || !token->IsValid())
        return false;
    if (token->Provider() == Auth::AuthProvider::GameCenter)
        return !token->TeamPlayerId().empty() && !token->PublicKeyUrl().empty() && !token->Salt().empty() &&
               token->Timestamp() != 0;
    return true;
}

// Picks the value for the running platform and trims it, so an entry of blanks becomes an empty
// string, which the callers treat as not configured.
std::string PlatformValue(const std::string& android, const std::string& ios)
{
    // The Android members are the values of every platform but iOS.
    const bool isIos = Engine::App::App::Platform() == Engine::App::AppPlatform::iOS;
    return Strings::Trim(isIos ? ios : android);
}

std::string OrDefault(std::string value, const char* fallback)
{
    return Strings::IsNullOrWhiteSpace(value) ? std::string(fallback) : value;
}

// Reads one non-negative remote integer; a missing key, an empty key or a negative value keeps the fallback.
std::int32_t ReadRemoteInt(const Engine::Cloud::RemoteConfig& config, const std::string& rawKey, std::int32_t fallback)
{
    const std::string key = Strings::Trim(rawKey);
    const std::int32_t safeFallback = std::max(0, fallback);
    if (key.empty())
        return safeFallback;
    // GetInt receives the raw fallback, so a missing key can bring back a negative number; the
    // next line catches that as well. With a fallback of 50, a remote 80 gives 80, a remote 0
    // gives 0 and a remote -1 gives 50. With a fallback of -5 and no remote key, the result is 0.
    const std::int32_t value = config.GetInt(key, fallback);
    return value < 0 ? safeFallback : value;
}

// Returns null when nothing is registered under the interface, so each caller has to check the
// result before using it.
template <class T> std::shared_ptr<T> Registered()
{
    std::shared_ptr<T> service;
    ServicesLocator::TryGet(service);
    return service;
}

} // namespace

// The factory is read when SetUpAdsAsync runs, so it has to be set before the bootstrap gets that
// far; setting it later does not replace a service that is already registered.
void NimboBootstrap::SetAdsServiceFactory(AdsServiceFactory factory)
{
    AdsFactorySlot() = std::move(factory);
}

void NimboBootstrap::SetInterstitialOrchestratorProvider(InterstitialOrchestratorProvider provider)
{
    OrchestratorSlot() = std::move(provider);
}

void NimboBootstrap::ResetSlotsForTests()
{
    AdsFactorySlot() = nullptr;
    OrchestratorSlot() = nullptr;
}

NimboBootstrap::NimboBootstrap() = default;
NimboBootstrap::~NimboBootstrap() = default;

// Lists the members that can be filled in by name from data. The storeCatalog function is not
// among them and has to be assigned in code, as BuildBoot does. The list is built on the first
// call and shared afterwards.
const Engine::Core::FieldList& NimboBootstrap::Fields()
{
    using C = NimboBootstrap;
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<C>()
            .Add("signInAnonymously", &C::signInAnonymously)
            .Add("allowAnonymousInEditor", &C::allowAnonymousInEditor)
            .Add("environmentNameOverride", &C::environmentNameOverride)
            .Add("registerEconomyService", &C::registerEconomyService)
            .Add("syncEconomyOnBoot", &C::syncEconomyOnBoot)
            .Add("preloadEconomyOnBoot", &C::preloadEconomyOnBoot)
            .Add("economyCurrencyId", &C::economyCurrencyId)
            .Add("timeExtendInventoryId", &C::timeExtendInventoryId)
            .Add("timeExtendPurchaseId", &C::timeExtendPurchaseId)
            .Add("preloadBoosterConfigOnBoot", &C::preloadBoosterConfigOnBoot)
            .Add("boostersConfig", &C::boostersConfig)
            .Add("preloadStoreCatalogOnBoot", &C::preloadStoreCatalogOnBoot)
            .Add("loadScoringRewardsFromRemoteConfig", &C::loadScoringRewardsFromRemoteConfig)
            .Add("scoringConfig", &C::scoringConfig)
            .Add("rewardWin3StarsKey", &C::rewardWin3StarsKey)
            .Add("rewardWin2StarsKey", &C::rewardWin2StarsKey)
            .Add("rewardWin1StarKey", &C::rewardWin1StarKey)
            .Add("rewardWin0StarKey", &C::rewardWin0StarKey)
            .Add("loadInterstitialRulesFromRemoteConfig", &C::loadInterstitialRulesFromRemoteConfig)
            .Add("interstitialCooldownSecondsKey", &C::interstitialCooldownSecondsKey)
            .Add("interstitialOutcomesPerAdKey", &C::interstitialOutcomesPerAdKey)
            .Add("registerAdsService", &C::registerAdsService)
            .Add("initializeAdsOnBoot", &C::initializeAdsOnBoot)
            .Add("verboseAdsLogs", &C::verboseAdsLogs)
            .Add("plexoAppIdAndroid", &C::plexoAppIdAndroid)
            .Add("plexoAppIdIos", &C::plexoAppIdIos)
            .Add("rewardedAdUnitIdAndroid", &C::rewardedAdUnitIdAndroid)
            .Add("rewardedAdUnitIdIos", &C::rewardedAdUnitIdIos)
            .Add("interstitialAdUnitIdAndroid", &C::interstitialAdUnitIdAndroid)
            .Add("interstitialAdUnitIdIos", &C::interstitialAdUnitIdIos)
            .Add("bannerAdUnitIdAndroid", &C::bannerAdUnitIdAndroid)
            .Add("bannerAdUnitIdIos", &C::bannerAdUnitIdIos)
            .Add("rewardedPlacementName", &C::rewardedPlacementName)
            .Add("rewardedPlacementNameIos", &C::rewardedPlacementNameIos)
            .Add("interstitialPlacementName", &C::interstitialPlacementName)
            .Add("interstitialPlacementNameIos", &C::interstitialPlacementNameIos)
            .Add("bannerPlacementName", &C::bannerPlacementName)
            .Add("bannerPlacementNameIos", &C::bannerPlacementNameIos)
            .Add("removeAdsProductIds", &C::removeAdsProductIds);
    return list;
}

void NimboBootstrap::Mark(const std::string& step, const std::string& details) const
{
    Runtime::BootTraceDiagnostics::Mark(TraceSource, step, details, this);
}

void NimboBootstrap::Warn(const std::string& step, const std::string& details) const
{
    Runtime::BootTraceDiagnostics::Warn(TraceSource, step, details, this);
}

// Writes one trace mark before each kind of cloud request, so the trace shows which service was
// called and why, even when the call itself never returns.
void NimboBootstrap::TraceCall(const std::string& service, const std::string& reason) const
{
    Mark("NIMBO_CALL", "service=" + service + " reason=" + reason);
}

void NimboBootstrap::OnCreate()
{
    Mark("AWAKE", Format("allowAnonymousInEditor={0} signInAnonymously={1} registerEconomyService={2} "
                         "registerAdsService={3}",
                         allowAnonymousInEditor, signInAnonymously, registerEconomyService, registerAdsService));
    // The three configurations are made active before initialization starts, because the economy
    // and ads code reached from there reads these shared settings.
    BoostersConfig::SetActiveConfig(boostersConfig.Get());
    GameEconomySettings::Configure(economyCurrencyId, timeExtendInventoryId, timeExtendPurchaseId);
    GameAdsProductIds::Configure(removeAdsProductIds);
    // Passes false so that creation alone does not make an anonymous player; that choice is left
    // to the boot sequence. The task is not awaited here, so an error that escapes it is logged.
    InitializeIfNeededAsync(false).ForgetLogged();
}

// ---- Initialisation ----

Task<> NimboBootstrap::InitializeIfNeededAsync(bool allowAutoAnonymous)
{
    Mark("INITIALIZE_BEGIN", Format("allowAutoAnonymous={0} initialized={1} vantorServicesState={2}",
                                    allowAutoAnonymous, _initialized, StateName()));
    // Creation and the boot sequence call within the same frame or two: the second caller waits for the run in
    // flight, so the services start once and nobody goes on before the registrations are done.
    if (_initialization.IsValid() && !_initialization.IsCompleted())
    {
        Mark("INITIALIZE_SKIPPED", "Nimbo bootstrap initialization in flight; awaiting it.");
        // The waiting caller gets the run as it was started: its own allowAutoAnonymous value is
        // not applied to it.
        return _initialization;
    }
    // This has to come after the in-flight test. RunInitializationAsync sets _initialized as soon
    // as the cloud has started, while the service registrations, ads and remote config are still
    // pending, so testing it first would let a second caller go on too early.
    if (_initialized)
    {
        Mark("INITIALIZE_SKIPPED", "Nimbo bootstrap already initialized.");
        return Task<>::CompletedTask();
    }
    // The task is stored for the callers that arrive while it runs. After a run whose cloud start
    // failed, _initialized is still false, so the next call comes here and starts a fresh one.
    _initialization = RunInitializationAsync(allowAutoAnonymous);
    return _initialization;
}

Task<> NimboBootstrap::RunInitializationAsync(bool allowAutoAnonymous)
{
    // C++ does not allow co_await inside a catch handler. The coroutines here therefore store the
    // exception, leave the handler and deal with the failure afterwards, where they may await
    // again.
    std::exception_ptr startFailure;
    try
    {
        const std::string environment = Strings::Trim(environmentNameOverride);
        Engine::Cloud::InitializationOptions options;
        // A blank override leaves the options untouched, so the cloud starts in its default
        // environment.
        if (!environment.empty())
        {
            Log::Info("[Nimbo] Initializing with environment '" + environment + "'.", this);
            TraceCall("Core", "Inizializza env=" + environment);
            options.environmentName = environment;
        }
        else
        {
            TraceCall("Core", "Inizializza default");
        }
        co_await Engine::Cloud::Cloud::InitializeAsync(options);
    }
    catch (...)
    {
        startFailure = std::current_exception();
    }
    if (startFailure)
    {
        const std::string message = BootFailureMessage(startFailure);
        Log::Warning("[Nimbo] Initialize failed: " + message, this);
        Warn("VANTOR_SERVICES_INIT_FAILED", message);
        // Leaves before any service is registered and before _initialized is set, so a later
        // caller can try the whole sequence again.
        co_return;
    }
    _initialized = true;
    Mark("VANTOR_SERVICES_INIT_DONE", Format("vantorServicesState={0}", StateName()));

    // Four things must hold: the caller allows it, the setting allows it, the cloud has started
    // and nobody is signed in. A session that already exists is kept, since a new anonymous player
    // would have none of its progress.
    if (allowAutoAnonymous && signInAnonymously && !Engine::Cloud::Auth::IsSignedIn())
    {
        TraceCall("Authentication", "Login anonimo (auto)");
        std::exception_ptr failure;
        try
        {
            co_await Engine::Cloud::Auth::SignInAnonymouslyAsync();
        }
        catch (...)
        {
            failure = std::current_exception();
        }
        // A failed anonymous sign-in does not end the run. The services are still registered, and
        // steps that need a player are left for a later sign-in.
        if (failure)
        {
            Log::Warning("[Nimbo] Anonymous sign-in failed: " + BootFailureMessage(failure), this);
            Warn("AUTO_ANON_FAILED", BootFailureMessage(failure));
        }
    }

    if (registerEconomyService)
    {
        // The factory is put in place before EnsureRegistered, which needs it to create the
        // cloud-backed economy service.
        Economy::EconomyServiceRegistrar::RegisterFactory([]
                                                          { return std::make_shared<Economy::NimboEconomyService>(); });
        Economy::EconomyServiceRegistrar::EnsureRegistered(true);
        Mark("ECONOMY_SERVICE_REGISTERED",
             Format("syncEconomyOnBoot={0} preloadEconomyOnBoot={1}", syncEconomyOnBoot, preloadEconomyOnBoot));
    }

    Analytics::AnalyticsServiceRegistrar::RegisterFactory(
        []() -> std::shared_ptr<Analytics::IAnalyticsService>
        {
            // The analytics service is created by its registered type name, so this file does not
            // depend on the concrete class. If the type is not registered, the factory returns
            // null after a warning.
            auto service = DIVovoziDozo::Services::detail::CreateByName<Analytics::IAnalyticsService>(
                AnalyticsTypeName, AnalyticsModuleName);
            if (!service)
                Log::Warning("[Nimbo] NimboAnalyticsService type not found.");
            return service;
        });
    Analytics::AnalyticsServiceRegistrar::EnsureRegistered(true);
    // The service may still be missing after registration, in which case its start is skipped. An
    // error during the start is only logged, so analytics cannot hold up the boot.
    if (auto analytics = Registered<Analytics::IAnalyticsService>())
    {
        std::exception_ptr failure;
        try
        {
            co_await analytics->InitializeAsync(CancellationToken::None());
        }
        catch (...)
        {
            failure = std::current_exception();
        }
        if (failure)
            Log::Warning("[Nimbo] Analytics init failed: " + BootFailureMessage(failure), this);
    }

    // Ads come before remote config because the fetched cooldown is applied to the interstitial
    // orchestrator, which the ads set-up asks for first.
    co_await SetUpAdsAsync();
    co_await RefreshRemoteConfigAsync();
    Mark("INITIALIZE_END",
         Format("vantorServicesState={0} signedIn={1}", StateName(), Engine::Cloud::Auth::IsSignedIn()));
    // Comes last, and the preload is not awaited, so initialization counts as finished while it is
    // still running. The mark records the request: for a signed-out player StartEconomyPreload
    // returns without starting, and a later external sign-in asks again.
    if (preloadEconomyOnBoot)
    {
        StartEconomyPreload();
        Mark("ECONOMY_PRELOAD_TRIGGERED", "Requested economy preload after bootstrap.");
    }
}

// Resolves each pair of platform members to one value. The rewarded unit and the three placement
// names fall back to a default when blank; the app id and the interstitial and banner units stay
// empty, so that a missing one can be noticed. On desktop the Android members apply, so the banner
// unit set by BuildBoot arrives here unchanged.
PlexoAdsSettings NimboBootstrap::BuildAdsSettings() const
{
    return PlexoAdsSettings(
        PlatformValue(plexoAppIdAndroid, plexoAppIdIos),
        OrDefault(PlatformValue(rewardedAdUnitIdAndroid, rewardedAdUnitIdIos), "zqtm_android_rewarded_01"),
        PlatformValue(interstitialAdUnitIdAndroid, interstitialAdUnitIdIos),
        PlatformValue(bannerAdUnitIdAndroid, bannerAdUnitIdIos),
        OrDefault(PlatformValue(rewardedPlacementName, rewardedPlacementNameIos), "zqtm_android_rewarded"),
        OrDefault(PlatformValue(interstitialPlacementName, interstitialPlacementNameIos), "end_screen"),
        OrDefault(PlatformValue(bannerPlacementName, bannerPlacementNameIos), "main_banner"), verboseAdsLogs);
}

Task<> NimboBootstrap::SetUpAdsAsync()
{
    if (!registerAdsService)
    {
        Mark("ADS_INIT_SKIPPED", "Ads service registration disabled.");
        co_return;
    }
    const PlexoAdsSettings settings = BuildAdsSettings();
    // An empty banner id is only reported: the rest of the ads set-up still runs for the other
    // formats.
    if (Strings::IsNullOrWhiteSpace(settings.BannerAdUnitId))
    {
        Log::Warning("[Nimbo] Banner Ad Unit ID is empty. Banner ads will stay unavailable until configured.", this);
        Warn("ADS_BANNER_ID_EMPTY", "Banner ad unit id empty.");
    }
    if (AdsServiceFactory factory = AdsFactorySlot())
    {
        // The factory and the settings are captured by value, because the registrar may call this
        // after the coroutine and its locals are gone.
        Ads::AdsServiceRegistrar::RegisterFactory([factory, settings] { return factory(settings); });
        // The framework's boot registers a placeholder until the real ads service exists.
        if (auto current = Registered<Ads::IAdsService>();
            current &&
            Strings::Equals(current->ProviderName(), "None", Engine::Core::StringComparison::OrdinalIgnoreCase))
            ServicesLocator::Unregister<Ads::IAdsService>();
    }
    else
    {
        Warn("ADS_FACTORY_MISSING", "Ad-mediation ads service not available; the registered ads service stays.");
    }
    // Runs with or without a factory from the slot, so an ads service registered earlier by the
    // framework is still taken into account.
    Ads::AdsServiceRegistrar::EnsureRegistered(true);
    // The provider is called for its effect and the orchestrator it returns is dropped here;
    // ApplyInterstitialCooldown asks for it again when the remote value arrives.
    if (InterstitialOrchestratorProvider provider = OrchestratorSlot())
        provider();
    else
        Warn("INTERSTITIAL_ORCHESTRATOR_MISSING", "Interstitial orchestrator not available.");

    // Only the start of the ads service is skipped: it is registered by now and can be initialized
    // later by whoever needs it.
    if (!initializeAdsOnBoot)
    {
        Mark("ADS_INIT_SKIPPED", "Ads init on boot disabled.");
        co_return;
    }
    auto ads = Registered<Ads::IAdsService>();
    if (!ads)
    {
        Warn("ADS_SERVICE_MISSING", "Ads service unavailable after registration.");
        co_return;
    }
    const std::string provider = ads->ProviderName();
    Mark("ADS_INIT_BEGIN", "provider=" + provider);
    std::exception_ptr failure;
    try
    {
        co_await ads->InitializeAsync(CancellationToken::None());
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    // The ads service stays registered after a failed start, and the boot carries on with remote
    // config.
    if (failure)
    {
        Log::Warning("[Nimbo] Ads init failed: " + BootFailureMessage(failure), this);
        Warn("ADS_INIT_FAILED", BootFailureMessage(failure));
        co_return;
    }
    Mark("ADS_INIT_DONE", "provider=" + provider);
}

// ---- Remote configuration ----

Task<> NimboBootstrap::RefreshRemoteConfigAsync()
{
    // This wrapper catches whatever the fetch throws, so its callers can await it in the middle of
    // a sign-in without a config problem turning that sign-in into a failure. The begin and end
    // marks both print the attempted flag, which shows whether this call was the one that fetched.
    Mark("REMOTE_CONFIG_BEGIN", Format("alreadyAttempted={0}", _remoteConfigAttempted));
    std::exception_ptr failure;
    try
    {
        co_await FetchAndApplyRemoteConfigAsync();
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    if (failure)
    {
        Log::Warning("[Nimbo] Remote config preload failed: " + BootFailureMessage(failure), this);
        Warn("REMOTE_CONFIG_FAILED", BootFailureMessage(failure));
    }
    Mark("REMOTE_CONFIG_END", Format("alreadyAttempted={0}", _remoteConfigAttempted));
}

Task<> NimboBootstrap::FetchAndApplyRemoteConfigAsync()
{
    // Scoring needs both the setting and a config object to write to; the interstitial rules need
    // just the setting. When neither applies there is nothing to fetch.
    const bool shouldLoadScoring = loadScoringRewardsFromRemoteConfig && scoringConfig;
    const bool shouldLoadInterstitial = loadInterstitialRulesFromRemoteConfig;
    if (_remoteConfigAttempted || (!shouldLoadScoring && !shouldLoadInterstitial))
    {
        Mark("REMOTE_CONFIG_SKIPPED", Format("alreadyAttempted={0} shouldLoadScoring={1} shouldLoadInterstitial={2}",
                                             _remoteConfigAttempted, shouldLoadScoring, shouldLoadInterstitial));
        co_return;
    }
    // Returns before _remoteConfigAttempted is set, which keeps the single attempt for later. A
    // boot without a player thus skips the fetch here, and the refresh that follows an external or
    // anonymous sign-in carries it out.
    if (!Engine::Cloud::Auth::IsSignedIn())
    {
        Warn("REMOTE_CONFIG_SKIPPED", "Player not signed in; remote config deferred until a sign-in.");
        co_return;
    }
    // Set before the fetch: one fetch per run, whatever its outcome.
    _remoteConfigAttempted = true;
    TraceCall("RemoteConfig", "Fetch scoring + interstitial settings");
    const Engine::Cloud::RemoteConfig config = co_await Engine::Cloud::RemoteValues::FetchAsync(
        Engine::IO::JsonValue::MakeObject(), Engine::IO::JsonValue::MakeObject());
    Mark("REMOTE_CONFIG_FETCH_DONE", "Remote config fetch completed.");
    // A default origin with no keys means that no settings came back, so the local values stay as
    // they are. The attempt still counts as used.
    if (config.Origin() == Engine::Cloud::ConfigOrigin::Default && config.Keys().empty())
    {
        Warn("REMOTE_CONFIG_APP_CONFIG_NULL", "Remote config fetch returned no app config.");
        co_return;
    }
    if (shouldLoadScoring)
        ApplyScoringRewards(config);
    if (shouldLoadInterstitial)
        ApplyInterstitialCooldown(config);
}

void NimboBootstrap::ApplyScoringRewards(const Engine::Cloud::RemoteConfig& config)
{
    // The rewards are written into the loaded config object itself, so other holders of the same
    // object see the new values. Each field's current value is its own fallback: if 3 stars pay 30
    // and the remote key is missing, it stays 30, while a remote 40 makes it 40.
    ScoringConfig* scoring = scoringConfig.Get();
    if (scoring == nullptr)
        return;
    scoring->winCoins3Stars = ReadRemoteInt(config, rewardWin3StarsKey, scoring->winCoins3Stars);
    scoring->winCoins2Stars = ReadRemoteInt(config, rewardWin2StarsKey, scoring->winCoins2Stars);
    scoring->winCoins1Star = ReadRemoteInt(config, rewardWin1StarKey, scoring->winCoins1Star);
    scoring->winCoins0Star = ReadRemoteInt(config, rewardWin0StarKey, scoring->winCoins0Star);
    Log::Info(Format("[Nimbo] Remote scoring rewards applied: 3*={0} 2*={1} 1*={2} 0*={3}", scoring->winCoins3Stars,
                     scoring->winCoins2Stars, scoring->winCoins1Star, scoring->winCoins0Star),
              this);
}

void NimboBootstrap::ApplyInterstitialCooldown(const Engine::Cloud::RemoteConfig& config)
{
    std::shared_ptr<IInterstitialCooldownTarget> orchestrator;
    if (InterstitialOrchestratorProvider provider = OrchestratorSlot())
        orchestrator = provider();
    // Without an orchestrator there is nothing to hold the cooldown, so the fetched value is
    // dropped and the run goes on.
    if (!orchestrator)
    {
        Log::Warning("[Nimbo] Interstitial orchestrator unavailable. Remote interstitial settings skipped.", this);
        Warn("INTERSTITIAL_ORCHESTRATOR_MISSING", "Remote interstitial settings skipped.");
        return;
    }
    // The orchestrator's present cooldown is the fallback. With 60 seconds in force, a remote 90
    // gives 90, a missing or negative value leaves 60, and a remote 0 sets the cooldown to 0.
    const std::int32_t seconds =
        std::max(0, ReadRemoteInt(config, interstitialCooldownSecondsKey, orchestrator->CooldownSeconds()));
    orchestrator->ConfigureCooldown(seconds, "remote_config");
    // The outcomes-per-ad key appears in the log as ignored: its value is not read from the
    // config, and the cooldown alone is applied.
    Log::Info(Format("[Nimbo] Remote interstitial timeout applied: cooldown_seconds={0} ", seconds) + "key='" +
                  Strings::Trim(interstitialCooldownSecondsKey) + "' ignored_key='" +
                  Strings::Trim(interstitialOutcomesPerAdKey) + "'.",
              this);
}

// ---- Economy preload ----

void NimboBootstrap::StartEconomyPreload()
{
    // Called after initialization, after an external sign-in and after an account switch; the flag
    // lets one of these through. A call turned away here leaves the flag unset, so a boot with
    // nobody signed in does not use up the attempt.
    if (_economyPreloadAttempted || !syncEconomyOnBoot || !registerEconomyService || !Engine::Cloud::Auth::IsSignedIn())
        return;
    // Set before the first await, so a trigger during the preload does not start another.
    _economyPreloadAttempted = true;
    // Kept in a member and not awaited, so the sign-in or boot that triggered it finishes without
    // waiting for the store data.
    _economyPreload = RunEconomyPreloadAsync();
}

Task<> NimboBootstrap::RunEconomyPreloadAsync()
{
    std::exception_ptr failure;
    try
    {
        // The booster and store preloads build on the synchronised economy configuration, so both
        // are skipped when the sync returns false.
        if (co_await EconomyProgressSync::TrySyncEconomyConfigOnceAsync())
        {
            if (preloadBoosterConfigOnBoot && boostersConfig)
                co_await BoosterEconomyConfigProvider::ForceRefreshAsync(true);
            if (preloadStoreCatalogOnBoot && storeCatalog)
            {
                std::vector<std::string> ids;
                // Blank ids are dropped and the others trimmed before the request: " pack_a " is
                // sent as "pack_a", and an id of spaces is left out.
                for (const std::string& id : storeCatalog())
                    if (!Strings::IsNullOrWhiteSpace(id))
                        ids.push_back(Strings::Trim(id));
                co_await EconomyProgressSync::PreloadVirtualPurchasesAsync(std::move(ids));
            }
            else if (preloadStoreCatalogOnBoot)
            {
                Mark("STORE_CATALOG_PRELOAD_SKIPPED", "Store catalog not available.");
            }
        }
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    // The attempted flag stays set after a failure, so the preload is not repeated in this run and
    // the data has to be loaded when it is needed.
    if (failure)
        Log::Warning("[Nimbo] Economy preload failed: " + BootFailureMessage(failure), this);
}

// ---- External sign-in ----

void NimboBootstrap::RecordSignedInPlayer(const std::string& source)
{
    // Call this after the sign-in, link or switch has finished, since the player id is read from
    // the current session. The source text tells the three cases apart in the log and the trace.
    const std::string player = Engine::Cloud::Auth::PlayerId();
    Log::Info("[SAVEDATA] Nimbo playerId=" + player + " source=" + source, this);
    Mark("SIGNED_IN_PLAYER", "source=" + source + " playerId=" + player);
}

// Chooses the cloud call by the token's provider and by whether the account is added to the
// current player or used to sign in. Errors from the cloud are not caught here:
// SignInWithExternalProviderAsync reads their code to recognise an account that is already linked.
Task<bool> NimboBootstrap::SignInOrLinkAsync(const Token& token, bool link)
{
    if (token.Provider() == Auth::AuthProvider::GooglePlayGames)
    {
        TraceCall("Authentication", link ? "Collega GooglePlayGames" : "Login GooglePlayGames");
        if (link)
            co_await Engine::Cloud::Auth::LinkWithGooglePlayGamesAsync(token.Token());
        else
            co_await Engine::Cloud::Auth::SignInWithGooglePlayGamesAsync(token.Token());
        co_return true;
    }
    if (token.Provider() == Auth::AuthProvider::GameCenter)
    {
        TraceCall("Authentication", link ? "Collega AppleGameCenter" : "Login AppleGameCenter");
        if (link)
            co_await Engine::Cloud::Auth::LinkWithIosGameServiceAsync(
                token.Token(), token.TeamPlayerId(), token.PublicKeyUrl(), token.Salt(), token.Timestamp());
        else
            co_await Engine::Cloud::Auth::SignInWithIosGameServiceAsync(
                token.Token(), token.TeamPlayerId(), token.PublicKeyUrl(), token.Salt(), token.Timestamp());
        co_return true;
    }
    co_return false;
}

// Gets a token from the provider, then links it to the current player or signs in with it. If the
// account already belongs to another player, it switches to that player through
// SwitchAccountsAsync. Each success records the player, then refreshes the remote config and
// starts the economy preload. The result is true only when the external account is in use; falling
// back to an anonymous player still returns false.
Task<bool> NimboBootstrap::SignInWithExternalProviderAsync(TokenProviderPtr tokenProvider, bool allowAnonymousFallback)
{
    if (!tokenProvider)
    {
        Warn("EXTERNAL_SIGNIN_SKIPPED", "Token provider is null.");
        co_return false;
    }
    const std::string providerKind = Auth::AuthProviderName(tokenProvider->Provider());
    Log::Info(Format("[Nimbo] External sign-in requested provider={0} allowAnonymousFallback={1}", providerKind,
                     allowAnonymousFallback),
              this);
    Mark("EXTERNAL_SIGNIN_BEGIN",
         Format("provider={0} allowAnonymousFallback={1}", providerKind, allowAnonymousFallback));
    // The cloud has to be started before any sign-in call. False is passed because an anonymous
    // player created at this point would turn a plain sign-in into a link.
    co_await InitializeIfNeededAsync(false);

    std::optional<Token> token;
    std::exception_ptr tokenFailure;
    try
    {
        token = co_await tokenProvider->GetExternalAuthTokenAsync(CancellationToken::None());
    }
    catch (...)
    {
        tokenFailure = std::current_exception();
    }
    if (tokenFailure)
    {
        Log::Warning("[Nimbo] External auth token failed: " + BootFailureMessage(tokenFailure), this);
        Warn("EXTERNAL_TOKEN_FAILED", BootFailureMessage(tokenFailure));
        // Awaited outside the catch handler. If a player is still signed in, the fallback does
        // nothing and that session goes on.
        co_await AnonymousFallbackAsync(allowAnonymousFallback);
        co_return false;
    }
    if (token)
        Log::Info(Format("[Nimbo] External token received provider={0} valid={1} teamPlayerId={2}",
                         Auth::AuthProviderName(token->Provider()), token->IsValid(),
                         token->TeamPlayerId().empty() ? "missing" : "ok"),
                  this);
    // Covers both a provider that returned no token and a token with missing parts, so the token
    // can be dereferenced from here on.
    if (!IsUsable(token))
    {
        Log::Warning("[Nimbo] External auth token invalid or incomplete.", this);
        // Without a token, the provider's own kind is named in the trace instead.
        Warn("EXTERNAL_TOKEN_INVALID",
             "provider=" + (token ? Auth::AuthProviderName(token->Provider()) : providerKind));
        co_await AnonymousFallbackAsync(allowAnonymousFallback);
        co_return false;
    }
    const std::string tokenProviderName = Auth::AuthProviderName(token->Provider());

    // Read before the call and kept, because afterwards a player is signed in either way and the
    // log could no longer tell a link from a sign-in.
    const bool link = Engine::Cloud::Auth::IsSignedIn();
    std::exception_ptr signInFailure;
    try
    {
        if (link)
        {
            Log::Info("[Nimbo] Nimbo already signed in, linking external provider.", this);
            co_await SignInOrLinkAsync(*token, true);
        }
        else
        {
            Log::Info("[Nimbo] Nimbo not signed in, using external sign-in.", this);
            co_await SignInOrLinkAsync(*token, false);
        }
    }
    catch (...)
    {
        signInFailure = std::current_exception();
    }

    if (!signInFailure)
    {
        RecordSignedInPlayer(link ? "ExternalLink" : "ExternalSignIn");
        // The player may be the first one of this run, so the work that was put off for want of a
        // sign-in is tried again: first the remote config, then the preload. Both return early if
        // they have already been done.
        co_await RefreshRemoteConfigAsync();
        StartEconomyPreload();
        Mark("EXTERNAL_SIGNIN_DONE", Format("provider={0} mode={1}", tokenProviderName, link ? "link" : "signin"));
        co_return true;
    }

    // Handled apart from other errors because the account itself is fine and merely belongs to a
    // different player. Retrying the link would fail again, so the session is exchanged instead.
    if (const std::optional<int> code = AlreadyLinkedCode(signInFailure))
    {
        Log::Info(Format("[Nimbo] External account already linked: {0}. Switching to external sign-in.", *code), this);
        Warn("EXTERNAL_ALREADY_LINKED", Format("provider={0} errorCode={1}", tokenProviderName, *code));
        if (co_await SwitchAccountsAsync(tokenProvider, token))
        {
            RecordSignedInPlayer("ExternalSwitch");
            co_await RefreshRemoteConfigAsync();
            StartEconomyPreload();
            Mark("EXTERNAL_SWITCH_DONE", "provider=" + tokenProviderName);
            co_return true;
        }
        // What this does depends on how far the switch got. If the token refresh failed, the old
        // player is still signed in and nothing happens; if the old session was already closed, an
        // anonymous sign-in is tried when allowed.
        co_await AnonymousFallbackAsync(allowAnonymousFallback);
        Warn("EXTERNAL_SWITCH_FAILED", "provider=" + tokenProviderName);
        co_return false;
    }

    Log::Warning("[Nimbo] External sign-in/link failed: " + BootFailureMessage(signInFailure), this);
    Warn("EXTERNAL_SIGNIN_FAILED", BootFailureMessage(signInFailure));
    co_await AnonymousFallbackAsync(allowAnonymousFallback);
    co_return false;
}

// Replaces the current session with the player who owns the external account. It returns false on
// failure and does not throw, so the caller can decide on the fallback. The token is a copy and
// can be exchanged here without affecting the caller's.
Task<bool> NimboBootstrap::SwitchAccountsAsync(TokenProviderPtr tokenProvider, std::optional<Token> token)
{
    if (tokenProvider)
    {
        // The new token is fetched and tested before the session is touched, so a refresh that
        // fails or gives an unusable token returns with the current player still signed in.
        std::optional<Token> fresh;
        std::exception_ptr failure;
        try
        {
            fresh = co_await tokenProvider->GetExternalAuthTokenAsync(CancellationToken::None());
        }
        catch (...)
        {
            failure = std::current_exception();
        }
        if (failure)
        {
            Log::Warning("[Nimbo] External token refresh before switch failed: " + BootFailureMessage(failure), this);
            co_return false;
        }
        if (!IsUsable(fresh))
        {
            Log::Warning("[Nimbo] Refreshed external token for switch is invalid.", this);
            co_return false;
        }
        Log::Info(Format("[Nimbo] Refreshed external token for switch provider={0}.",
                         Auth::AuthProviderName(fresh->Provider())),
                  this);
        // The refreshed token takes the place of the one already used in the link attempt. Without
        // a provider, the caller's token is used as it came.
        token = fresh;
    }
    if (!token)
        co_return false;

    std::exception_ptr failure;
    try
    {
        // The old session goes first, credentials included: if the new sign-in then fails, that anonymous player
        // cannot be reached from this device again.
        if (Engine::Cloud::Auth::IsSignedIn())
        {
            TraceCall("Authentication", "Logout reset sessione");
            Engine::Cloud::Auth::SignOut(true);
        }
        else
        {
            // Even with nobody signed in, a session token from an earlier run may be stored. It is
            // cleared so that the sign-in below starts without it.
            TraceCall("Authentication", "Pulisci session token");
            try
            {
                Engine::Cloud::Auth::ClearSessionToken();
            }
            catch (const std::exception& error)
            {
                // A standard exception from clearing the token is only logged, and the sign-in is
                // still attempted.
                Log::Warning(std::string("[Nimbo] Session reset failed: ") + error.what(), this);
            }
        }
        // Passes false for link: the previous session has been closed, so this has to be a sign-in
        // of its own.
        co_await SignInOrLinkAsync(*token, false);
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    if (failure)
    {
        Log::Warning("[Nimbo] External sign-in after link failure failed: " + BootFailureMessage(failure), this);
        co_return false;
    }
    co_return true;
}

Task<> NimboBootstrap::AnonymousFallbackAsync(bool allowAnonymousFallback)
{
    // Goes on only when the caller allows it, the setting allows it and nobody is signed in. The
    // last test protects a session that outlived a failed link, which a new anonymous player would
    // otherwise replace.
    if (!allowAnonymousFallback || !signInAnonymously || Engine::Cloud::Auth::IsSignedIn())
        co_return;
    std::exception_ptr failure;
    try
    {
        TraceCall("Authentication", "Login anonimo (fallback)");
        co_await Engine::Cloud::Auth::SignInAnonymouslyAsync();
        // Now that there is a player, a remote config fetch skipped earlier for lack of one can
        // take place.
        co_await RefreshRemoteConfigAsync();
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    // Errors end here, so the calling sign-in can still write its trace and return its own result.
    if (failure)
        Log::Warning("[Nimbo] Anonymous fallback failed: " + BootFailureMessage(failure), this);
}

// ---- Manual Google Play Games sign-in ----

Task<NimboBootstrap::GoogleManualSignInResult> NimboBootstrap::SignInWithGooglePlayGamesManuallyAsync()
{
    // The lock makes the test and the start one step, so two callers at the same moment cannot
    // both begin an attempt. While one is running, a second press gets the same task and the same
    // result; once it has completed, the next press starts a new one.
    std::lock_guard lock(_manualLock);
    if (!_manualAttempt || _manualAttempt->IsCompleted())
        _manualAttempt = RunManualGoogleSignInAsync();
    return *_manualAttempt;
}

bool NimboBootstrap::IsManualGoogleSignInInProgress() const
{
    // Takes the same lock as the start, so the stored task is not read while it is being replaced.
    std::lock_guard lock(_manualLock);
    return _manualAttempt && !_manualAttempt->IsCompleted();
}

Task<NimboBootstrap::GoogleManualSignInResult> NimboBootstrap::RunManualGoogleSignInAsync()
{
    // Waits for a running initialization or starts one, since the cloud has to be up before the
    // token can be used.
    co_await InitializeIfNeededAsync(false);
    auto auth = Registered<Auth::IAuthService>();
    if (!auth)
        co_return GoogleManualSignInResult(GoogleManualSignInStatus::NotAvailable, "AuthService not available.");
    // The guest service is ruled out by type, even if it calls itself available, because it stands
    // for playing without an external account.
    if (!auth->IsAvailable() || dynamic_cast<Auth::GuestAuthService*>(auth.get()) != nullptr)
        co_return GoogleManualSignInResult(GoogleManualSignInStatus::NotAvailable,
                                           "AuthService unavailable: " + Engine::Core::TypeRegistry::TypeNameOf(*auth));
    // The auth service must also be the token provider, and for Google Play Games in particular; a
    // service for another platform ends as NotAvailable, before any sign-in window is opened.
    auto provider = std::dynamic_pointer_cast<Auth::IExternalAuthTokenProvider>(auth);
    if (!provider || provider->Provider() != Auth::AuthProvider::GooglePlayGames)
        co_return GoogleManualSignInResult(GoogleManualSignInStatus::NotAvailable,
                                           "Google Play Games token provider unavailable.");
    std::exception_ptr failure;
    try
    {
        // First the platform sign-in, so that the provider has an account from which to issue a
        // token; the cloud link or sign-in follows below.
        co_await auth->SignInAsync(CancellationToken::None());
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    if (failure)
    {
        // A player who closes the sign-in is reported as Cancelled and not as Failed, so the
        // options popup can tell a choice from an error.
        if (IsCancellation(failure))
            co_return GoogleManualSignInResult(GoogleManualSignInStatus::Cancelled, "cancelled");
        co_return GoogleManualSignInResult(GoogleManualSignInStatus::Failed, BootFailureMessage(failure));
    }
    // No anonymous fallback here: the player asked for the Google account, so a failure is
    // reported and no new anonymous player is created in its place.
    if (co_await SignInWithExternalProviderAsync(provider, false))
        co_return GoogleManualSignInResult(GoogleManualSignInStatus::Success, {});
    co_return GoogleManualSignInResult(GoogleManualSignInStatus::Failed, "External sign-in/link returned false.");
}

} // namespace QLX::Playground
