#pragma once

namespace Engine::Ads
{

enum class AdFormat
{
    Rewarded,
    Interstitial,
    Banner
};

// Member name ("Rewarded", "Interstitial", "Banner").
const char* AdFormatName(AdFormat format);

} // namespace Engine::Ads
