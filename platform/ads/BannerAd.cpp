/*
 * Wraps one shared ad record of the Banner format, which the constructors create and the
 * operations and events go through. Settings are gathered in a Builder, copied out by Build and
 * written into the record when the banner is constructed.
 */
#include "platform/ads/BannerAd.h"

#include "platform/ads/detail/AdOps.h"

namespace Engine::Ads
{

BannerAd::Config::Builder& BannerAd::Config::Builder::SetPosition(BannerPosition position)
{
    _position = position;
    return *this;
}

BannerAd::Config::Builder& BannerAd::Config::Builder::SetDisplayOnLoad(bool displayOnLoad)
{
    _displayOnLoad = displayOnLoad;
    return *this;
}

BannerAd::Config::Builder& BannerAd::Config::Builder::SetPlacementName(std::string placement)
{
    _placement = std::move(placement);
    return *this;
}

// Copies the values and leaves the builder as it was, so it can be changed and built again without
// affecting earlier configurations.
BannerAd::Config BannerAd::Config::Builder::Build() const
{
    Config config;
    config._position = _position;
    config._displayOnLoad = _displayOnLoad;
    config._placement = _placement;
    return config;
}

BannerAd::BannerAd(std::string adUnitId, const Config& config)
{
    // Checked ahead of MakeAd, so a shape without configuration throws before an ad record is
    // created.
    detail::Require(detail::Ads().Shape.BannerHasConfig, "banner configuration");
    _ad = detail::MakeAd(AdFormat::Banner, std::move(adUnitId));
    _ad->Position = config.Position();
    _ad->DisplayOnLoad = config.DisplayOnLoad();
    _ad->Placement = config.PlacementName();
}

// Position, display on load and placement keep the record's own defaults, and no shape flag is
// checked.
BannerAd::BannerAd(std::string adUnitId) : _ad(detail::MakeAd(AdFormat::Banner, std::move(adUnitId))) {}

const std::string& BannerAd::AdUnitId() const
{
    return _ad->AdUnitId;
}

BannerPosition BannerAd::Position() const
{
    return _ad->Position;
}

void BannerAd::Load()
{
    detail::LoadAd(_ad);
}

std::optional<bool> BannerAd::Show(const std::string& placement)
{
    return detail::ShowBannerAd(_ad, placement);
}

void BannerAd::Hide()
{
    detail::Require(detail::Ads().Shape.BannerHasHide, "banner Hide()");
    // Destroy and Dispose use the same helper but pass true.
    detail::HideBannerAd(_ad, false);
}

void BannerAd::Destroy()
{
    detail::Require(detail::Ads().Shape.BannerHasDestroy, "banner Destroy()");
    detail::HideBannerAd(_ad, true);
}

// Ends in the same call as Destroy but has its own flag, so a shape can offer either, both or
// neither.
void BannerAd::Dispose()
{
    detail::Require(detail::Ads().Shape.BannerHasDispose, "banner Dispose()");
    detail::HideBannerAd(_ad, true);
}

// The reference points into the shared record and is valid only while something still holds that
// record.
Core::Event<>& BannerAd::Loaded()
{
    return _ad->Loaded;
}

Core::Event<>& BannerAd::Displayed()
{
    return _ad->Displayed;
}

Core::Event<const AdError&>& BannerAd::LoadFailed()
{
    return _ad->LoadFailed;
}

Core::Event<const AdError&>& BannerAd::DisplayFailed()
{
    return _ad->DisplayFailed;
}

} // namespace Engine::Ads
