/*
 * Implements the ad interface with constant answers and no fields, so no call can change what a
 * later one returns. The game can therefore use the same calls with or without a real provider.
 */
#pragma once

#include "framework/services/ads/IAdsService.h"

namespace DIVovoziDozo::Services::Ads
{

// No ads: every show answers Unavailable at once, nothing fails.
class NullAdsService : public IAdsService
{
  public:
    std::string ProviderName() const override { return "None"; }
    bool IsAvailable() const override { return false; }
    bool IsBannerVisible() const override { return false; }
    Engine::World::Task<> InitializeAsync(Engine::World::CancellationToken token) override;
    // False for any placement, in step with ShowRewardedAsync, which would answer Unavailable.
    bool CanShowRewarded(const std::string&) override { return false; }
    Engine::World::Task<AdsShowResult> ShowRewardedAsync(const std::string& placementId,
                                                         Engine::World::CancellationToken token) override;
    Engine::World::Task<AdsShowResult> ShowInterstitialAsync(const std::string& placementId,
                                                             Engine::World::CancellationToken token) override;
    Engine::World::Task<AdsShowResult> ShowBannerAsync(const std::string& placementId, AdsBannerPosition position,
                                                       Engine::World::CancellationToken token) override;
    // No banner is ever shown, so there is nothing to hide and callers need not ask
    // IsBannerVisible first.
    void HideBanner() override {}
};

} // namespace DIVovoziDozo::Services::Ads
