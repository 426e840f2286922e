#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace QLX::Runtime
{

// The procedural library and book templates of the catalogs, registered by name with the engine. Shelves are
// stacked top to bottom (shelf 0 on top); each shelf's origin is the top of its floor board, at the middle of its
// width, and holds one row of books.
class LibraryTemplates
{
  public:
    struct Design
    {
        std::string_view id;
        int32_t shelves;
        int32_t columns;
    };

    // The library designs, "LIBRARY_DEFAULT" first, then the shelf-count tiers "LIBRARY_TIER01".."LIBRARY_TIER10",
    // then "LIBRARY_SMALL" (two shelves of four) for the small fallback level.
    static const std::array<Design, 12>& Designs();
    static constexpr std::array<std::string_view, 4> BookIds = {"BOOK_GENERIC", "BOOK_SIZE_S", "BOOK_SIZE_M",
                                                                "BOOK_SIZE_L"};

    static constexpr std::string_view kShelfTagTemplate = "SHELF_TAG";
    // The overlay a shelf's tags show, tinted by the row's colour, under the colour rule.
    static constexpr std::string_view kTagColorOverlayId = "TAG_COLOR";
    static constexpr std::string_view kSmallLibraryId = "LIBRARY_SMALL";

    static constexpr float kBookWidth = 0.2f;
    static constexpr float kBookSpacing = 0.02f;
    static constexpr float kEdgePadding = 0.05f;
    static constexpr float kCompartmentHeight = 0.9f;
    static constexpr float kBoardThickness = 0.06f;
    static constexpr float kDepth = 0.35f;
    static constexpr float kBaseHeight = 0.12f;

    // Width a shelf of `columns` books is made with: the books, their gaps and the padding, plus half a book's
    // pitch of slack so that single-precision rounding never loses the last book.
    static float UsableWidth(int32_t columns);
    // Shift of the row origin that centres the books on the shelf (the row starts at the padded left edge).
    static float RowCentringOffset(int32_t columns);
    static float BookHeight(std::string_view bookId);

    // Registers every library and book template with the engine (idempotent).
    static void RegisterAll();
    // Registers one more library template of the same make (tools and benchmarks size their own).
    static void RegisterLibrary(const std::string& id, int32_t shelves, int32_t columns);
};

} // namespace QLX::Runtime
