#pragma once

namespace Engine::Ads
{

// Which operations the ad SDK offers. Real SDK versions differ in these shapes and the game's adapter probes
// for them; tests switch them to reach every branch. Calling an operation the shape leaves out throws
// NotSupportedError, as a missing method would fail.
struct AdSdkShape
{
    // False: no SDK at all (its entry point cannot be found).
    bool Present = true;
    bool InitWithAppKey = true;
    bool InitWithAppKeyAndUserId = false;
    bool InitWithAppKeyAndFormats = false;
    bool InitWithAppKeyUserIdAndFormats = false;
    bool HasIsReady = true;
    // Show answers an accepted flag; otherwise it answers nothing.
    bool ShowReturnsBool = true;
    bool ShowTakesPlacement = true;
    bool ShowWithoutPlacement = true;
    bool BannerHasConfig = true;
    bool BannerHasHide = true;
    bool BannerHasDestroy = true;
    bool BannerHasDispose = false;
    // The banner position as a class of static values instead of an enumeration.
    bool BannerPositionsAsStaticValues = false;
};

} // namespace Engine::Ads
