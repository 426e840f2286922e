/*
 * Decides the shape of a level's library and creates the books that fill it, each with its group,
 * symbols and position. ResolveLibraryLayout supplies shelves and columns, with uniform fallbacks
 * when the library data cannot be used. CreateSymbolMaps builds shuffled lookup tables, which
 * CreateCatalog then reads by group or shelf number. The three group helpers describe one and the
 * same split of a shelf into bands, so a change to one must be carried into the others.
 */
#include "game/levels/detail/LevelGenLayout.h"

#include <algorithm>

#include "game/levels/LevelGenProfile.h"
#include "game/levels/SubtractiveRandom.h"
#include "game/levels/detail/LibraryMeasure.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace QLX::Runtime::detail
{

namespace
{

constexpr int32_t kFallbackColumns = 6;
// Length of the language and genre tables, and also the number after which LetterIndex starts
// again at 0.
constexpr int32_t kSymbolCount = 50;
// A different salt per table gives each its own random sequence from one seed. Changing a salt
// changes that table for existing seeds.
constexpr int32_t kSaltLanguage = 101;
constexpr int32_t kSaltGenre = 102;
constexpr int32_t kSaltColor = 103;
constexpr int32_t kSaltMosaic = 104;

// An index outside the table is returned as it is, so an empty table, left when a shuffle is
// switched off, works as the identity.
int32_t ValueOr(const std::vector<int32_t>& map, int32_t index)
{
    if (index >= 0 && index < static_cast<int32_t>(map.size()))
        return map[static_cast<size_t>(index)];
    return index;
}

// Reads shelfCount and columnCount, so both must be set before the call.
void UseUniformFallback(LibraryLayout& layout)
{
    layout.columnsPerShelf.assign(static_cast<size_t>(layout.shelfCount), layout.columnCount);
}

} // namespace

std::string LevelGenLayout::TierId(int32_t shelfCount)
{
    // No shelves means no tier, given as an empty string; counts above 99 share tier 99.
    if (shelfCount <= 0)
        return {};
    return Engine::Core::Format("LIBRARY_TIER{0:00}", std::min(shelfCount, 99));
}

LibraryLayout LevelGenLayout::ResolveLibraryLayout(const LevelGenProfile& profile)
{
    LibraryLayout layout;
    layout.libraryId = profile.libraryId;
    layout.shelfCount = std::max(1, profile.shelves);
    layout.columnCount = kFallbackColumns;

    const LibraryMeasure::Selection selection = LibraryMeasure::SelectEntry(profile, layout.shelfCount);
    // Both early returns keep the library id and shelf count taken from the profile; the id of an
    // entry is used only once one has been found.
    if (selection.status == LibraryMeasure::SelectionStatus::NoCatalog)
    {
        Engine::Core::Log::Warning("[LevelGenerator] Library catalog unavailable; using fallback layout.");
        UseUniformFallback(layout);
        return layout;
    }
    if (selection.status == LibraryMeasure::SelectionStatus::NotFound)
    {
        Engine::Core::Log::Warning(
            "[LevelGenerator] Unable to resolve a library entry. Falling back to default layout.");
        UseUniformFallback(layout);
        return layout;
    }

    std::vector<int32_t> capacities = LibraryMeasure::TryCalculateShelfCapacities(selection);
    if (!capacities.empty())
    {
        // The measured shelves replace the requested count, and columnCount becomes the widest
        // one: capacities 6, 8, 7 give 3 shelves and 8 columns. The maximum is read before the
        // vector is moved away.
        layout.shelfCount = static_cast<int32_t>(capacities.size());
        layout.columnCount = *std::max_element(capacities.begin(), capacities.end());
        layout.columnsPerShelf = std::move(capacities);
    }
    else
    {
        Engine::Core::Log::Warning("[LevelGenerator] Unable to evaluate capacities for library '" + selection.entryId +
                                   "'. Falling back to uniform columns.");
        int32_t columns = LibraryMeasure::DetermineColumns(selection, layout.shelfCount, 1);
        layout.columnCount = columns <= 0 ? kFallbackColumns : columns;
        UseUniformFallback(layout);
    }
    layout.libraryId = selection.entryId;
    return layout;
}

// Fills 0 to count - 1 and shuffles from the back, so every number occurs once. Uses count - 1
// draws; a count of zero or less gives an empty list.
std::vector<int32_t> LevelGenLayout::CreatePermutation(int32_t count, SubtractiveRandom& random)
{
    if (count <= 0)
        return {};
    std::vector<int32_t> values(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        values[static_cast<size_t>(i)] = i;
    for (int32_t i = count; i > 1; --i)
    {
        const int32_t j = random.Next(i);
        std::swap(values[static_cast<size_t>(i - 1)], values[static_cast<size_t>(j)]);
    }
    return values;
}

std::vector<int32_t> LevelGenLayout::CreateColorMapFromPalette(int32_t groupCount, int32_t paletteCount,
                                                               SubtractiveRandom& random)
{
    // Drawn before the group count is checked, so the generator advances by the same amount even
    // when no map is returned.
    const std::vector<int32_t> permutation = CreatePermutation(paletteCount, random);
    if (groupCount <= 0 || permutation.empty())
        return {};
    std::vector<int32_t> map(static_cast<size_t>(groupCount));
    for (int32_t g = 0; g < groupCount; ++g)
    {
        // Groups beyond the palette share its last index: with 5 groups and 3 colors, groups 3 and
        // 4 both get 2.
        const bool inside = static_cast<size_t>(g) < permutation.size();
        map[static_cast<size_t>(g)] = inside ? permutation[static_cast<size_t>(g)] : paletteCount - 1;
    }
    return map;
}

// Strings together shuffled runs of the pool, so an image returns only after the whole run has
// been used. Five shelves and a pool of 3 take one full run and two images of the next. The
// minimum of 1 for the pool keeps the loop from running forever.
std::vector<int32_t> LevelGenLayout::CreateMosaicShelfImageMap(int32_t shelves, int32_t poolSize,
                                                               SubtractiveRandom& random)
{
    const size_t count = static_cast<size_t>(std::max(1, shelves));
    const int32_t pool = std::max(1, poolSize);
    std::vector<int32_t> map;
    map.reserve(count);
    while (map.size() < count)
    {
        const std::vector<int32_t> permutation = CreatePermutation(pool, random);
        for (int32_t image : permutation)
        {
            if (map.size() == count)
                break;
            map.push_back(image);
        }
    }
    return map;
}

// Each table has its own generator, so switching one off leaves the others unchanged for the same
// seed. A table that is not built stays empty.
SymbolMaps LevelGenLayout::CreateSymbolMaps(int32_t seed, const LevelGenProfile& profile, int32_t shelfCount,
                                            int32_t bands)
{
    SymbolMaps maps;
    if (profile.randomizeLanguageSymbols)
    {
        SubtractiveRandom random(SubtractiveRandom::DeriveSeed(seed, kSaltLanguage));
        maps.language = CreatePermutation(kSymbolCount, random);
    }
    if (profile.randomizeGenreSymbols)
    {
        SubtractiveRandom random(SubtractiveRandom::DeriveSeed(seed, kSaltGenre));
        maps.genre = CreatePermutation(kSymbolCount, random);
    }
    if (profile.randomizeColorPalette)
    {
        SubtractiveRandom random(SubtractiveRandom::DeriveSeed(seed, kSaltColor));
        // Matches the numbering shelf * bands + groupIndex in CreateCatalog, so each group gets a
        // color index of its own.
        const int32_t groups = std::max(1, shelfCount) * bands;
        maps.color = CreateColorMapFromPalette(groups, groups, random);
    }
    if (profile.primaryRule == RuleId::ImageMosaic)
    {
        SubtractiveRandom random(SubtractiveRandom::DeriveSeed(seed, kSaltMosaic));
        maps.mosaic = CreateMosaicShelfImageMap(shelfCount, profile.imageMosaicPoolSize, random);
    }
    return maps;
}

// Splits the columns as evenly as possible, with the wider groups first. Ten columns in 3 bands
// give sizes 4, 3, 3: column 3 is in group 0, column 4 in group 1 and column 7 in group 2.
int32_t LevelGenLayout::ResolveGroupIndex(int32_t column, int32_t columns, int32_t bands)
{
    if (bands < 2)
        return 0;
    const int32_t baseSize = columns / bands;
    const int32_t remainder = columns % bands;
    // Fewer columns than bands: each column is its own group, and dividing by baseSize is avoided.
    if (baseSize <= 0)
        return std::clamp(column, 0, bands - 1);
    const int32_t wideSpan = remainder * (baseSize + 1);
    const int32_t group = column < wideSpan ? column / (baseSize + 1) : remainder + (column - wideSpan) / baseSize;
    return std::clamp(group, 0, bands - 1);
}

int32_t LevelGenLayout::GetGroupStart(int32_t groupIndex, int32_t columns, int32_t bands)
{
    const int32_t baseSize = columns / bands;
    if (baseSize <= 0)
        return groupIndex;
    const int32_t remainder = columns % bands;
    // Each wider group before this one adds one extra column. For 10 columns in 3 bands, group 2
    // starts at 1 + 2 * 3 = 7.
    return std::min(groupIndex, remainder) + groupIndex * baseSize;
}

int32_t LevelGenLayout::GetGroupSize(int32_t groupIndex, int32_t columns, int32_t bands)
{
    const int32_t baseSize = columns / bands;
    if (baseSize <= 0)
        return 1;
    const int32_t remainder = columns % bands;
    return groupIndex < remainder ? baseSize + 1 : baseSize;
}

// Creates one book per slot, with the slot index as its id, so a book's attributes describe the
// place it was made for. Outside mosaic levels bands must be at least 1, because the group helpers
// divide by it.
std::vector<BookMeta> LevelGenLayout::CreateCatalog(const BoardDimensions& shape, int32_t bands,
                                                    const LevelGenProfile& profile, bool targetOrdinals,
                                                    const SymbolMaps& maps)
{
    const int32_t total = shape.TotalSlots();
    const bool mosaic = profile.primaryRule == RuleId::ImageMosaic;
    std::vector<BookMeta> catalog(static_cast<size_t>(total));
    for (int32_t i = 0; i < total; ++i)
    {
        int32_t shelf = 0;
        int32_t row = 0;
        int32_t column = 0;
        shape.ToCoordinates(i, shelf, row, column);
        const int32_t columns = std::max(1, shape.GetColumns(shelf));

        BookMeta& book = catalog[static_cast<size_t>(i)];
        int32_t group = 0;
        int32_t position = 0;
        int32_t size = 0;
        if (mosaic)
        {
            // In a mosaic the whole shelf is one group, and the column tells which piece of the
            // shelf's image the book carries.
            group = shelf;
            position = column;
            size = columns;
            book.GroupMask = BookGroupMask::ColorPalette | BookGroupMask::Language | BookGroupMask::Genre |
                             BookGroupMask::ImageMosaic;
            book.TargetId = ValueOr(maps.mosaic, shelf);
            book.TargetIcon = column;
        }
        else
        {
            const int32_t groupIndex = ResolveGroupIndex(column, columns, bands);
            // Numbers the groups across the board: with 3 bands, group 1 on shelf 2 becomes 7.
            group = shelf * bands + groupIndex;
            position = std::max(0, column - GetGroupStart(groupIndex, columns, bands));
            size = GetGroupSize(groupIndex, columns, bands);
            book.GroupMask = BookGroupMask::ColorPalette | BookGroupMask::Language | BookGroupMask::Genre;
            book.TargetId = 0;
            book.TargetIcon = 0;
        }

        book.Id = i;
        book.ColorIndex = ValueOr(maps.color, group);
        book.LanguageId = group;
        book.LanguageIcon = ValueOr(maps.language, group);
        book.GenreId = group;
        book.GenreIcon = ValueOr(maps.genre, group);
        if (targetOrdinals)
        {
            // Ordinals count from 1, which leaves 0 for books without one.
            book.TargetOrdinal = position + 1;
            book.TargetOrdinalCount = size;
            book.TargetDisplayMode = profile.runeDisplayMode;
        }
        else
        {
            book.TargetOrdinal = 0;
            book.TargetOrdinalCount = 0;
            book.TargetDisplayMode = TargetDisplayMode::GlyphOnly;
        }
        book.TargetNumeralStyle = profile.runeNumeralStyle;
        book.VolumeIndex = position;
        // Three height steps: from the third position on, books share bin 2.
        book.HeightBin = std::clamp(position, 0, 2);
        book.LetterIndex = position % kSymbolCount;
    }
    return catalog;
}

} // namespace QLX::Runtime::detail
