/*
 * Turns an ad show status into fixed text for log lines.
 */
#include "game/ads/AdsShowStatusName.h"

namespace QLX::Playground
{

const char* AdsShowStatusName(DIVovoziDozo::Services::Ads::AdsShowStatus status)
{
    using DIVovoziDozo::Services::Ads::AdsShowStatus;
    switch (status)
    {
    case AdsShowStatus::Completed:
        return "Completed";
    case AdsShowStatus::NotReady:
        return "NotReady";
    case AdsShowStatus::Unavailable:
        return "Unavailable";
    case AdsShowStatus::Failed:
        return "Failed";
    case AdsShowStatus::Cancelled:
        return "Cancelled";
    }
    // Reached only by a value outside the listed members, so the caller still gets a printable
    // string, never null.
    return "Unknown";
}

} // namespace QLX::Playground
