/*
 * Pure arithmetic on widths, with no scene access: CalculateShelfCapacities picks each shelf's
 * width, spacing and padding, override before library value before default, and EstimateSlotCount
 * turns them into a count.
 */
#include "game/board/ShelfCapacityCalculator.h"

#include <cmath>

namespace QLX::Runtime
{

int32_t ShelfCapacityCalculator::EstimateSlotCount(float usableWidth, float bookWidth, float spacing, float padding)
{
    const float freeWidth = usableWidth - 2.0f * padding;
    const float pitch = bookWidth + spacing;
    // Negated tests, so that NaN ends here too, along with a pitch too small to divide by.
    if (!(freeWidth > 0.0f) || !(pitch > 0.0001f))
    {
        return 0;
    }
    // A row of n books needs only n - 1 gaps, hence the added spacing: two books of 0.2 need 0.41,
    // and a free width of 0.415 gives 2.02, so 2; without it the result would be 1.
    const float fit = std::floor((freeWidth + spacing) / pitch);
    // Hand-edited templates may hold absurd widths; never convert an out-of-range float.
    if (!(fit >= 0.0f))
    {
        return 0;
    }
    // An infinite width ends here.
    if (fit >= 2147483520.0f)
    {
        return 2147483520;
    }
    return static_cast<int32_t>(fit);
}

std::vector<int32_t> ShelfCapacityCalculator::CalculateShelfCapacities(const LibraryBookGeometry& entry,
                                                                       std::span<const ShelfCapacityInput> shelves)
{
    const float bookWidth = entry.BookWidth > 0.0f ? entry.BookWidth : kDefaultBookWidth;
    std::vector<int32_t> capacities;
    capacities.reserve(shelves.size());
    for (const ShelfCapacityInput& shelf : shelves)
    {
        if (!shelf.Resolved)
        {
            // The 0 keeps the results aligned with the input shelves.
            capacities.push_back(0);
            continue;
        }
        const float width = shelf.UsableWidth > 0.0f ? shelf.UsableWidth : shelf.MeasuredWidth;
        float spacing = kDefaultSpacing;
        if (shelf.SpacingOverride > 0.0f)
        {
            spacing = shelf.SpacingOverride;
        }
        else if (entry.BookSpacing > 0.0f)
        {
            spacing = entry.BookSpacing;
        }
        float padding = 0.0f;
        if (shelf.EdgePaddingOverride >= 0.0f)
        {
            padding = shelf.EdgePaddingOverride;
        }
        else if (entry.EdgePadding >= 0.0f)
        {
            padding = entry.EdgePadding;
        }
        capacities.push_back(EstimateSlotCount(width, bookWidth, spacing, padding));
    }
    return capacities;
}

} // namespace QLX::Runtime
