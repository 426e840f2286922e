#pragma once

#include "framework/services/ads/AdsShowResult.h"
#include "game/shared/PlexoAdsSettings.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Core::Reflection
{
struct ReflectedType;
struct ConstructorInfo;
struct ParameterInfo;
} // namespace Engine::Core::Reflection

namespace QLX::Playground
{

// Reaches the ad-mediation SDK without linking against it: its types by full name at run time, its ad objects
// through whichever constructor fits, its operations by name and its events whatever their handler types. Several
// SDK shapes are accepted (initialisation signatures, constructors with and without a configuration, positions as
// an enumeration or as static values, optional operations); anything missing answers none or false, so the ads
// service can report ads unavailable. Nothing is cached: every call looks its members up again.
class PlexoSdkBinding
{
  public:
    using Type = std::shared_ptr<const Engine::Core::Reflection::ReflectedType>;
    using Value = std::any;
    using Arguments = std::vector<std::any>;
    using Callback = std::function<void(const Arguments&)>;
    using AdsBannerPosition = DIVovoziDozo::Services::Ads::AdsBannerPosition;

    static constexpr const char* EntryTypeName = "Plexo.PlexoSdk";
    static constexpr const char* RewardedTypeName = "Plexo.PlexoRewardedAd";
    static constexpr const char* InterstitialTypeName = "Plexo.PlexoInterstitialAd";
    static constexpr const char* BannerTypeName = "Plexo.PlexoBannerAd";
    static constexpr const char* BannerPositionTypeName = "Plexo.PlexoBannerPosition";
    static constexpr const char* InitializeMethod = "Initialize";
    static constexpr const char* InitSucceededEvent = "InitSucceeded";
    static constexpr const char* InitFailedEvent = "InitFailed";
    static constexpr const char* BannerConfigName = "Config";
    static constexpr const char* BannerConfigBuilderName = "Builder";
    static constexpr const char* TopCenterName = "TopCenter";
    static constexpr const char* BottomCenterName = "BottomCenter";

    // An SDK object with the type it was made from; id 0 is none.
    struct AdObject
    {
        std::uint64_t Id = 0;
        Value Instance;
        Type ObjectType;
        explicit operator bool() const { return Id != 0; }
    };

    // One attached handler. Target 0 is a static event of the entry type.
    struct EventSubscription
    {
        std::uint64_t Target = 0;
        Value TargetInstance;
        Type DeclaringType;
        std::string EventInfo;
        Value Handler;
        Value Attachment;
    };

    explicit PlexoSdkBinding(PlexoAdsSettings settings);

    Type ResolveType(std::string_view typeName) const;
    AdObject CreateAdInstance(std::string_view typeName, const std::string& adUnitId);
    AdObject InstantiateWithAdUnit(const Type& type, const std::string& adUnitId, const Value& config);
    bool TryBuildConstructorArguments(const Engine::Core::Reflection::ConstructorInfo& constructor,
                                      const std::string& adUnitId, const Value& config, Arguments& args) const;
    AdObject CreateBannerAdInstance(const std::string& adUnitId, AdsBannerPosition position,
                                    const std::optional<std::string>& placementName);
    Value BuildBannerConfig(const Type& bannerType, AdsBannerPosition position,
                            const std::optional<std::string>& placementName) const;
    Value ResolvePlatformBannerPosition(const Type& bannerPositionType, AdsBannerPosition position) const;
    Value TryGetStaticFieldValue(const Type& declaringType, std::string_view fieldName) const;
    bool TrySubscribeEvent(const AdObject& target, const Type& declaringType, std::string_view eventName,
                           Callback callback);
    Value BuildForwarder(const Type& delegateType, Callback callback) const;
    void TryClearSubscriptions(const AdObject& target);
    static std::string ExtractMessage(const Arguments& args);
    bool TryInvokeNoArgMethod(const AdObject& target, std::string_view methodName) const;
    bool TryQueryReady(const AdObject& adObject, bool fallbackReady) const;
    bool TryShowAd(const AdObject& adObject, const std::optional<std::string>& placementName) const;
    bool TryShowBannerAd(const AdObject& bannerAd, const std::optional<std::string>& placementName) const;
    void TryHideBannerAd(const AdObject& bannerAd) const;
    bool TryLoad(const AdObject& adObject) const;
    static std::optional<std::string> NormalizePlacementName(std::string_view placementName);
    // False when the entry type offers no initialisation of a known shape (nothing was called).
    bool TryInitializePlexoSdk(const Type& plexoType) const;
    Value BuildAdFormats(const Type& adFormatType) const;
    Value ParseEnumValue(const Type& enumType, std::string_view expectedName) const;

    const std::vector<EventSubscription>& Subscriptions() const { return _subscriptions; }

  private:
    bool IsNonNullableValueType(const std::string& typeName) const;
    bool Accepts(const Engine::Core::Reflection::ParameterInfo& parameter, const Value& value) const;

    PlexoAdsSettings _settings;
    std::vector<EventSubscription> _subscriptions;
    std::uint64_t _nextObjectId = 1;
};

} // namespace QLX::Playground
