#pragma once

#include "platform/core/EnumNames.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace QLX::Runtime
{

// The rules a level can ask for. Grouping rules (ColorPalette, Language, Genre, ImageMosaic) serve as the primary
// rule, ordering rules (Volumes, HeightOrder, Alphabetical, TargetOrder) as the secondary one.
enum class RuleId : int32_t
{
    None = 0,
    ColorPalette = 1,
    Language = 2,
    Volumes = 3,
    HeightOrder = 4,
    Genre = 5,
    Alphabetical = 6,
    ImageMosaic = 7,
    TargetOrder = 8,
};

// Bit masks over the rule values: bit n set means RuleId n belongs to the kind.
inline constexpr uint32_t kGroupingRuleMask = 0xA6u;
inline constexpr uint32_t kOrderingRuleMask = 0x158u;

inline constexpr bool IsRuleInMask(RuleId rule, uint32_t mask)
{
    const auto value = static_cast<int32_t>(rule);
    return value >= 0 && value < 32 && ((mask >> value) & 1u) != 0;
}

// Member names indexed by value, for RuleIdName and the type registry.
inline constexpr const char* kRuleIdNames[] = {"None",  "ColorPalette", "Language",    "Volumes",    "HeightOrder",
                                               "Genre", "Alphabetical", "ImageMosaic", "TargetOrder"};
static_assert(std::size(kRuleIdNames) == static_cast<std::size_t>(RuleId::TargetOrder) + 1);
// Member name of a rule as logs write it ("ColorPalette"); "?" for an unnamed value.
const char* RuleIdName(RuleId rule);

} // namespace QLX::Runtime
