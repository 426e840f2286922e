#pragma once

#include "game/shared/PlexoAdsSettings.h"
#include "platform/assets/AssetRef.h"
#include "platform/engine/Component.h"
#include "platform/engine/Task.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Core
{
class FieldList;
}

namespace DIVovoziDozo::Services
{
namespace Ads
{
class IAdsService;
}
namespace Auth
{
class ExternalAuthToken;
class IExternalAuthTokenProvider;
} // namespace Auth
} // namespace DIVovoziDozo::Services

namespace Engine::Cloud
{
class RemoteConfig;
}

namespace QLX::Playground
{

class BoostersConfig;
class ScoringConfig;

// The boot scene's cloud-services bootstrap. When created it makes its booster configuration active, sets the
// economy ids and the remove-ads product ids, and starts its initialisation: the cloud services, the cloud-backed
// economy, analytics and ads services through the framework's registrars, the interstitial orchestrator, and the
// win-coin rewards and interstitial cooldown from remote configuration (at most once per run, and only while the
// player is signed in). It also signs the cloud player in, links or switches it with an external platform token.
// No failure stops the boot. Every step is traced with the source "NimboBootstrap". Main thread.
class NimboBootstrap : public Engine::World::Component
{
  public:
    static constexpr const char* TraceSource = "NimboBootstrap";
    static constexpr const char* AnalyticsTypeName = "DIVovoziDozo.Services.Analytics.NimboAnalyticsService";
    static constexpr const char* AnalyticsModuleName = "DIVovoziDozo.Services.Analytics.Nimbo";

    enum class GoogleManualSignInStatus : std::int32_t
    {
        Success = 0,
        Cancelled = 1,
        NotAvailable = 2,
        Failed = 3,
    };

    class GoogleManualSignInResult
    {
      public:
        GoogleManualSignInResult(GoogleManualSignInStatus status, std::string error)
            : _status(status), _error(std::move(error))
        {
        }
        GoogleManualSignInStatus Status() const { return _status; }
        const std::string& Error() const { return _error; }
        bool IsSuccess() const { return _status == GoogleManualSignInStatus::Success; }

      private:
        GoogleManualSignInStatus _status;
        std::string _error;
    };

    // What the bootstrap asks of the interstitial orchestrator: its cooldown and where it came from.
    class IInterstitialCooldownTarget
    {
      public:
        virtual ~IInterstitialCooldownTarget() = default;
        virtual std::int32_t CooldownSeconds() const = 0;
        virtual void ConfigureCooldown(std::int32_t cooldownSeconds, const std::string& source) = 0;
    };

    // Pieces of the ads and store areas that arrive with them; an empty slot skips its step (traced).
    using AdsServiceFactory =
        std::function<std::shared_ptr<DIVovoziDozo::Services::Ads::IAdsService>(const PlexoAdsSettings&)>;
    // The orchestrator, created on first use; none once the app is quitting.
    using InterstitialOrchestratorProvider = std::function<std::shared_ptr<IInterstitialCooldownTarget>()>;
    static void SetAdsServiceFactory(AdsServiceFactory factory);
    static void SetInterstitialOrchestratorProvider(InterstitialOrchestratorProvider provider);
    static void ResetSlotsForTests();

    NimboBootstrap();
    ~NimboBootstrap() override;

    // Initialises once per run. A second caller while the first is still running awaits the one in flight; a
    // failed start of the cloud services lets the next call start again. Never faults for expected failures.
    Engine::World::Task<> InitializeIfNeededAsync(bool allowAutoAnonymous);
    // Sign in, link or switch the cloud player with the provider's token; true when the cloud player is now tied
    // to it. On failure, with allowAnonymousFallback, an anonymous cloud sign-in follows.
    Engine::World::Task<bool> SignInWithExternalProviderAsync(
        std::shared_ptr<DIVovoziDozo::Services::Auth::IExternalAuthTokenProvider> tokenProvider,
        bool allowAnonymousFallback);
    // The manual Google Play Games sign-in; callers during an attempt share it.
    Engine::World::Task<GoogleManualSignInResult> SignInWithGooglePlayGamesManuallyAsync();
    bool IsManualGoogleSignInInProgress() const;

    // The ads settings for this platform, with the defaults for blank units and placements.
    PlexoAdsSettings BuildAdsSettings() const;

    bool IsInitialized() const { return _initialized; }
    bool RemoteConfigAttempted() const { return _remoteConfigAttempted; }
    bool EconomyPreloadAttempted() const { return _economyPreloadAttempted; }
    // The economy preload started last (none before one started), for callers that wait for it.
    const Engine::World::Task<>& EconomyPreloadTask() const { return _economyPreload; }

    static const Engine::Core::FieldList& Fields();

    // Authored settings.
    bool signInAnonymously = true;
    bool allowAnonymousInEditor = true;
    std::string environmentNameOverride;
    bool registerEconomyService = true;
    bool syncEconomyOnBoot = true;
    bool preloadEconomyOnBoot = false;
    std::string economyCurrencyId = "BOOKMARK";
    std::string timeExtendInventoryId = "TIME_EXTEND";
    std::string timeExtendPurchaseId = "BUY_EXTENDER_TIME";
    bool preloadBoosterConfigOnBoot = true;
    Engine::Assets::AssetRef<BoostersConfig> boostersConfig;
    bool preloadStoreCatalogOnBoot = true;
    // The store catalog's purchase ids in catalog order, as authored; unset until the store area supplies it.
    std::function<std::vector<std::string>()> storeCatalog;
    bool loadScoringRewardsFromRemoteConfig = true;
    Engine::Assets::AssetRef<ScoringConfig> scoringConfig;
    std::string rewardWin3StarsKey = "reward_win_3_stars";
    std::string rewardWin2StarsKey = "reward_win_2_stars";
    std::string rewardWin1StarKey = "reward_win_1_star";
    std::string rewardWin0StarKey = "reward_win_0_star";
    bool loadInterstitialRulesFromRemoteConfig = true;
    std::string interstitialCooldownSecondsKey = "ads_interstitial_cooldown_seconds";
    std::string interstitialOutcomesPerAdKey = "ads_interstitial_outcomes_per_ad";
    bool registerAdsService = true;
    bool initializeAdsOnBoot = true;
    bool verboseAdsLogs = false;
    std::string plexoAppIdAndroid;
    std::string plexoAppIdIos;
    std::string rewardedAdUnitIdAndroid = "zqtm_android_rewarded_01";
    std::string rewardedAdUnitIdIos;
    std::string interstitialAdUnitIdAndroid;
    std::string interstitialAdUnitIdIos;
    std::string bannerAdUnitIdAndroid;
    std::string bannerAdUnitIdIos;
    std::string rewardedPlacementName = "zqtm_android_rewarded";
    std::string rewardedPlacementNameIos = "zqtm_ios_rewarded";
    std::string interstitialPlacementName = "end_screen";
    std::string interstitialPlacementNameIos = "zqtm_ios_interstitial";
    std::string bannerPlacementName = "main_banner";
    std::string bannerPlacementNameIos = "Main_Menu_ios";
    std::vector<std::string> removeAdsProductIds = {"remove_ads"};

  protected:
    void OnCreate() override;

  private:
    using Token = DIVovoziDozo::Services::Auth::ExternalAuthToken;
    using TokenProviderPtr = std::shared_ptr<DIVovoziDozo::Services::Auth::IExternalAuthTokenProvider>;

    Engine::World::Task<> RunInitializationAsync(bool allowAutoAnonymous);
    Engine::World::Task<> SetUpAdsAsync();
    Engine::World::Task<> RefreshRemoteConfigAsync();
    Engine::World::Task<> FetchAndApplyRemoteConfigAsync();
    void ApplyScoringRewards(const Engine::Cloud::RemoteConfig& config);
    void ApplyInterstitialCooldown(const Engine::Cloud::RemoteConfig& config);
    void StartEconomyPreload();
    Engine::World::Task<> RunEconomyPreloadAsync();

    Engine::World::Task<bool> SignInOrLinkAsync(const Token& token, bool link);
    Engine::World::Task<bool> SwitchAccountsAsync(TokenProviderPtr tokenProvider, std::optional<Token> token);
    Engine::World::Task<> AnonymousFallbackAsync(bool allowAnonymousFallback);
    Engine::World::Task<GoogleManualSignInResult> RunManualGoogleSignInAsync();
    void RecordSignedInPlayer(const std::string& source);

    void Mark(const std::string& step, const std::string& details = {}) const;
    void Warn(const std::string& step, const std::string& details = {}) const;
    void TraceCall(const std::string& service, const std::string& reason) const;

    bool _initialized = false;
    bool _remoteConfigAttempted = false;
    bool _economyPreloadAttempted = false;
    Engine::World::Task<> _initialization;
    Engine::World::Task<> _economyPreload;

    mutable std::mutex _manualLock;
    std::optional<Engine::World::Task<GoogleManualSignInResult>> _manualAttempt;
};

} // namespace QLX::Playground
