#pragma once

#include "platform/ads/AdFormat.h"
#include "platform/ads/BannerPosition.h"

#include <functional>
#include <string>

namespace Engine::Ads
{

struct AdPresentation
{
    AdFormat Format = AdFormat::Rewarded;
    std::string AdUnitId;
    std::string Placement;
};

// What shows an ad on screen. The window installs one that draws a placeholder ad with a close button after a
// countdown (and a "grant reward" button on rewarded ads); without one, shows follow the stand-in's script.
class IAdPresenter
{
  public:
    virtual ~IAdPresenter() = default;

    // Calls onReward (rewarded ads, at most once) when the viewer earns the reward and onClosed once when the ad
    // closes. Both on the main thread.
    virtual void ShowFullScreen(const AdPresentation& ad, std::function<void()> onReward,
                                std::function<void()> onClosed) = 0;
    virtual void ShowBanner(const AdPresentation& ad, BannerPosition position) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;
};

} // namespace Engine::Ads
