#pragma once

#include "platform/ads/PlaceholderAdPresenter.h"

#include <memory>

namespace Engine::World
{
class SceneObject;
}

namespace Engine::Ads
{

// The window's placeholder for banners: a strip saying "Ad banner" along the top or the bottom edge for each banner
// the presenter shows, on its own overlay canvas under the full-screen placeholder ad. The placeholder ad view's
// frame hook keeps it in step with the presenter.
class PlaceholderBannerView
{
  public:
    static constexpr int kSortingOrder = 30050;

    // Makes, rebuilds or removes the strips so they match the presenter's banners.
    static void Sync(const PlaceholderAdPresenter& presenter);
    // The overlay holding the strips; none while no banner shows.
    static World::SceneObject* Root();
    static void Remove();
};

} // namespace Engine::Ads
