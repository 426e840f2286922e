#pragma once

#include <cstdint>

namespace QLX::Runtime
{

// The places on a book's spine that an overlay can take.
enum class SpineOverlaySlot : uint8_t
{
    None = 0,
    Primary = 1,
    TopBadge = 2,
    BottomBadge = 3,
    SideBand = 4,
    Mosaic = 5,
};

} // namespace QLX::Runtime
