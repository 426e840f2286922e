/*
 * Runs the SDK's scripted initialisation. Each Init overload first checks that the current shape
 * offers its signature, then hands its arguments to StartInit, which records the call, picks the
 * outcome and schedules the answer. The state they share is the script object behind
 * detail::Ads(). On success the Initialized flag is set before InitSucceeded is raised, so a
 * handler that asks IsInitialized already sees true.
 */
#include "platform/ads/AdSdk.h"

#include "platform/ads/detail/AdsState.h"

#include <optional>

namespace Engine::Ads
{

Core::Event<> AdSdk::InitSucceeded;
Core::Event<const AdError&> AdSdk::InitFailed;

namespace
{

void StartInit(const std::string& appKey, std::optional<std::string> userId,
               std::optional<std::vector<AdFormat>> formats)
{
    detail::Script& s = detail::Ads();
    // Recorded before the outcome is looked at, so a call that gets no answer still shows up in
    // InitCalls. An argument the overload lacks stays nullopt, which keeps it distinct from an
    // empty one.
    s.InitCalls.push_back({appKey, std::move(userId), std::move(formats)});
    const InitOutcome outcome = s.Init;
    if (outcome == InitOutcome::NoAnswer)
        return;
    // The search gives npos for an empty key as well as for one of blanks only, so both fail with
    // InvalidAppKey even when the script says Succeed.
    const bool blankKey = appKey.find_first_not_of(" \t\r\n") == std::string::npos;
    const AdError error =
        blankKey ? AdError{AdError::InvalidAppKey, "App key is missing."} : AdError{AdError::Scripted, s.InitFailure};
    const bool succeed = outcome == InitOutcome::Succeed && !blankKey;
    // Outcome and error are captured by value, so changing the script during the delay does not
    // alter this answer.
    detail::After(s.InitDelay,
                  [succeed, error]
                  {
                      if (succeed)
                          detail::Ads().Initialized = true;
                      detail::Emit(
                          [succeed, error]
                          {
                              if (succeed)
                                  AdSdk::InitSucceeded.Raise();
                              else
                                  AdSdk::InitFailed.Raise(error);
                          });
                  });
}

} // namespace

bool AdSdk::IsPresent()
{
    return detail::Ads().Shape.Present;
}

const AdSdkShape& AdSdk::Shape()
{
    return detail::Ads().Shape;
}

void AdSdk::Init(const std::string& appKey)
{
    // Checked ahead of StartInit, so a call the shape rejects is not recorded.
    detail::Require(Shape().Present && Shape().InitWithAppKey, "Init(appKey)");
    StartInit(appKey, std::nullopt, std::nullopt);
}

void AdSdk::Init(const std::string& appKey, const std::string& userId)
{
    detail::Require(Shape().Present && Shape().InitWithAppKeyAndUserId, "Init(appKey, userId)");
    StartInit(appKey, userId, std::nullopt);
}

void AdSdk::Init(const std::string& appKey, const std::vector<AdFormat>& formats)
{
    detail::Require(Shape().Present && Shape().InitWithAppKeyAndFormats, "Init(appKey, formats)");
    StartInit(appKey, std::nullopt, formats);
}

void AdSdk::Init(const std::string& appKey, const std::string& userId, const std::vector<AdFormat>& formats)
{
    detail::Require(Shape().Present && Shape().InitWithAppKeyUserIdAndFormats, "Init(appKey, userId, formats)");
    StartInit(appKey, userId, formats);
}

bool AdSdk::IsInitialized()
{
    return detail::Ads().Initialized;
}

} // namespace Engine::Ads
