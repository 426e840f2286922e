#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace QLX::Runtime
{

// What the capacity measure needs from one shelf of a library template. The scene side (ShelfAnchorProvider)
// resolves and measures the shelves; the arithmetic lives here so that the level generator gets exactly the
// columns the anchors are built with.
struct ShelfCapacityInput
{
    // False when the shelf's path did not resolve (or its marker is gone): its capacity is 0.
    bool Resolved = true;
    // The width measured on the shelf object (collider, renderer or scale).
    float MeasuredWidth = 0.0f;
    // Greater than 0 overrides the measured width.
    float UsableWidth = 0.0f;
    // Greater than 0 overrides the library entry's spacing.
    float SpacingOverride = 0.0f;
    // 0 or more overrides the library entry's padding; negative keeps it.
    float EdgePaddingOverride = -1.0f;
};

// The library entry's book geometry as authored (0 or less, respectively below 0, reads as the defaults).
struct LibraryBookGeometry
{
    float BookWidth = 0.0f;
    float BookSpacing = 0.0f;
    float EdgePadding = 0.0f;
};

// Single-precision arithmetic throughout, built without fused multiply-add, so every machine gets the same counts.
class ShelfCapacityCalculator
{
  public:
    static constexpr float kDefaultBookWidth = 0.2f;
    static constexpr float kDefaultSpacing = 0.01f;

    // How many books of bookWidth with spacing between them fit in usableWidth less padding at both ends:
    // floor((free + spacing) / (bookWidth + spacing)), 0 when nothing fits.
    static int32_t EstimateSlotCount(float usableWidth, float bookWidth, float spacing, float padding);

    // One row's capacity per shelf, in shelf order; 0 for an unresolved shelf.
    static std::vector<int32_t> CalculateShelfCapacities(const LibraryBookGeometry& entry,
                                                         std::span<const ShelfCapacityInput> shelves);
};

} // namespace QLX::Runtime
