#pragma once

#include <cstdint>

namespace QLX::Runtime
{

// Move the book in FromSlot to ToSlot.
struct HintSuggestion
{
    HintSuggestion() = default;
    HintSuggestion(int32_t fromSlot, int32_t toSlot) : FromSlot(fromSlot), ToSlot(toSlot) {}

    int32_t FromSlot = 0;
    int32_t ToSlot = 0;

    bool operator==(const HintSuggestion&) const = default;
};

} // namespace QLX::Runtime
