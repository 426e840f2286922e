/*
 * Groups the ids, names and logging flag of the ads service into one plain value that can be
 * copied and compared.
 */
#pragma once

#include <string>
#include <utility>

namespace QLX::Playground
{

// What the ad-mediation ads service is built from: the app key, the ad units and placements, verbose logging.
struct PlexoAdsSettings
{
    PlexoAdsSettings() = default;
    // Seven strings stand in a row, so the compiler can't catch two that are swapped: the app id
    // comes first, then the ad units as rewarded, interstitial, banner, then the placements in
    // that same order.
    PlexoAdsSettings(std::string appId, std::string rewardedAdUnitId, std::string interstitialAdUnitId,
                     std::string bannerAdUnitId, std::string rewardedPlacementName,
                     std::string interstitialPlacementName, std::string bannerPlacementName, bool verboseLogging)
        : AppId(std::move(appId)), RewardedAdUnitId(std::move(rewardedAdUnitId)),
          InterstitialAdUnitId(std::move(interstitialAdUnitId)), BannerAdUnitId(std::move(bannerAdUnitId)),
          RewardedPlacementName(std::move(rewardedPlacementName)),
          InterstitialPlacementName(std::move(interstitialPlacementName)),
          BannerPlacementName(std::move(bannerPlacementName)), VerboseLogging(verboseLogging)
    {
    }

    std::string AppId;
    std::string RewardedAdUnitId;
    std::string InterstitialAdUnitId;
    std::string BannerAdUnitId;
    std::string RewardedPlacementName;
    std::string InterstitialPlacementName;
    std::string BannerPlacementName;
    bool VerboseLogging = false;

    // Compares each field, text by exact case, so settings that differ only in VerboseLogging are
    // unequal too.
    bool operator==(const PlexoAdsSettings&) const = default;
};

} // namespace QLX::Playground
