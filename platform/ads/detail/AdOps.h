#pragma once

#include "platform/ads/detail/AdsState.h"

#include <memory>
#include <optional>
#include <string>

namespace Engine::Ads::detail
{

std::shared_ptr<AdState> MakeAd(AdFormat format, std::string adUnitId);
void LoadAd(const std::shared_ptr<AdState>& ad);
// Rewarded and interstitial shows; the answer per the SDK shape (none when its show answers nothing).
std::optional<bool> ShowFullScreenAd(const std::shared_ptr<AdState>& ad, const std::string& placement);
std::optional<bool> ShowBannerAd(const std::shared_ptr<AdState>& ad, const std::string& placement);
void HideBannerAd(const std::shared_ptr<AdState>& ad, bool destroy);

} // namespace Engine::Ads::detail
