/*
 * Holds the board's tuning values as plain public members with defaults, so a fresh object is
 * usable before anything is set. Fields pairs each member with its name in a table shared by all
 * instances.
 */
#pragma once

#include "platform/assets/Asset.h"
#include "platform/core/Fields.h"

#include <cstdint>

namespace QLX::Runtime
{

// The board's tuning: drag lift and depth, book depth, shelf-tag spacing, camera-scroll strips, speeds and margins.
class GameMasterSettings : public Engine::Assets::Asset
{
  public:
    float overlapSwapThreshold = 0.25f;
    float dragLiftHeight = 0.04f;
    float dragDepthOffset = -1.0f;
    float bookDepthOffset = 0.0f;
    float shelfTagSpacing = 0.18f;
    float shelfTagDepthOffset = 0.0f;
    float freeScrollStripWidth = 0.10f;
    float dragScrollEdgeHeight = 0.12f;
    float verticalScrollBaseSpeed = 6.0f;
    float verticalScrollAcceleration = 1.5f;
    float verticalScrollPadding = 0.25f;
    float verticalScrollPaddingTop = 0.75f;
    float verticalScrollPaddingBottom = 0.75f;
    float verticalScrollMinimumRangeForTallBoards = 1.4f;
    // A whole number, unlike the float settings above, so its entry in Fields binds an int32_t
    // member.
    int32_t verticalScrollTallBoardShelfThreshold = 4;

    static const Engine::Core::FieldList& Fields();
};

} // namespace QLX::Runtime
