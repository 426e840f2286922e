/*
 * Builds an overlay request from its eight values, moving the id in and checking nothing, so an
 * empty id or a usage of None is accepted here and shows only in IsValid.
 */
#include "game/board/BookOverlayRequest.h"

#include <utility>

namespace QLX::Runtime
{

BookOverlayRequest::BookOverlayRequest(std::string overlayId, SpineOverlayUsage usage, int32_t priority,
                                       int32_t ordinal, int32_t ordinalCount, TargetDisplayMode displayMode,
                                       TargetNumeralStyle numeralStyle, bool showNextOrdinal)
    : OverlayId(std::move(overlayId)), Usage(usage), Priority(priority), Ordinal(ordinal), OrdinalCount(ordinalCount),
      DisplayMode(displayMode), NumeralStyle(numeralStyle), ShowNextOrdinal(showNextOrdinal)
{
}

} // namespace QLX::Runtime
