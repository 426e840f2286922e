/*
 * Keeps the state of one full-screen ad and a list of banners, and draws nothing itself.
 * ShowFullScreen stores the ad, its countdown and two callbacks; Update counts down, and Close
 * takes effect once zero is reached.
 */
#include "platform/ads/PlaceholderAdPresenter.h"

#include <algorithm>
#include <cmath>

namespace Engine::Ads
{

// Negative, NaN and infinite delays all become 0, which lets the ad close at once; an infinite
// countdown would never end.
PlaceholderAdPresenter::PlaceholderAdPresenter(double closeDelaySeconds)
    : _closeDelay(std::isfinite(closeDelaySeconds) ? std::max(0.0, closeDelaySeconds) : 0.0)
{
}

bool PlaceholderAdPresenter::CanClose() const
{
    return _current && _current->SecondsUntilClose <= 0.0;
}

void PlaceholderAdPresenter::Close()
{
    if (!CanClose())
        return;
    // The slot is emptied before the callback runs, so a callback that shows another ad does not
    // have it wiped afterwards.
    auto onClosed = std::move(_onClosed);
    _current.reset();
    _onReward = nullptr;
    _onClosed = nullptr;
    if (onClosed)
        onClosed();
}

void PlaceholderAdPresenter::GrantReward()
{
    if (!_current || _current->Ad.Format != AdFormat::Rewarded || _current->RewardGranted)
        return;
    // Set before the callback, so a nested call returns early.
    _current->RewardGranted = true;
    if (_onReward)
        _onReward();
}

void PlaceholderAdPresenter::Update(double unscaledSeconds)
{
    if (_current && std::isfinite(unscaledSeconds) && unscaledSeconds > 0.0)
        _current->SecondsUntilClose = std::max(0.0, _current->SecondsUntilClose - unscaledSeconds);
}

void PlaceholderAdPresenter::ShowFullScreen(const AdPresentation& ad, std::function<void()> onReward,
                                            std::function<void()> onClosed)
{
    // A new ad replaces one still up: the old one counts as closed.
    if (_current && _onClosed)
        _onClosed();
    _current = FullScreenAd{ad, _closeDelay, false};
    _onReward = std::move(onReward);
    _onClosed = std::move(onClosed);
}

void PlaceholderAdPresenter::ShowBanner(const AdPresentation& ad, BannerPosition position)
{
    // Keeps one banner per ad unit id; showing it again replaces its position.
    HideBanner(ad.AdUnitId);
    _banners.push_back({ad, position});
}

void PlaceholderAdPresenter::HideBanner(const std::string& adUnitId)
{
    std::erase_if(_banners, [&](const Banner& b) { return b.Ad.AdUnitId == adUnitId; });
}

} // namespace Engine::Ads
