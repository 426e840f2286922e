/*
 * Translates a rule into the book attribute it works on, so that rule code need not know the
 * fields. Grouping and ordering rules are separate sets, and each getter answers -1 for rules
 * outside its own.
 */
#include "game/board/BookMeta.h"

namespace QLX::Runtime
{

bool BookMeta::SupportsGroup(RuleId rule) const
{
    switch (rule)
    {
    case RuleId::ColorPalette:
        return HasFlag(GroupMask, BookGroupMask::ColorPalette);
    case RuleId::Language:
        return HasFlag(GroupMask, BookGroupMask::Language);
    case RuleId::Genre:
        return HasFlag(GroupMask, BookGroupMask::Genre);
    case RuleId::ImageMosaic:
        return HasFlag(GroupMask, BookGroupMask::ImageMosaic);
    default:
        return false;
    }
}

// The mask is not consulted here, so a caller that cares whether the book takes part must ask
// SupportsGroup first.
int32_t BookMeta::GetGroupValue(RuleId rule) const
{
    switch (rule)
    {
    case RuleId::ColorPalette:
        return ColorIndex;
    case RuleId::Language:
        return LanguageId;
    case RuleId::Genre:
        return GenreId;
    case RuleId::ImageMosaic:
        return TargetId;
    default:
        return -1;
    }
}

int32_t BookMeta::GetOrderValue(RuleId rule) const
{
    switch (rule)
    {
    case RuleId::Volumes:
        return VolumeIndex;
    case RuleId::HeightOrder:
        return HeightBin;
    case RuleId::Alphabetical:
        return LetterIndex;
    case RuleId::TargetOrder:
        // Ordinals start at 1, so 0 and -3 both become -1.
        return TargetOrdinal > 0 ? TargetOrdinal : -1;
    default:
        return -1;
    }
}

} // namespace QLX::Runtime
