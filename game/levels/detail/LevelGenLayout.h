#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/board/BoardDimensions.h"
#include "game/board/BookMeta.h"

namespace QLX::Runtime
{
class LevelGenProfile;
class SubtractiveRandom;
} // namespace QLX::Runtime

namespace QLX::Runtime::detail
{

// The board shape a generation settles on: the library to show and the columns of each shelf.
struct LibraryLayout
{
    std::string libraryId;
    std::vector<int32_t> columnsPerShelf;
    int32_t shelfCount = 1;
    int32_t columnCount = 6;
};

// Symbol maps drawn from the derived generators; an empty map means "group index as is".
struct SymbolMaps
{
    std::vector<int32_t> language;
    std::vector<int32_t> genre;
    std::vector<int32_t> color;
    std::vector<int32_t> mosaic;
};

// Board shape, symbol maps and book catalog of a generated level.
class LevelGenLayout
{
  public:
    static LibraryLayout ResolveLibraryLayout(const LevelGenProfile& profile);
    static std::string TierId(int32_t shelfCount);

    static std::vector<int32_t> CreatePermutation(int32_t count, SubtractiveRandom& random);
    static std::vector<int32_t> CreateColorMapFromPalette(int32_t groupCount, int32_t paletteCount,
                                                          SubtractiveRandom& random);
    static std::vector<int32_t> CreateMosaicShelfImageMap(int32_t shelves, int32_t poolSize, SubtractiveRandom& random);
    static SymbolMaps CreateSymbolMaps(int32_t seed, const LevelGenProfile& profile, int32_t shelfCount, int32_t bands);

    static int32_t ResolveGroupIndex(int32_t column, int32_t columns, int32_t bands);
    static int32_t GetGroupStart(int32_t groupIndex, int32_t columns, int32_t bands);
    static int32_t GetGroupSize(int32_t groupIndex, int32_t columns, int32_t bands);

    static std::vector<BookMeta> CreateCatalog(const BoardDimensions& shape, int32_t bands,
                                               const LevelGenProfile& profile, bool targetOrdinals,
                                               const SymbolMaps& maps);
};

} // namespace QLX::Runtime::detail
