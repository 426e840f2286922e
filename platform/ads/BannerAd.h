#pragma once

#include "platform/ads/AdError.h"
#include "platform/ads/BannerPosition.h"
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

// A banner of the SDK stand-in. Load() ends in Loaded (then Displayed when it displays on load) or LoadFailed.
class BannerAd
{
  public:
    class Config
    {
      public:
        class Builder
        {
          public:
            Builder& SetPosition(BannerPosition position);
            Builder& SetDisplayOnLoad(bool displayOnLoad);
            Builder& SetPlacementName(std::string placement);
            Config Build() const;

          private:
            BannerPosition _position = BannerPosition::BottomCenter;
            bool _displayOnLoad = true;
            std::string _placement;
        };

        BannerPosition Position() const { return _position; }
        bool DisplayOnLoad() const { return _displayOnLoad; }
        const std::string& PlacementName() const { return _placement; }

      private:
        friend class Builder;
        BannerPosition _position = BannerPosition::BottomCenter;
        bool _displayOnLoad = true;
        std::string _placement;
    };

    // NotSupportedError when the SDK shape has no banner configuration.
    BannerAd(std::string adUnitId, const Config& config);
    // Bottom centre, displayed on load.
    explicit BannerAd(std::string adUnitId);

    const std::string& AdUnitId() const;
    BannerPosition Position() const;
    void Load();
    std::optional<bool> Show(const std::string& placement);
    // Each exists only in some SDK shapes (NotSupportedError otherwise).
    void Hide();
    void Destroy();
    void Dispose();

    Core::Event<>& Loaded();
    Core::Event<>& Displayed();
    Core::Event<const AdError&>& LoadFailed();
    Core::Event<const AdError&>& DisplayFailed();

  private:
    std::shared_ptr<detail::AdState> _ad;
};

} // namespace Engine::Ads
