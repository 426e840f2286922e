#pragma once

#include "game/board/BookMeta.h"

#include <cstdint>
#include <string>

namespace QLX::Runtime
{

// The role of a spine overlay (flags); the book factory picks decal slots by it.
enum class SpineOverlayUsage : uint8_t
{
    None = 0,
    Primary = 1,
    Secondary = 2,
    TargetOrder = 4,
    Decoy = 8,
};

inline constexpr SpineOverlayUsage operator|(SpineOverlayUsage a, SpineOverlayUsage b)
{
    return static_cast<SpineOverlayUsage>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
inline constexpr bool HasFlag(SpineOverlayUsage usage, SpineOverlayUsage flag)
{
    return (static_cast<uint8_t>(usage) & static_cast<uint8_t>(flag)) != 0;
}

// One spine overlay of a book.
struct BookOverlayRequest
{
    BookOverlayRequest() = default;
    BookOverlayRequest(std::string overlayId, SpineOverlayUsage usage, int32_t priority, int32_t ordinal,
                       int32_t ordinalCount, TargetDisplayMode displayMode, TargetNumeralStyle numeralStyle,
                       bool showNextOrdinal);

    // Id in the overlay catalog; "" when none was given.
    std::string OverlayId;
    SpineOverlayUsage Usage = SpineOverlayUsage::None;
    // Overlays of a book are applied in priority order.
    int32_t Priority = 0;
    // Ordinal shown on the badge; 0 or less shows none.
    int32_t Ordinal = 0;
    int32_t OrdinalCount = 0;
    TargetDisplayMode DisplayMode = TargetDisplayMode::GlyphOnly;
    TargetNumeralStyle NumeralStyle = TargetNumeralStyle::Arabic;
    // The badge also shows the ordinal that follows.
    bool ShowNextOrdinal = false;

    // The book factory skips requests without an id or a usage.
    bool IsValid() const { return !OverlayId.empty() && Usage != SpineOverlayUsage::None; }

    bool operator==(const BookOverlayRequest&) const = default;
};

} // namespace QLX::Runtime
