#pragma once

#include "game/board/BookOverlayRequest.h"

#include <cstdint>
#include <string>

namespace QLX::Runtime
{

// Builds overlay requests exactly as the BookOverlayRequest constructor does.
class SpineOverlayRequestFactory
{
  public:
    static BookOverlayRequest Create(std::string overlayId, SpineOverlayUsage usage, int32_t priority, int32_t ordinal,
                                     int32_t ordinalCount, TargetDisplayMode displayMode,
                                     TargetNumeralStyle numeralStyle, bool showNextOrdinal);
};

} // namespace QLX::Runtime
