#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QLX::Runtime
{
class LevelGenProfile;
}

namespace QLX::Runtime::detail
{

// Chooses the library template of a generated level and measures its shelves.
class LibraryMeasure
{
  public:
    enum class SelectionStatus
    {
        NoCatalog,
        NotFound,
        Found
    };

    struct Selection
    {
        SelectionStatus status = SelectionStatus::NoCatalog;
        std::string entryId;
        int32_t index = -1;
    };

    // What the choice looks at in one catalog entry.
    struct Candidate
    {
        std::string id;
        bool hasTemplate = false;
        int32_t shelfDescriptorCount = 0;
    };

    static Selection SelectEntry(const LevelGenProfile& profile, int32_t shelfCount);
    // Books one row of each shelf holds; empty (with a warning) when the template cannot be measured.
    static std::vector<int32_t> TryCalculateShelfCapacities(const Selection& selection);
    static int32_t DetermineColumns(const Selection& selection, int32_t shelfCount, int32_t rows);

    // The profile's library when the catalog has it with a template, else the tier of the shelf count; -1 for none.
    static int32_t TrySelectLibraryEntry(const LevelGenProfile& profile, const std::vector<Candidate>& catalog,
                                         int32_t shelfCount);
    // The entry whose shelf count is closest to the request (the earlier one on ties), else the first entry.
    static int32_t TrySelectClosestLibraryEntry(const LevelGenProfile& profile, const std::vector<Candidate>& catalog);
    // Columns per row from a measured anchor count, in single precision as the anchors are laid out.
    static int32_t ColumnsFromAnchors(const std::string& entryId, int32_t anchorCount, int32_t shelfDescriptorCount,
                                      int32_t shelfCount, int32_t rows);
};

} // namespace QLX::Runtime::detail
