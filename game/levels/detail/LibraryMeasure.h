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

    static Selection SelectEntry(const LevelGenProfile& profile, int32_t shelfCount);
    // Books one row of each shelf holds; empty (with a warning) when the template cannot be measured.
    static std::vector<int32_t> TryCalculateShelfCapacities(const Selection& selection);
    static int32_t DetermineColumns(const Selection& selection, int32_t shelfCount, int32_t rows);
};

} // namespace QLX::Runtime::detail
