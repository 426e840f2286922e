#pragma once

#include "framework/services/ads/IAdsService.h"
#include "game/ads/PlexoSdkBinding.h"
#include "game/shared/PlexoAdsSettings.h"
#include "platform/engine/AsyncSemaphore.h"
#include "platform/engine/CancellationTokenSource.h"
#include "platform/engine/TaskCompletionSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace QLX::Playground
{

// The game's advertising service over the ad-mediation SDK, found by name at run time (PlexoSdkBinding): rewarded
// ads, interstitials and a banner. Every show waits for initialisation, passes a one-permit gate of its kind and is
// bounded by a time-out; expected failures are results, never errors. While a rewarded ad or an interstitial is up
// the service holds one reference of the input block. SDK callbacks may come from any thread: each is handed to
// the main thread before it touches the service. Own it through a shared pointer (callbacks hold it weakly).
// Main thread.
class PlexoAdsService : public DIVovoziDozo::Services::Ads::IAdsService,
                        public std::enable_shared_from_this<PlexoAdsService>
{
  public:
    using AdsShowResult = DIVovoziDozo::Services::Ads::AdsShowResult;
    using AdsBannerPosition = DIVovoziDozo::Services::Ads::AdsBannerPosition;
    using CancellationToken = Engine::World::CancellationToken;
    template <class T = void> using Task = Engine::World::Task<T>;

    static constexpr int InitializeTimeoutMilliseconds = 10000;
    static constexpr int ShowTimeoutMilliseconds = 45000;
    static constexpr int BannerShowTimeoutMilliseconds = 15000;
    static constexpr int RewardGraceMilliseconds = 1200;

    explicit PlexoAdsService(PlexoAdsSettings settings);
    ~PlexoAdsService() override;

    std::string ProviderName() const override;
    bool IsAvailable() const override;
    bool IsBannerVisible() const override;
    Task<> InitializeAsync(CancellationToken token) override;
    bool CanShowRewarded(const std::string& placementId) override;
    Task<AdsShowResult> ShowRewardedAsync(const std::string& placementId, CancellationToken token) override;
    Task<AdsShowResult> ShowInterstitialAsync(const std::string& placementId, CancellationToken token) override;
    Task<AdsShowResult> ShowBannerAsync(const std::string& placementId, AdsBannerPosition position,
                                        CancellationToken token) override;
    void HideBanner() override;
    bool CanShowInterstitial(const std::string& placementId);
    bool CanShowBanner(const std::string& placementId) const;

    const PlexoAdsSettings& Settings() const { return _settings; }
    bool IsInitialized() const { return _isInitialized; }
    bool IsRewardedShowing() const { return _rewardedShowing; }
    bool IsInterstitialShowing() const { return _interstitialShowing; }
    bool IsBannerShowing() const { return _bannerShowing; }
    const PlexoSdkBinding& Binding() const { return _binding; }

    // Tests watch where the SDK's events are handled: called before each handler runs.
    static void SetHandlerObserverForTests(std::function<void()> observer);

  private:
    using Arguments = PlexoSdkBinding::Arguments;
    using Handler = void (PlexoAdsService::*)(const Arguments&);

    // The SDK callback that hands the event to the main thread; an event of an ad object the service has dropped
    // meanwhile is ignored there.
    PlexoSdkBinding::Callback Marshal(Handler handler, std::uint64_t objectId);
    bool IsCurrentObject(std::uint64_t objectId) const;

    void HookInitEvents(const PlexoSdkBinding::Type& plexoType);
    void HookRewardedEvents(const PlexoSdkBinding::AdObject& rewardedAd);
    void HookInterstitialEvents(const PlexoSdkBinding::AdObject& interstitialAd);
    void HookBannerEvents(const PlexoSdkBinding::AdObject& bannerAd);
    void Subscribe(const PlexoSdkBinding::AdObject& target, const char* eventName, Handler handler);
    Task<> RunInitializationAsync(CancellationToken token);

    void OnInitSucceeded(const Arguments& args);
    void OnInitFailed(const Arguments& args);
    void OnRewardedLoaded(const Arguments& args);
    void OnRewardedLoadFailed(const Arguments& args);
    void OnRewardedDisplayFailed(const Arguments& args);
    void OnRewardedRewardGranted(const Arguments& args);
    void OnRewardedClosed(const Arguments& args);
    void OnInterstitialLoaded(const Arguments& args);
    void OnInterstitialLoadFailed(const Arguments& args);
    void OnInterstitialDisplayFailed(const Arguments& args);
    void HandleInterstitialClosed(const Arguments& args);
    void OnBannerLoadedOrDisplayed(const Arguments& args);
    void OnBannerFailed(const Arguments& args);

    void SetRewardedInputBlocked(bool blocked);
    void SetInterstitialInputBlocked(bool blocked);
    void ResolveRewardedShow(const AdsShowResult& result);
    void ResolveInterstitialShow(const AdsShowResult& result);
    void ResolveBannerShow(const AdsShowResult& result);
    void StartRewardedCloseGraceWindow();
    void CancelRewardedCloseGrace();
    static Task<> RunRewardedCloseGraceWindow(std::shared_ptr<PlexoAdsService> self, CancellationToken token);
    void EnsureBannerInstance(AdsBannerPosition position, const std::optional<std::string>& placement);
    void DropBanner();
    void Verbose(const std::string& line) const;
    void VerboseWarning(const std::string& line) const;

    PlexoAdsSettings _settings;
    PlexoSdkBinding _binding;
    Engine::World::AsyncSemaphore _initializeGate;
    Engine::World::AsyncSemaphore _rewardedGate;
    Engine::World::AsyncSemaphore _interstitialGate;
    Engine::World::AsyncSemaphore _bannerGate;
    PlexoSdkBinding::AdObject _rewardedAd;
    PlexoSdkBinding::AdObject _interstitialAd;
    PlexoSdkBinding::AdObject _bannerAd;
    bool _rewardedReady = false;
    bool _interstitialReady = false;
    bool _bannerReady = false;
    bool _bannerVisible = false;
    bool _isInitialized = false;
    bool _initEventsHooked = false;
    bool _rewardedShowing = false;
    bool _interstitialShowing = false;
    bool _bannerShowing = false;
    bool _rewardedInputBlocked = false;
    bool _interstitialInputBlocked = false;
    bool _rewardEarned = false;
    bool _rewardedClosedReceived = false;
    AdsBannerPosition _bannerPosition = AdsBannerPosition::Bottom;
    std::optional<std::string> _bannerPlacementName;
    std::optional<Engine::World::TaskCompletionSource<bool>> _initCompletion;
    std::optional<Engine::World::TaskCompletionSource<AdsShowResult>> _rewardedShowCompletion;
    std::optional<Engine::World::TaskCompletionSource<AdsShowResult>> _interstitialShowCompletion;
    std::optional<Engine::World::TaskCompletionSource<AdsShowResult>> _bannerShowCompletion;
    std::optional<Engine::World::CancellationTokenSource> _rewardedCloseGraceCts;
};

} // namespace QLX::Playground
