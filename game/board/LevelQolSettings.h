#pragma once

#include <cstdint>

namespace QLX::Runtime
{

// The assists of a level.
struct LevelQolSettings
{
    LevelQolSettings() = default;
    LevelQolSettings(bool smartSwapEnabled, int32_t hintLimit, int32_t undoLimit)
        : SmartSwapEnabled(smartSwapEnabled), HintLimit(hintLimit), UndoLimit(undoLimit)
    {
    }

    // The level starts with the smart-swap guard on.
    bool SmartSwapEnabled = false;
    // Hints available; 0 or less means none.
    int32_t HintLimit = 0;
    // Undos available and the depth of the undo history; 0 means no undo and no history, negative no undo.
    int32_t UndoLimit = 0;

    bool operator==(const LevelQolSettings&) const = default;
};

} // namespace QLX::Runtime
