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

// A rewarded ad of the SDK stand-in. Load() ends in Loaded or LoadFailed; a show ends in DisplayFailed, or in
// RewardGranted and Closed (in the scripted order), or in Closed alone when the viewer leaves early.
// Copies share one ad.
class RewardedAd
{
  public:
    explicit RewardedAd(std::string adUnitId);

    const std::string& AdUnitId() const;
    void Load();
    // NotSupportedError when the SDK shape has no ready query.
    bool IsReady() const;
    // Accepted flag, or none when the SDK shape's show answers nothing.
    std::optional<bool> Show(const std::string& placement);
    std::optional<bool> Show();

    Core::Event<>& Loaded();
    Core::Event<const AdError&>& LoadFailed();
    Core::Event<const AdError&>& DisplayFailed();
    Core::Event<>& RewardGranted();
    Core::Event<>& Closed();

  private:
    std::shared_ptr<detail::AdState> _ad;
};

} // namespace Engine::Ads
