/*
 * Keeps swaps in a vector, adding and undoing at the back and evicting from the front.
 */
#include "game/board/MoveHistory.h"

#include <algorithm>

namespace QLX::Runtime
{

MoveHistory::MoveHistory(int32_t capacity)
{
    _entries.reserve(static_cast<size_t>(std::max(capacity, 0)));
}

void MoveHistory::Push(int32_t indexA, int32_t indexB, int32_t maxCount)
{
    // Holding 3 entries with maxCount 3, a push drops the first and stays at 3.
    if (maxCount > 0 && Count() >= maxCount)
    {
        _entries.erase(_entries.begin());
    }
    _entries.push_back({indexA, indexB});
}

bool MoveHistory::TryPop(SwapEntry& entry)
{
    if (_entries.empty())
    {
        entry = {};
        return false;
    }
    entry = _entries.back();
    _entries.pop_back();
    return true;
}

} // namespace QLX::Runtime
