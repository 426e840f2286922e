/*
 * Offers a rewarded ad as a handle on one shared AdState, with the work done by the detail
 * functions. The event getters return references into that state, so a listener added through one
 * copy hears shows started from another.
 */
#include "platform/ads/RewardedAd.h"

#include "platform/ads/detail/AdOps.h"

namespace Engine::Ads
{

RewardedAd::RewardedAd(std::string adUnitId) : _ad(detail::MakeAd(AdFormat::Rewarded, std::move(adUnitId))) {}

const std::string& RewardedAd::AdUnitId() const
{
    return _ad->AdUnitId;
}

void RewardedAd::Load()
{
    detail::LoadAd(_ad);
}

bool RewardedAd::IsReady() const
{
    detail::Require(detail::Ads().Shape.HasIsReady, "IsReady()");
    // An ad loaded again during its own show is ready but cannot be shown until that show ends.
    return _ad->Ready && !_ad->Showing;
}

std::optional<bool> RewardedAd::Show(const std::string& placement)
{
    // Checked first, so an overload the SDK shape lacks is not counted as a show.
    detail::Require(detail::Ads().Shape.ShowTakesPlacement, "Show(placement)");
    return detail::ShowFullScreenAd(_ad, placement);
}

std::optional<bool> RewardedAd::Show()
{
    detail::Require(detail::Ads().Shape.ShowWithoutPlacement, "Show()");
    return detail::ShowFullScreenAd(_ad, "");
}

Core::Event<>& RewardedAd::Loaded()
{
    return _ad->Loaded;
}

Core::Event<const AdError&>& RewardedAd::LoadFailed()
{
    return _ad->LoadFailed;
}

Core::Event<const AdError&>& RewardedAd::DisplayFailed()
{
    return _ad->DisplayFailed;
}

Core::Event<>& RewardedAd::RewardGranted()
{
    return _ad->RewardGranted;
}

Core::Event<>& RewardedAd::Closed()
{
    return _ad->Closed;
}

} // namespace Engine::Ads
