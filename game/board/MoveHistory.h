#pragma once

#include <cstdint>
#include <vector>

namespace QLX::Runtime
{

// The bounded undo stack of a level, oldest entry first.
class MoveHistory
{
  public:
    struct SwapEntry
    {
        int32_t IndexA = 0;
        int32_t IndexB = 0;

        bool operator==(const SwapEntry&) const = default;
    };

    explicit MoveHistory(int32_t capacity);

    // With maxCount > 0 the oldest entry goes first once maxCount entries are held; maxCount <= 0 has no bound.
    void Push(int32_t indexA, int32_t indexB, int32_t maxCount);
    // The newest entry; false and (0, 0) when empty.
    bool TryPop(SwapEntry& entry);
    void Clear() { _entries.clear(); }
    int32_t Count() const { return static_cast<int32_t>(_entries.size()); }
    const std::vector<SwapEntry>& Entries() const { return _entries; }

  private:
    std::vector<SwapEntry> _entries;
};

} // namespace QLX::Runtime
