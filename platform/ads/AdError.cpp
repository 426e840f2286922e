/*
 * Turns an ad error into text, its message followed by the numeric code.
 */
#include "platform/ads/AdError.h"

namespace Engine::Ads
{

std::string AdError::ToString() const
{
    return Message + " (code " + std::to_string(Code) + ")";
}

} // namespace Engine::Ads
