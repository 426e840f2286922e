#pragma once

#include "platform/ads/AdError.h"
#include "platform/core/Event.h"

#include <memory>
#include <optional>
#include <string>

namespace Engine::Ads
{

namespace detail
{
struct AdState;
}

// An interstitial ad of the SDK stand-in: as the rewarded ad without a reward; a show closes through the
// scripted closing events (Closed, Hidden and/or Dismissed). Copies share one ad.
class InterstitialAd
{
  public:
    explicit InterstitialAd(std::string adUnitId);

    const std::string& AdUnitId() const;
    void Load();
    bool IsReady() const;
    std::optional<bool> Show(const std::string& placement);
    std::optional<bool> Show();

    Core::Event<>& Loaded();
    Core::Event<const AdError&>& LoadFailed();
    Core::Event<const AdError&>& DisplayFailed();
    Core::Event<>& Closed();
    Core::Event<>& Hidden();
    Core::Event<>& Dismissed();

  private:
    std::shared_ptr<detail::AdState> _ad;
};

} // namespace Engine::Ads
