/*
 * Says which screen edge, top or bottom, a banner sits at.
 */
#pragma once

namespace Engine::Ads
{

enum class BannerPosition
{
    TopCenter,
    BottomCenter
};

} // namespace Engine::Ads
