#include "game/levels/detail/LibraryMeasure.h"

#include "game/levels/LevelGenProfile.h"

namespace QLX::Runtime::detail
{

LibraryMeasure::Selection LibraryMeasure::SelectEntry(const LevelGenProfile&, int32_t)
{
    return {};
}

std::vector<int32_t> LibraryMeasure::TryCalculateShelfCapacities(const Selection&)
{
    return {};
}

int32_t LibraryMeasure::DetermineColumns(const Selection&, int32_t, int32_t)
{
    return 6;
}

} // namespace QLX::Runtime::detail
