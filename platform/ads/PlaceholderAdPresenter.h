#pragma once

#include "platform/ads/IAdPresenter.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Ads
{

// The model of the window's placeholder ads: a full-screen ad whose close button works once a countdown has run,
// with a "grant reward" button on rewarded ads, and banner strips at the top or bottom. The window draws
// Current() and Banners(), forwards its button presses to Close() and GrantReward(), and calls Update() once per
// frame with the unscaled frame time.
class PlaceholderAdPresenter : public IAdPresenter
{
  public:
    explicit PlaceholderAdPresenter(double closeDelaySeconds = 5.0);

    struct FullScreenAd
    {
        AdPresentation Ad;
        double SecondsUntilClose = 0.0;
        bool RewardGranted = false;
    };
    struct Banner
    {
        AdPresentation Ad;
        BannerPosition Position = BannerPosition::BottomCenter;
    };

    const std::optional<FullScreenAd>& Current() const { return _current; }
    std::vector<Banner> Banners() const { return _banners; }
    bool CanClose() const;
    // The close button; does nothing while the countdown runs.
    void Close();
    // The "grant reward" button of a rewarded ad; once per ad.
    void GrantReward();
    void Update(double unscaledSeconds);

    void ShowFullScreen(const AdPresentation& ad, std::function<void()> onReward,
                        std::function<void()> onClosed) override;
    void ShowBanner(const AdPresentation& ad, BannerPosition position) override;
    void HideBanner(const std::string& adUnitId) override;

  private:
    double _closeDelay;
    std::optional<FullScreenAd> _current;
    std::function<void()> _onReward;
    std::function<void()> _onClosed;
    std::vector<Banner> _banners;
};

} // namespace Engine::Ads
