/*
 * Maps each ad format to its fixed member name.
 */
#include "platform/ads/AdFormat.h"

namespace Engine::Ads
{

const char* AdFormatName(AdFormat format)
{
    switch (format)
    {
    case AdFormat::Rewarded:
        return "Rewarded";
    case AdFormat::Interstitial:
        return "Interstitial";
    case AdFormat::Banner:
        return "Banner";
    }
    // Reached only by a value outside the enumeration, which then reads as Rewarded.
    return "Rewarded";
}

} // namespace Engine::Ads
