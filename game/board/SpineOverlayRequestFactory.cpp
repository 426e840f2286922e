/*
 * Forwards its arguments unchanged to the overlay request constructor, keeping no state.
 */
#include "game/board/SpineOverlayRequestFactory.h"

#include <utility>

namespace QLX::Runtime
{

BookOverlayRequest SpineOverlayRequestFactory::Create(std::string overlayId, SpineOverlayUsage usage, int32_t priority,
                                                      int32_t ordinal, int32_t ordinalCount,
                                                      TargetDisplayMode displayMode, TargetNumeralStyle numeralStyle,
                                                      bool showNextOrdinal)
{
    // The id is taken by value and moved on, so this step makes no second copy of the string.
    return BookOverlayRequest(std::move(overlayId), usage, priority, ordinal, ordinalCount, displayMode, numeralStyle,
                              showNextOrdinal);
}

} // namespace QLX::Runtime
