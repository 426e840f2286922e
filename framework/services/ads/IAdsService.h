/*
 * Defines how the game talks to an ad provider. The show calls return a task with an
 * AdsShowResult, so an ad that cannot be shown can be reported as a status instead of an
 * exception.
 */
#pragma once

#include "framework/core/IService.h"
#include "framework/services/ads/AdsShowResult.h"
#include "platform/engine/CancellationToken.h"
#include "platform/engine/Task.h"

#include <string>

namespace DIVovoziDozo::Services::Ads
{

// Advertising as the game uses it: rewarded, interstitial and banner ads by placement.
class IAdsService : public IService
{
  public:
    // "None" for the fallback.
    virtual std::string ProviderName() const = 0;
    // False does not forbid the show calls: the fallback returns false here and still answers them
    // with Unavailable.
    virtual bool IsAvailable() const = 0;
    virtual bool IsBannerVisible() const = 0;
    virtual Engine::World::Task<> InitializeAsync(Engine::World::CancellationToken token) = 0;
    // Not const, unlike the queries above, so an implementation may update its own state while
    // answering.
    virtual bool CanShowRewarded(const std::string& placementId) = 0;
    virtual Engine::World::Task<AdsShowResult> ShowRewardedAsync(const std::string& placementId,
                                                                 Engine::World::CancellationToken token) = 0;
    virtual Engine::World::Task<AdsShowResult> ShowInterstitialAsync(const std::string& placementId,
                                                                     Engine::World::CancellationToken token) = 0;
    virtual Engine::World::Task<AdsShowResult> ShowBannerAsync(const std::string& placementId,
                                                               AdsBannerPosition position,
                                                               Engine::World::CancellationToken token) = 0;
    // Takes no placement, so callers cannot choose between banners; IsBannerVisible likewise
    // answers for the banner as a whole.
    virtual void HideBanner() = 0;
};

} // namespace DIVovoziDozo::Services::Ads
