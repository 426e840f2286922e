/*
 * Turns a button click into one rewarded-ad request and reports its outcome through events.
 * RequestShow starts ShowAsync with a fresh cancellation source; that finds the service, awaits
 * the ad, passes the result to DispatchResult and ends in FinishShow, which restores the button.
 * _showInFlight keeps requests from overlapping, while _showCts lets CancelCurrentRequest and
 * OnDisable stop the current one.
 */
#include "game/ads/RewardedAdButton.h"

#include "framework/services/ads/IAdsService.h"
#include "game/ads/AdsServiceResolver.h"
#include "game/ads/AdsShowStatusName.h"
#include "platform/app/App.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/ui/Button.h"

#include <exception>

namespace QLX::Playground
{

using DIVovoziDozo::Services::Ads::IAdsService;
using Engine::World::CancellationToken;
using Engine::World::Task;

const Engine::Core::FieldList& RewardedAdButton::Fields()
{
    using B = RewardedAdButton;
    using Engine::Core::FieldFlags;
    // Built on the first call; later calls return the same list.
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<B>()
            .Add("targetButton", &B::targetButton, FieldFlags::Authored)
            .Add("bindOnEnable", &B::bindOnEnable, FieldFlags::Authored)
            .Add("disableButtonWhileShowing", &B::disableButtonWhileShowing, FieldFlags::Authored)
            .Add("placementName", &B::placementName, FieldFlags::Authored)
            .Add("placementNameIos", &B::placementNameIos, FieldFlags::Authored)
            .Add("checkReadyBeforeShow", &B::checkReadyBeforeShow, FieldFlags::Authored)
            .Add("resolveServiceTimeoutSeconds", &B::resolveServiceTimeoutSeconds, FieldFlags::Authored)
            .Add("verboseLogs", &B::verboseLogs, FieldFlags::Authored)
            .Add("onStarted", &B::onStarted, FieldFlags::Authored)
            .Add("onRewardGranted", &B::onRewardGranted, FieldFlags::Authored)
            .Add("onCancelled", &B::onCancelled, FieldFlags::Authored)
            .Add("onUnavailable", &B::onUnavailable, FieldFlags::Authored)
            .Add("onFailed", &B::onFailed, FieldFlags::Authored)
            .Add("onFinished", &B::onFinished, FieldFlags::Authored)
            .Add("onMessage", &B::onMessage, FieldFlags::Authored)
            .Method("RequestShow", &B::RequestShow)
            .Method("CancelCurrentRequest", &B::CancelCurrentRequest);
    return list;
}

void RewardedAdButton::OnCreate()
{
    // A button set beforehand takes precedence over the one found on the component's own object.
    if (!targetButton)
        targetButton = GetComponent<Engine::UI::Button>();
}

void RewardedAdButton::OnEnable()
{
    if (!bindOnEnable)
        return;
    if (Engine::UI::Button* button = targetButton.Get())
    {
        // Removing first keeps a single listener even if this one was already attached.
        button->OnClick().RemoveListener(this, &RewardedAdButton::RequestShow);
        button->OnClick().AddListener(this, &RewardedAdButton::RequestShow);
    }
}

void RewardedAdButton::OnDisable()
{
    if (bindOnEnable)
        if (Engine::UI::Button* button = targetButton.Get())
            button->OnClick().RemoveListener(this, &RewardedAdButton::RequestShow);
    // Done whether or not the click was bound, because RequestShow is public and may have been
    // called directly.
    CancelCurrentRequest();
}

void RewardedAdButton::RequestShow()
{
    // The flag is cleared in FinishShow, so a cancelled request that is still winding down also
    // holds off a new one.
    if (_showInFlight)
        return;
    CancelCurrentRequest();
    _showCts.emplace();
    // Nobody awaits this task, so ShowAsync has to turn errors into results itself.
    ShowAsync(_showCts->Token()).Forget();
}

void RewardedAdButton::CancelCurrentRequest()
{
    if (!_showCts)
        return;
    // The member is emptied before Cancel. Should cancelling resume the request at once,
    // FinishShow finds no source here and does not dispose of it a second time.
    Engine::World::CancellationTokenSource cts = *_showCts;
    _showCts.reset();
    cts.Cancel();
    cts.Dispose();
}

std::optional<std::string> RewardedAdButton::ResolvePlacementName() const
{
    // There is no fallback between the two names: on iOS a blank placementNameIos gives no
    // placement even if placementName is set.
    const std::string& configured =
        Engine::App::App::Platform() == Engine::App::AppPlatform::iOS ? placementNameIos : placementName;
    std::string trimmed = Engine::Core::Strings::Trim(configured);
    if (trimmed.empty())
        return std::nullopt;
    return trimmed;
}

Task<std::shared_ptr<IAdsService>> RewardedAdButton::ResolveAdsServiceAsync(CancellationToken token)
{
    // The qualified name is needed, because inside the class this member hides the free function
    // of the same name.
    return QLX::Playground::ResolveAdsServiceAsync(resolveServiceTimeoutSeconds, token);
}

Task<RewardedAdButton::AdsShowResult> RewardedAdButton::TryShowRewardedAsync(CancellationToken token)
{
    std::shared_ptr<IAdsService> service = co_await ResolveAdsServiceAsync(token);
    if (!service)
        co_return AdsShowResult::Unavailable("Ads service not available.");
    if (!service->IsAvailable())
        co_return AdsShowResult::Unavailable("Ads provider unavailable.");
    const std::optional<std::string> placement = ResolvePlacementName();
    const std::string placementId = placement.value_or(std::string());
    // With the check switched off the service is asked to show the ad directly, and its own result
    // tells whether it could.
    if (checkReadyBeforeShow && !service->CanShowRewarded(placementId))
        co_return AdsShowResult::NotReady("Rewarded ad not ready.");
    co_return co_await service->ShowRewardedAsync(placementId, token);
}

Task<> RewardedAdButton::ShowAsync(CancellationToken token)
{
    _showInFlight = true;
    bool buttonChanged = false;
    if (disableButtonWhileShowing)
    {
        if (Engine::UI::Button* button = targetButton.Get())
        {
            // The earlier state is saved so that FinishShow can put it back; a button that was
            // already disabled stays disabled.
            _buttonWasInteractable = button->Interactable();
            button->SetInteractable(false);
            buttonChanged = true;
        }
    }
    std::optional<AdsShowResult> failure;
    bool cancelled = false;
    try
    {
        // The start events are raised inside the try block, so a listener that throws an ordinary
        // error ends the request as Failed before an ad is asked for.
        ShowStarted.Raise();
        onStarted.Invoke();
        const AdsShowResult result = co_await TryShowRewardedAsync(token);
        DispatchResult(result);
    }
    catch (const Engine::Core::OperationCanceledError&)
    {
        cancelled = true;
    }
    catch (const std::exception& error)
    {
        failure = AdsShowResult::Failed(error.what());
    }
    catch (...)
    {
        failure = AdsShowResult::Failed("Unknown error.");
    }
    // A listener that throws from the dispatch below must not keep the end events from firing.
    try
    {
        // A request cancelled because the component was disabled ends without a Cancelled result;
        // only an active component reports one.
        if (cancelled && IsActiveAndEnabled())
            DispatchResult(AdsShowResult::Cancelled("Rewarded request cancelled."));
        else if (failure)
            DispatchResult(*failure);
    }
    catch (const std::exception& error)
    {
        Engine::Core::Log::Exception(error, this);
    }
    FinishShow(buttonChanged);
}

// Releases the source, restores the button and clears the flag before raising the end events, so a
// listener can call RequestShow again at once. onFinished needs an active component, whereas
// ShowFinished is raised either way.
void RewardedAdButton::FinishShow(bool buttonChanged)
{
    if (_showCts)
    {
        _showCts->Dispose();
        _showCts.reset();
    }
    if (buttonChanged)
        if (Engine::UI::Button* button = targetButton.Get())
            button->SetInteractable(_buttonWasInteractable);
    _showInFlight = false;
    if (IsActiveAndEnabled())
        onFinished.Invoke();
    ShowFinished.Raise();
}

void RewardedAdButton::DispatchResult(const AdsShowResult& result)
{
    // Results other than success are logged as warnings even when verboseLogs is off.
    if (verboseLogs || !result.IsSuccess())
    {
        const std::optional<std::string> placement = ResolvePlacementName();
        const std::string line =
            Engine::Core::Format("[RewardedAdButton] result={0} placement='{1}' message='{2}'",
                                 AdsShowStatusName(result.Status()), placement.value_or("<default>"), result.Message());
        if (result.IsSuccess())
            Engine::Core::Log::Info(line, this);
        else
            Engine::Core::Log::Warning(line, this);
    }
    // The general events go out first for every status, and the one specific to the outcome
    // follows.
    onStatus.Invoke(result.Status());
    onMessage.Invoke(result.Message());
    ShowCompleted.Raise(result);
    switch (result.Status())
    {
    case AdsShowStatus::Completed:
        RewardGranted.Raise();
        onRewardGranted.Invoke();
        break;
    case AdsShowStatus::Unavailable:
        onUnavailable.Invoke();
        break;
    case AdsShowStatus::Cancelled:
        onCancelled.Invoke();
        break;
    // An ad that is not ready shares the failure event; listeners that must tell the two apart can
    // use onStatus.
    case AdsShowStatus::NotReady:
    case AdsShowStatus::Failed:
        onFailed.Invoke();
        break;
    }
}

} // namespace QLX::Playground
