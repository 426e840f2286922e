#pragma once

namespace QLX::Playground
{

// The ads area of the game: the rewarded buttons, the input block, and (with the binding) the ad-mediation service,
// the interstitial orchestrator and the banner anchor.
class AdsModule
{
  public:
    static constexpr const char* ModuleName = "QLX.Playground.Ads";

    // Component types by name and the per-test reset of the area's statics. Idempotent.
    static void RegisterTypes();
    static void ResetStatics();
};

} // namespace QLX::Playground
