#pragma once

#include "game/board/RuleId.h"
#include "platform/core/EnumNames.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace QLX::Runtime
{

// Which groupings a book carries (flags).
enum class BookGroupMask : uint16_t
{
    None = 0,
    ColorPalette = 1,
    Language = 2,
    Genre = 4,
    ImageMosaic = 8,
};

inline constexpr BookGroupMask operator|(BookGroupMask a, BookGroupMask b)
{
    return static_cast<BookGroupMask>(static_cast<uint16_t>(a) | static_cast<uint16_t>(b));
}
inline constexpr BookGroupMask operator&(BookGroupMask a, BookGroupMask b)
{
    return static_cast<BookGroupMask>(static_cast<uint16_t>(a) & static_cast<uint16_t>(b));
}
inline constexpr bool HasFlag(BookGroupMask mask, BookGroupMask flag)
{
    return (static_cast<uint16_t>(mask) & static_cast<uint16_t>(flag)) != 0;
}

// How a book's ordinal badge is drawn.
enum class TargetDisplayMode : uint8_t
{
    GlyphOnly = 0,
    GlyphPlusOrdinal = 1,
    OrdinalOnly = 2,
};

// Numerals of the ordinal badge.
enum class TargetNumeralStyle : uint8_t
{
    Arabic = 0,
    RomanUpper = 1,
    RomanLower = 2,
};

// Member names indexed by value, for the type registry.
inline constexpr const char* kTargetDisplayModeNames[] = {"GlyphOnly", "GlyphPlusOrdinal", "OrdinalOnly"};
inline constexpr const char* kTargetNumeralStyleNames[] = {"Arabic", "RomanUpper", "RomanLower"};
static_assert(std::size(kTargetDisplayModeNames) == static_cast<std::size_t>(TargetDisplayMode::OrdinalOnly) + 1);
static_assert(std::size(kTargetNumeralStyleNames) == static_cast<std::size_t>(TargetNumeralStyle::RomanLower) + 1);

// The attributes of one book; its Id equals its index in the level's catalog. Fields in record order.
struct BookMeta
{
    int32_t Id = 0;
    BookGroupMask GroupMask = BookGroupMask::None;
    // Colour group, also the index into the book colour palette.
    int32_t ColorIndex = 0;
    int32_t LanguageId = 0;
    int32_t LanguageIcon = 0;
    int32_t GenreId = 0;
    int32_t GenreIcon = 0;
    // The mosaic image the book belongs to.
    int32_t TargetId = 0;
    // The book's piece of that image: the column where it belongs in its row.
    int32_t TargetIcon = 0;
    // 1-based ordinal for the target-order rule; 0 or less means none.
    int32_t TargetOrdinal = 0;
    int32_t TargetOrdinalCount = 0;
    // Qualified because the members carry their types' names.
    Runtime::TargetDisplayMode TargetDisplayMode = Runtime::TargetDisplayMode::GlyphOnly;
    Runtime::TargetNumeralStyle TargetNumeralStyle = Runtime::TargetNumeralStyle::Arabic;
    int32_t VolumeIndex = 0;
    int32_t HeightBin = 0;
    int32_t LetterIndex = 0;

    // True for the four grouping rules only, when the mask has the rule's flag.
    bool SupportsGroup(RuleId rule) const;
    // The group value a grouping rule reads, whatever the mask says; -1 for any other rule.
    int32_t GetGroupValue(RuleId rule) const;
    // The order value an ordering rule reads; -1 for any other rule and for a target ordinal of 0 or less.
    int32_t GetOrderValue(RuleId rule) const;

    bool operator==(const BookMeta&) const = default;
};

} // namespace QLX::Runtime
