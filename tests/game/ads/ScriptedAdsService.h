#pragma once

#include "framework/services/ads/IAdsService.h"
#include "platform/engine/TaskCompletionSource.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace QLX::Playground::Testing
{

// An ads service whose answers the test gives: a fixed result, or a pending show the test completes by hand.
class ScriptedAdsService : public DIVovoziDozo::Services::Ads::IAdsService
{
  public:
    using AdsShowResult = DIVovoziDozo::Services::Ads::AdsShowResult;
    using AdsBannerPosition = DIVovoziDozo::Services::Ads::AdsBannerPosition;

    std::string ProviderName() const override { return "Scripted"; }
    bool IsAvailable() const override { return available; }
    bool IsBannerVisible() const override { return bannerVisible; }
    Engine::World::Task<> InitializeAsync(Engine::World::CancellationToken) override
    {
        return Engine::World::Task<>::CompletedTask();
    }
    bool CanShowRewarded(const std::string&) override { return rewardedReady; }

    Engine::World::Task<AdsShowResult> ShowRewardedAsync(const std::string& placementId,
                                                         Engine::World::CancellationToken token) override
    {
        rewardedPlacements.push_back(placementId);
        return Answer(token);
    }
    Engine::World::Task<AdsShowResult> ShowInterstitialAsync(const std::string& placementId,
                                                             Engine::World::CancellationToken token) override
    {
        interstitialPlacements.push_back(placementId);
        return Answer(token);
    }
    Engine::World::Task<AdsShowResult> ShowBannerAsync(const std::string& placementId, AdsBannerPosition position,
                                                       Engine::World::CancellationToken token) override
    {
        bannerRequests.push_back({placementId, position});
        if (bannerResults.empty())
            return Answer(token);
        AdsShowResult next = bannerResults.front();
        bannerResults.erase(bannerResults.begin());
        if (next.IsSuccess())
            bannerVisible = true;
        return Engine::World::Task<AdsShowResult>::FromResult(next);
    }
    void HideBanner() override
    {
        ++hideBannerCalls;
        bannerVisible = false;
    }

    // Completes the pending show.
    void Finish(const AdsShowResult& result) { pending.TrySetResult(result); }

    bool available = true;
    bool bannerVisible = false;
    bool rewardedReady = true;
    // Answered at once when set; otherwise the show waits for Finish (or answers Cancelled with its token).
    std::optional<AdsShowResult> result;
    // Thrown from inside the show when set.
    std::optional<std::string> throwMessage;
    // A cancelled pending show ends as cancelled (an error for the awaiter) instead of with a Cancelled result.
    bool cancellationRaises = false;
    // Banner shows answer these in turn (then wait like the others).
    std::vector<AdsShowResult> bannerResults;
    std::vector<std::string> rewardedPlacements;
    std::vector<std::string> interstitialPlacements;
    struct BannerRequest
    {
        std::string placement;
        AdsBannerPosition position;
    };
    std::vector<BannerRequest> bannerRequests;
    int hideBannerCalls = 0;
    Engine::World::TaskCompletionSource<AdsShowResult> pending;

  private:
    Engine::World::Task<AdsShowResult> Answer(Engine::World::CancellationToken token)
    {
        if (throwMessage)
            throw std::runtime_error(*throwMessage);
        if (result)
            return Engine::World::Task<AdsShowResult>::FromResult(*result);
        pending = {};
        auto source = pending;
        const bool raise = cancellationRaises;
        token.Register(
            [source, raise]
            {
                if (raise)
                    source.TrySetCanceled();
                else
                    source.TrySetResult(AdsShowResult::Cancelled("Scripted show cancelled."));
            });
        return pending.Task();
    }
};

} // namespace QLX::Playground::Testing
