#pragma once

#include "framework/services/ads/AdsShowResult.h"
#include "platform/core/Event.h"
#include "platform/engine/CancellationTokenSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Engine::Core
{
class FieldList;
}

namespace Engine::UI
{
class UiRect;
}

namespace DIVovoziDozo::Services::Ads
{
class IAdsService;
}

namespace QLX::Playground
{

namespace UI::Store
{
class StorePurchaseUpdate;
}

enum class BannerAnchorMode
{
    AutoFromRectTransform = 0,
    Manual = 1,
};

// Stands for the banner's place on a screen: while enabled the banner shows at the top or the bottom, whichever
// half the element is anchored in; disabled, it is hidden. Finds the ads service even when it is registered late,
// retries failed shows with a growing delay, asks again when the app returns to the foreground, and keeps the
// banner away for a player who bought the removal of ads (checked before every attempt, and at once on the
// purchase). Main thread.
class AdsBannerAnchor : public Engine::World::Component
{
  public:
    using AdsShowResult = DIVovoziDozo::Services::Ads::AdsShowResult;
    using AdsBannerPosition = DIVovoziDozo::Services::Ads::AdsBannerPosition;

    static constexpr float DefaultRetryDelaySeconds = 15.0f;
    static constexpr float DefaultMaxRetryDelaySeconds = 60.0f;
    static constexpr const char* DefaultPlacementName = "main_banner";
    static constexpr const char* DefaultPlacementNameIos = "Main_Menu_ios";

    // Does nothing while a show routine runs; otherwise starts one (not awaited).
    void RequestShow();
    void RequestHide();
    void CancelShowRequest();
    static void TryHideBanner();
    std::optional<std::string> ResolvePlacementName() const;
    AdsBannerPosition ResolvePosition() const;
    bool ShouldRetry(const AdsShowResult& result, std::int32_t attempt) const;
    double CalculateRetryDelaySeconds(std::int32_t attempt) const;
    Engine::World::Task<std::shared_ptr<DIVovoziDozo::Services::Ads::IAdsService>>
    ResolveAdsServiceAsync(Engine::World::CancellationToken token);
    void HandleStorePurchase(UI::Store::StorePurchaseUpdate update);
    void EnsureRetryConfiguration();
    void TryRequestShowOnForeground();
    bool IsShowInFlight() const { return _showInFlight; }

    static const Engine::Core::FieldList& Fields();

    // Settings.
    bool showOnEnable = true;
    bool hideOnDisable = true;
    std::string placementName = DefaultPlacementName;
    std::string placementNameIos = DefaultPlacementNameIos;
    BannerAnchorMode anchorMode = BannerAnchorMode::AutoFromRectTransform;
    AdsBannerPosition manualPosition = AdsBannerPosition::Bottom;
    bool verboseLogs = false;
    float resolveServiceTimeoutSeconds = 12.0f;
    bool retryOnFailure = true;
    float retryDelaySeconds = DefaultRetryDelaySeconds;
    float maxRetryDelaySeconds = DefaultMaxRetryDelaySeconds;
    std::int32_t maxRetryAttempts = 0;
    bool retryOnFocusRegained = true;

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnAppFocus(bool focused) override;
    void OnAppPause(bool paused) override;

  private:
    Engine::World::Task<> ShowAsync(Engine::World::CancellationToken token);
    Engine::World::Task<> RunAttemptsAsync(std::shared_ptr<DIVovoziDozo::Services::Ads::IAdsService> service,
                                           Engine::World::CancellationToken token);

    Engine::World::Ref<Engine::UI::UiRect> _rectTransform;
    std::optional<Engine::World::CancellationTokenSource> _showCts;
    bool _showInFlight = false;
    Engine::Core::Subscription _purchaseSubscription;
};

} // namespace QLX::Playground
