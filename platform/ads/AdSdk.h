#pragma once

#include "platform/ads/AdError.h"
#include "platform/ads/AdFormat.h"
#include "platform/ads/AdSdkShape.h"
#include "platform/core/Event.h"

#include <string>
#include <vector>

namespace Engine::Ads
{

// Entry point of the ad-mediation SDK stand-in. Initialisation ends with exactly one of InitSucceeded and
// InitFailed (or neither when scripted to give no answer), raised at the earliest on the next frame.
class AdSdk
{
  public:
    // False when the SDK is scripted absent: nothing of it may be used.
    static bool IsPresent();
    static const AdSdkShape& Shape();

    // The four initialisation shapes; a shape the SDK lacks throws NotSupportedError.
    static void Init(const std::string& appKey);
    static void Init(const std::string& appKey, const std::string& userId);
    static void Init(const std::string& appKey, const std::vector<AdFormat>& formats);
    static void Init(const std::string& appKey, const std::string& userId, const std::vector<AdFormat>& formats);
    static bool IsInitialized();

    static Core::Event<> InitSucceeded;
    static Core::Event<const AdError&> InitFailed;
};

} // namespace Engine::Ads
