/*
 * Gives the game an interstitial as a thin handle: loading and showing go to the detail functions,
 * and the event getters return references into one shared AdState. Show returns at most an
 * accepted flag; how the show ended arrives later through those events.
 */
#include "platform/ads/InterstitialAd.h"

#include "platform/ads/detail/AdOps.h"

namespace Engine::Ads
{

InterstitialAd::InterstitialAd(std::string adUnitId) : _ad(detail::MakeAd(AdFormat::Interstitial, std::move(adUnitId)))
{
}

const std::string& InterstitialAd::AdUnitId() const
{
    return _ad->AdUnitId;
}

void InterstitialAd::Load()
{
    detail::LoadAd(_ad);
}

bool InterstitialAd::IsReady() const
{
    detail::Require(detail::Ads().Shape.HasIsReady, "IsReady()");
    // Both flags count, because Load() during a show can make the ad ready again while the earlier
    // show is still open. Ready then holds, but a new show would be turned down until Showing
    // clears.
    return _ad->Ready && !_ad->Showing;
}

std::optional<bool> InterstitialAd::Show(const std::string& placement)
{
    detail::Require(detail::Ads().Shape.ShowTakesPlacement, "Show(placement)");
    return detail::ShowFullScreenAd(_ad, placement);
}

std::optional<bool> InterstitialAd::Show()
{
    detail::Require(detail::Ads().Shape.ShowWithoutPlacement, "Show()");
    return detail::ShowFullScreenAd(_ad, "");
}

Core::Event<>& InterstitialAd::Loaded()
{
    return _ad->Loaded;
}

Core::Event<const AdError&>& InterstitialAd::LoadFailed()
{
    return _ad->LoadFailed;
}

Core::Event<const AdError&>& InterstitialAd::DisplayFailed()
{
    return _ad->DisplayFailed;
}

Core::Event<>& InterstitialAd::Closed()
{
    return _ad->Closed;
}

Core::Event<>& InterstitialAd::Hidden()
{
    return _ad->Hidden;
}

Core::Event<>& InterstitialAd::Dismissed()
{
    return _ad->Dismissed;
}

} // namespace Engine::Ads
