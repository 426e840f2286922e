/*
 * Runs one cancellable show routine at a time for the banner. Enabling the component, a return to
 * the foreground or a direct call leads to RequestShow, which starts ShowAsync; that finds the ads
 * service and hands it to RunAttemptsAsync, which loops until a show succeeds or a rule ends it.
 * _showInFlight keeps a second routine from starting, while _showCts is the handle by which
 * hiding, disabling or a purchase stops the running one. The small Resolve, ShouldRetry and
 * Calculate methods hold the decisions the loop takes.
 */
#include "game/ads/AdsBannerAnchor.h"

#include "framework/core/ServicesLocator.h"
#include "framework/services/ads/IAdsService.h"
#include "game/ads/AdsServiceResolver.h"
#include "game/ads/AdsShowStatusName.h"
#include "game/shared/GameAdsProductIds.h"
#include "game/shared/StorePurchaseEvents.h"
#include "game/state/LevelProgressStore.h"
#include "platform/app/App.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/Tasks.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace QLX::Playground
{

namespace
{

using DIVovoziDozo::Services::Ads::AdsShowStatus;
using DIVovoziDozo::Services::Ads::IAdsService;
using Engine::World::CancellationToken;
using Engine::World::Task;

bool AdsRemoved()
{
    // Asked anew on each call, with no copy kept here, so a purchase stored while the routine
    // waits is noticed by its next attempt.
    return QLX::Runtime::LevelProgressStore::LoadLocalOnly().adsRemoved;
}

} // namespace

const Engine::Core::FieldList& AdsBannerAnchor::Fields()
{
    using A = AdsBannerAnchor;
    using Engine::Core::FieldFlags;
    // Built on the first call and shared by later ones. A new setting has to be added here as well
    // as in the header to be part of the list.
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<A>()
            .Add("showOnEnable", &A::showOnEnable, FieldFlags::Authored)
            .Add("hideOnDisable", &A::hideOnDisable, FieldFlags::Authored)
            .Add("placementName", &A::placementName, FieldFlags::Authored)
            .Add("placementNameIos", &A::placementNameIos, FieldFlags::Authored)
            .Add("anchorMode", &A::anchorMode, FieldFlags::Authored)
            .Add("manualPosition", &A::manualPosition, FieldFlags::Authored)
            .Add("verboseLogs", &A::verboseLogs, FieldFlags::Authored)
            .Add("resolveServiceTimeoutSeconds", &A::resolveServiceTimeoutSeconds, FieldFlags::Authored)
            .Add("retryOnFailure", &A::retryOnFailure, FieldFlags::Authored)
            .Add("retryDelaySeconds", &A::retryDelaySeconds, FieldFlags::Authored)
            .Add("maxRetryDelaySeconds", &A::maxRetryDelaySeconds, FieldFlags::Authored)
            .Add("maxRetryAttempts", &A::maxRetryAttempts, FieldFlags::Authored)
            .Add("retryOnFocusRegained", &A::retryOnFocusRegained, FieldFlags::Authored)
            .Method("RequestShow", &A::RequestShow)
            .Method("RequestHide", &A::RequestHide);
    return list;
}

void AdsBannerAnchor::OnCreate()
{
    // The cast gives null when the object's transform is not a UiRect; ResolvePosition then falls
    // back to manualPosition.
    _rectTransform = dynamic_cast<Engine::UI::UiRect*>(&Transform());
    EnsureRetryConfiguration();
}

void AdsBannerAnchor::OnEnable()
{
    _purchaseSubscription =
        UI::Store::StorePurchaseEvents::Purchased().Add(this, &AdsBannerAnchor::HandleStorePurchase);
    if (showOnEnable)
        RequestShow();
}

void AdsBannerAnchor::OnDisable()
{
    // The subscription goes first, then the running routine, then the banner. With hideOnDisable
    // off, a banner already on screen stays, but pending retries still end here.
    UI::Store::StorePurchaseEvents::Purchased().Remove(_purchaseSubscription);
    _purchaseSubscription = {};
    CancelShowRequest();
    if (hideOnDisable)
        TryHideBanner();
}

void AdsBannerAnchor::OnAppFocus(bool focused)
{
    if (focused)
        TryRequestShowOnForeground();
}

void AdsBannerAnchor::OnAppPause(bool paused)
{
    if (!paused)
        TryRequestShowOnForeground();
}

void AdsBannerAnchor::EnsureRetryConfiguration()
{
    // A component saved before the retry settings existed has every one of them cleared.
    if (!retryOnFailure && !retryOnFocusRegained && retryDelaySeconds <= 0.0f && maxRetryDelaySeconds <= 0.0f &&
        maxRetryAttempts == 0)
    {
        // Both flags must be off and all three numbers cleared to get here, so a component that
        // only has retryOnFailure switched off keeps that choice.
        retryDelaySeconds = DefaultRetryDelaySeconds;
        maxRetryDelaySeconds = DefaultMaxRetryDelaySeconds;
        retryOnFailure = true;
        retryOnFocusRegained = true;
        Engine::Core::Log::Info("[AdsBannerAnchor] Applied legacy retry defaults.", this);
    }
    if (retryDelaySeconds <= 0.0f)
        retryDelaySeconds = DefaultRetryDelaySeconds;
    if (maxRetryDelaySeconds <= 0.0f)
        maxRetryDelaySeconds = DefaultMaxRetryDelaySeconds;
    // The order matters: the delay is settled first, then the maximum is raised to at least that
    // delay. A delay of 0.5 becomes 1, and a delay of 90 with a maximum of 60 gives a maximum of
    // 90.
    retryDelaySeconds = std::max(1.0f, retryDelaySeconds);
    maxRetryDelaySeconds = std::max(maxRetryDelaySeconds, retryDelaySeconds);
}

void AdsBannerAnchor::RequestShow()
{
    if (_showInFlight)
        return;
    // The previous routine has ended by now, but its token source is still held, so it is
    // cancelled and disposed before a new one takes its place.
    CancelShowRequest();
    _showCts.emplace();
    ShowAsync(_showCts->Token()).Forget();
}

void AdsBannerAnchor::RequestHide()
{
    CancelShowRequest();
    TryHideBanner();
}

void AdsBannerAnchor::CancelShowRequest()
{
    if (!_showCts)
        return;
    // The source is taken out of the field before it is cancelled, so code that Cancel sets
    // running finds _showCts already empty and a nested call returns at once.
    Engine::World::CancellationTokenSource cts = *_showCts;
    _showCts.reset();
    cts.Cancel();
    cts.Dispose();
}

void AdsBannerAnchor::TryHideBanner()
{
    // A single lookup without waiting: when no service is registered yet, the call does nothing.
    std::shared_ptr<IAdsService> service;
    if (DIVovoziDozo::ServicesLocator::TryGet(service) && service)
        service->HideBanner();
}

std::optional<std::string> AdsBannerAnchor::ResolvePlacementName() const
{
    const std::string& configured =
        Engine::App::App::Platform() == Engine::App::AppPlatform::iOS ? placementNameIos : placementName;
    // A name of nothing but spaces counts as not set. There is no fallback to the other platform's
    // name.
    std::string trimmed = Engine::Core::Strings::Trim(configured);
    if (trimmed.empty())
        return std::nullopt;
    return trimmed;
}

AdsBannerAnchor::AdsBannerPosition AdsBannerAnchor::ResolvePosition() const
{
    const Engine::UI::UiRect* rect = _rectTransform.Get();
    if (anchorMode == BannerAnchorMode::Manual || rect == nullptr)
        return manualPosition;
    // The middle of the vertical anchors decides. Anchors 0 and 0 give 0, the bottom; 1 and 1 give
    // 1, the top; an element stretched from 0 to 1 gives exactly 0.5 and goes to the top.
    const float middle = (rect->AnchorMin().y + rect->AnchorMax().y) * 0.5f;
    return middle >= 0.5f ? AdsBannerPosition::Top : AdsBannerPosition::Bottom;
}

bool AdsBannerAnchor::ShouldRetry(const AdsShowResult& result, std::int32_t attempt) const
{
    // A limit of 0 means no limit. With a limit of 3, attempts 1 and 2 may be followed by another
    // and attempt 3 is the last.
    if (!retryOnFailure || (maxRetryAttempts > 0 && attempt >= maxRetryAttempts))
        return false;
    // Only these two results are worth another try; Unavailable and Cancelled end the routine.
    return result.Status() == AdsShowStatus::NotReady || result.Status() == AdsShowStatus::Failed;
}

double AdsBannerAnchor::CalculateRetryDelaySeconds(std::int32_t attempt) const
{
    const double base = std::max(1.0, static_cast<double>(retryDelaySeconds));
    const double cap = std::max(static_cast<double>(maxRetryDelaySeconds), base);
    // The delay doubles per attempt, and the exponent stops at 4, so it never passes 16 times the
    // base. With the defaults of 15 and 60, attempts 1, 2 and 3 wait 15, 30 and 60 seconds, and
    // attempt 4 would give 120 but is held at 60.
    const int exponent = std::clamp(attempt - 1, 0, 4);
    return std::min(base * std::pow(2.0, exponent), cap);
}

Task<std::shared_ptr<IAdsService>> AdsBannerAnchor::ResolveAdsServiceAsync(CancellationToken token)
{
    // The qualified name is needed: unqualified, it would find this member instead of the free
    // function.
    return QLX::Playground::ResolveAdsServiceAsync(resolveServiceTimeoutSeconds, token);
}

void AdsBannerAnchor::HandleStorePurchase(UI::Store::StorePurchaseUpdate update)
{
    if (!GameAdsProductIds::IsRemoveAdsProduct(update.PurchaseId()))
        return;
    // Cancelling comes before hiding, so that a waiting retry does not bring the banner back.
    CancelShowRequest();
    TryHideBanner();
}

void AdsBannerAnchor::TryRequestShowOnForeground()
{
    // Focus and pause events can both report the same return to the app; the in-flight check stops
    // the second while the first show is running. An anchor with showOnEnable off is not shown
    // from here.
    if (!retryOnFocusRegained || !showOnEnable || _showInFlight || AdsRemoved())
        return;
    std::shared_ptr<IAdsService> service;
    if (DIVovoziDozo::ServicesLocator::TryGet(service) && service && service->IsBannerVisible())
        return;
    RequestShow();
}

Task<> AdsBannerAnchor::ShowAsync(CancellationToken token)
{
    _showInFlight = true;
    try
    {
        std::shared_ptr<IAdsService> service = co_await ResolveAdsServiceAsync(token);
        if (!service)
            Engine::Core::Log::Warning("[AdsBannerAnchor] Ads service not resolved from ServicesLocator.", this);
        else
            co_await RunAttemptsAsync(service, token);
    }
    catch (const Engine::Core::OperationCanceledError&)
    {
    }
    catch (const std::exception& error)
    {
        Engine::Core::Log::Exception(error, this);
    }
    // Reached after a normal end, a cancellation or a logged error alike. If the flag stayed set,
    // RequestShow would refuse every later request.
    _showInFlight = false;
}

Task<> AdsBannerAnchor::RunAttemptsAsync(std::shared_ptr<IAdsService> service, CancellationToken token)
{
    // Position and placement are read once per routine, so a change to the settings takes effect
    // with the next request, not the next retry.
    const AdsBannerPosition position = ResolvePosition();
    const std::optional<std::string> placement = ResolvePlacementName();
    std::int32_t attempt = 0;
    while (!token.IsCancellationRequested())
    {
        ++attempt;
        if (AdsRemoved())
        {
            Engine::Core::Log::Info("[AdsBannerAnchor] Banner hidden because adsRemoved is enabled.", this);
            TryHideBanner();
            co_return;
        }
        // An unavailable service ends the routine without a retry, even with retryOnFailure on.
        if (!service->IsAvailable())
        {
            Engine::Core::Log::Warning("[AdsBannerAnchor] Ads service is not available. Check App ID / Ad Unit IDs.",
                                       this);
            co_return;
        }
        if (service->IsBannerVisible())
            co_return;
        const AdsShowResult result = co_await service->ShowBannerAsync(placement.value_or(""), position, token);
        if (verboseLogs || !result.IsSuccess())
        {
            const std::string line =
                Engine::Core::Format("[AdsBannerAnchor] Show banner attempt={0} result={1} message='{2}'", attempt,
                                     AdsShowStatusName(result.Status()), result.Message());
            if (result.IsSuccess())
                Engine::Core::Log::Info(line, this);
            else
                Engine::Core::Log::Warning(line, this);
        }
        if (result.IsSuccess() || !ShouldRetry(result, attempt))
            co_return;
        const double delay = CalculateRetryDelaySeconds(attempt);
        if (verboseLogs)
            Engine::Core::Log::Info(
                Engine::Core::Format("[AdsBannerAnchor] Retry banner in {0:0.0}s (attempt={1}).", delay, attempt + 1),
                this);
        // The wait takes the token, so CancelShowRequest can end it early instead of leaving it to
        // run its full delay.
        co_await Engine::World::DelaySeconds(delay, token);
    }
}

} // namespace QLX::Playground
