#pragma once

namespace Engine::Ads
{

// Publishes the SDK stand-in's types, constructors, operations, events and values by name (Core::Reflection) in
// the shape AdsStandIn was given, the way a real SDK is found by a game that does not link against it. A shape
// without the SDK publishes nothing. Publishing again replaces the earlier surface.
class AdSdkSurface
{
  public:
    static constexpr const char* Module = "Plexo.Runtime";
    static constexpr const char* EntryType = "Plexo.PlexoSdk";
    static constexpr const char* RewardedType = "Plexo.PlexoRewardedAd";
    static constexpr const char* InterstitialType = "Plexo.PlexoInterstitialAd";
    static constexpr const char* BannerType = "Plexo.PlexoBannerAd";
    static constexpr const char* BannerConfigType = "Plexo.PlexoBannerAd+Config";
    static constexpr const char* BannerConfigBuilderType = "Plexo.PlexoBannerAd+Config+Builder";
    static constexpr const char* BannerPositionType = "Plexo.PlexoBannerPosition";
    static constexpr const char* AdFormatType = "Plexo.PlexoAdFormat";
    static constexpr const char* ErrorType = "Plexo.PlexoError";
    static constexpr const char* ActionType = "Plexo.PlexoAction";
    static constexpr const char* ErrorActionType = "Plexo.PlexoErrorAction";

    static void Publish();
    static void Withdraw();
};

} // namespace Engine::Ads
