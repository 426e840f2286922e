#pragma once

#include "framework/services/ads/AdsShowResult.h"

namespace QLX::Playground
{

// The member name ("Completed", "NotReady", ...), as log lines write a status.
const char* AdsShowStatusName(DIVovoziDozo::Services::Ads::AdsShowStatus status);

} // namespace QLX::Playground
