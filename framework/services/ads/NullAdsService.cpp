/*
 * Answers ad requests with tasks that are already finished, so no work is started and there is
 * nothing to cancel. The tokens are unread: even a cancelled one gives Unavailable, not Cancelled.
 */
#include "framework/services/ads/NullAdsService.h"

namespace DIVovoziDozo::Services::Ads
{

using Engine::World::Task;

Task<> NullAdsService::InitializeAsync(Engine::World::CancellationToken)
{
    // Initialising succeeds although there are no ads; callers learn that from IsAvailable.
    return Task<>::CompletedTask();
}

Task<AdsShowResult> NullAdsService::ShowRewardedAsync(const std::string&, Engine::World::CancellationToken)
{
    // The show calls share one status, so the text tells which kind of ad was asked for.
    return Task<AdsShowResult>::FromResult(AdsShowResult::Unavailable("Rewarded ads unavailable."));
}

Task<AdsShowResult> NullAdsService::ShowInterstitialAsync(const std::string&, Engine::World::CancellationToken)
{
    return Task<AdsShowResult>::FromResult(AdsShowResult::Unavailable("Interstitial ads unavailable."));
}

Task<AdsShowResult> NullAdsService::ShowBannerAsync(const std::string&, AdsBannerPosition,
                                                    Engine::World::CancellationToken)
{
    return Task<AdsShowResult>::FromResult(AdsShowResult::Unavailable("Banner ads unavailable."));
}

} // namespace DIVovoziDozo::Services::Ads
