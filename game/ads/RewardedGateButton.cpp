/*
 * Relays the events of one RewardedAdButton as a gate for game code: a grant becomes an
 * authorization, at most one per show, and an unsuccessful result becomes a denial. Enabling
 * attaches four handlers to the button and disabling takes them off again. Where a handler has
 * both an authored and a code event for the same step, the authored one fires first. The handlers
 * share one latch, cleared at both ends of a show, which turns repeated grants into one.
 */
#include "game/ads/RewardedGateButton.h"

#include "game/ads/AdsShowStatusName.h"
#include "game/ads/RewardedAdButton.h"
#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace QLX::Playground
{

const Engine::Core::FieldList& RewardedGateButton::Fields()
{
    using G = RewardedGateButton;
    using Engine::Core::FieldFlags;
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<G>()
            .Add("rewardedAdButton", &G::rewardedAdButton, FieldFlags::Authored)
            .Add("autoResolveRewardedButton", &G::autoResolveRewardedButton, FieldFlags::Authored)
            .Add("verboseLogs", &G::verboseLogs, FieldFlags::Authored)
            .Add("onStarted", &G::onStarted, FieldFlags::Authored)
            .Add("onAuthorized", &G::onAuthorized, FieldFlags::Authored)
            .Add("onDenied", &G::onDenied, FieldFlags::Authored)
            .Add("onFinished", &G::onFinished, FieldFlags::Authored)
            .Add("onMessage", &G::onMessage, FieldFlags::Authored);
    return list;
}

// Tests only the reference, without trying to resolve one, so true does not mean the handlers are
// attached; IsSubscribed tells that.
bool RewardedGateButton::IsConfigured() const
{
    return static_cast<bool>(rewardedAdButton);
}

void RewardedGateButton::OnCreate()
{
    ResolveRewardedButton();
}

void RewardedGateButton::OnEnable()
{
    EnsureSubscribed();
}

void RewardedGateButton::OnDisable()
{
    RemoveSubscriptions();
    // Once detached, the gate no longer hears the show end, so the latch has to be cleared here.
    _rewardGrantedForCurrentShow = false;
}

void RewardedGateButton::ResolveRewardedButton()
{
    if (!rewardedAdButton && autoResolveRewardedButton)
        rewardedAdButton = GetComponent<RewardedAdButton>();
}

void RewardedGateButton::EnsureSubscribed()
{
    if (_subscribed)
        return;
    ResolveRewardedButton();
    RewardedAdButton* button = rewardedAdButton.Get();
    if (button == nullptr)
    {
        if (verboseLogs)
            Engine::Core::Log::Warning("[RewardedGateButton] RewardedAdButton missing. Gate disabled.", this);
        // _subscribed stays false here, so a later call or the next enable looks for the button
        // again.
        return;
    }
    button->ShowStarted.Add(this, &RewardedGateButton::HandleShowStarted);
    button->RewardGranted.Add(this, &RewardedGateButton::HandleRewardGranted);
    button->ShowCompleted.Add(this, &RewardedGateButton::HandleShowCompleted);
    button->ShowFinished.Add(this, &RewardedGateButton::HandleShowFinished);
    _subscribedButton = button;
    _subscribed = true;
}

void RewardedGateButton::RemoveSubscriptions()
{
    // A button that is gone needs no detaching, but the flag still clears below so that
    // EnsureSubscribed can attach to another.
    if (_subscribed)
    {
        if (RewardedAdButton* button = _subscribedButton.Get())
        {
            button->ShowStarted.Remove(this, &RewardedGateButton::HandleShowStarted);
            button->RewardGranted.Remove(this, &RewardedGateButton::HandleRewardGranted);
            button->ShowCompleted.Remove(this, &RewardedGateButton::HandleShowCompleted);
            button->ShowFinished.Remove(this, &RewardedGateButton::HandleShowFinished);
        }
    }
    _subscribedButton = nullptr;
    _subscribed = false;
}

void RewardedGateButton::HandleShowStarted()
{
    _rewardGrantedForCurrentShow = false;
    onStarted.Invoke();
    ShowStarted.Raise();
}

void RewardedGateButton::HandleRewardGranted()
{
    if (_rewardGrantedForCurrentShow)
        return;
    // Set before the listeners run, so a second grant raised from inside one of them is dropped.
    _rewardGrantedForCurrentShow = true;
    onAuthorized.Invoke();
    Authorized.Raise();
}

// Logs an unsuccessful result even with verboseLogs off. Success authorizes nothing here: that
// waits for RewardGranted, which the button raises after ShowCompleted.
void RewardedGateButton::HandleShowCompleted(const AdsShowResult& result)
{
    if (verboseLogs || !result.IsSuccess())
    {
        const std::string line = Engine::Core::Format("[RewardedGateButton] result={0} message='{1}'",
                                                      AdsShowStatusName(result.Status()), result.Message());
        if (result.IsSuccess())
            Engine::Core::Log::Info(line, this);
        else
            Engine::Core::Log::Warning(line, this);
    }
    onStatus.Invoke(result.Status());
    onMessage.Invoke(result.Message());
    if (!result.IsSuccess())
        onDenied.Invoke();
    ShowCompleted.Raise(result);
}

void RewardedGateButton::HandleShowFinished()
{
    onFinished.Invoke();
    ShowFinished.Raise();
    _rewardGrantedForCurrentShow = false;
}

} // namespace QLX::Playground
