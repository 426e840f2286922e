#include "game/board/BoardValidator.h"

#include "game/board/RulePrimaryGroup.h"
#include "game/board/RuleSecondaryOrder.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <vector>

namespace QLX::Runtime
{

namespace
{

// Group values of real levels are small, so the board-wide tables are plain arrays indexed by value; a level with
// huge values (hand-made files) falls back to a hash map.
constexpr int32_t kDenseGroupLimit = 4096;
constexpr int32_t kUnassigned = INT_MIN;

struct GroupInfo
{
    // Row index inside its shelf shared by every book of the group, or -1 when books sit on different row indices.
    int32_t row = kUnassigned;
    int32_t count = 0;
};

class GroupTable
{
public:
    void Prepare(int32_t maxValue)
    {
        _dense = maxValue < kDenseGroupLimit;
        if (_dense)
        {
            _values.assign(static_cast<size_t>(maxValue) + 1, GroupInfo{});
        }
    }

    void Record(int32_t group, int32_t row)
    {
        GroupInfo& info = _dense ? _values[static_cast<size_t>(group)] : _sparse[group];
        if (info.row == kUnassigned)
        {
            info.row = row;
        }
        else if (info.row != row)
        {
            info.row = -1;
        }
        ++info.count;
    }

    const GroupInfo* Find(int32_t group) const
    {
        if (_dense)
        {
            if (group < 0 || static_cast<size_t>(group) >= _values.size())
            {
                return nullptr;
            }
            const GroupInfo& info = _values[static_cast<size_t>(group)];
            return info.row == kUnassigned ? nullptr : &info;
        }
        auto it = _sparse.find(group);
        return it == _sparse.end() ? nullptr : &it->second;
    }

private:
    std::vector<GroupInfo> _values;
    std::unordered_map<int32_t, GroupInfo> _sparse;
    bool _dense = true;
};

struct RowCount
{
    int32_t group;
    int32_t count;
};

class Evaluation
{
public:
    Evaluation(const BoardState& state, RuleId primary, RuleId secondary)
        : _state(state), _dims(state.Dimensions()), _layout(state.Layout()), _primary(primary), _secondary(secondary)
    {
    }

    BoardValidationResult Run()
    {
        const bool primaryOn = RulePrimaryGroup::Supports(_primary);
        const bool secondaryOn = RuleSecondaryOrder::Supports(_secondary);
        if (primaryOn && _primary != RuleId::ImageMosaic)
        {
            BuildGroupTable();
        }

        const int32_t shelves = _dims.Shelves();
        const int32_t rows = _dims.RowsPerShelf();
        std::vector<ShelfValidationResult> results;
        results.reserve(static_cast<size_t>(shelves) * static_cast<size_t>(rows));
        bool allPrimary = true;
        bool allSecondary = true;
        for (int32_t s = 0; s < shelves; ++s)
        {
            const int32_t length = _dims.GetColumns(s);
            for (int32_t r = 0; r < rows; ++r)
            {
                const int32_t start = _dims.ToIndex(s, r, 0);
                const ShelfRuleIssue primaryIssue = primaryOn ? CheckPrimary(start, length, r) : ShelfRuleIssue::None;
                const ShelfRuleIssue secondaryIssue =
                    secondaryOn ? CheckSecondary(start, length, primaryOn) : ShelfRuleIssue::None;
                allPrimary = allPrimary && primaryIssue == ShelfRuleIssue::None;
                allSecondary = allSecondary && secondaryIssue == ShelfRuleIssue::None;
                results.emplace_back(s, r, primaryIssue == ShelfRuleIssue::None,
                                     secondaryIssue == ShelfRuleIssue::None, primaryIssue, secondaryIssue);
            }
        }
        return BoardValidationResult(allPrimary, allSecondary, std::move(results));
    }

private:
    const BookMeta& BookAt(int32_t slot) const { return _state.GetMetaById(_layout[static_cast<size_t>(slot)]); }

    void BuildGroupTable()
    {
        int32_t maxValue = -1;
        for (int32_t slot = 0; slot < static_cast<int32_t>(_layout.size()); ++slot)
        {
            int32_t group = -1;
            if (RulePrimaryGroup::TryGetValue(BookAt(slot), _primary, group))
            {
                maxValue = std::max(maxValue, group);
            }
        }
        _groups.Prepare(maxValue);

        // Visit shelf by shelf, row by row, column by column: the recorded row is the row inside its shelf.
        for (int32_t s = 0; s < _dims.Shelves(); ++s)
        {
            const int32_t length = _dims.GetColumns(s);
            for (int32_t r = 0; r < _dims.RowsPerShelf(); ++r)
            {
                const int32_t start = _dims.ToIndex(s, r, 0);
                for (int32_t c = 0; c < length; ++c)
                {
                    int32_t group = -1;
                    if (RulePrimaryGroup::TryGetValue(BookAt(start + c), _primary, group))
                    {
                        _groups.Record(group, r);
                    }
                }
            }
        }
    }

    ShelfRuleIssue CheckPrimary(int32_t start, int32_t length, int32_t row)
    {
        if (_primary == RuleId::ImageMosaic)
        {
            return CheckMosaic(start, length);
        }
        return CheckContiguousGroups(start, length, row);
    }

    // Every book carries the grouping, each group forms one run, no group also sits on another row index, and each
    // group in the row is complete.
    ShelfRuleIssue CheckContiguousGroups(int32_t start, int32_t length, int32_t row)
    {
        _rowCounts.clear();
        int32_t previous = 0;
        for (int32_t i = 0; i < length; ++i)
        {
            int32_t group = -1;
            if (!RulePrimaryGroup::TryGetValue(BookAt(start + i), _primary, group))
            {
                return ShelfRuleIssue::MissingData;
            }
            const GroupInfo* info = _groups.Find(group);
            if (info == nullptr || info->row != row)
            {
                return ShelfRuleIssue::GroupMismatch;
            }
            auto it = std::find_if(_rowCounts.begin(), _rowCounts.end(),
                                   [group](const RowCount& entry) { return entry.group == group; });
            if (it == _rowCounts.end())
            {
                _rowCounts.push_back({group, 1});
            }
            else if (group != previous)
            {
                return ShelfRuleIssue::GroupMismatch;
            }
            else
            {
                ++it->count;
            }
            previous = group;
        }
        for (const RowCount& entry : _rowCounts)
        {
            const GroupInfo* info = _groups.Find(entry.group);
            if (info == nullptr)
            {
                return ShelfRuleIssue::MissingData;
            }
            if (info->count != entry.count)
            {
                return ShelfRuleIssue::GroupMismatch;
            }
        }
        return ShelfRuleIssue::None;
    }

    // One image with its pieces in column order, read either from TargetId/TargetIcon or from the legacy
    // numbering TargetId = image x 9 + piece.
    ShelfRuleIssue CheckMosaic(int32_t start, int32_t length) const
    {
        if (length < 1)
        {
            return ShelfRuleIssue::MissingData;
        }
        constexpr int32_t legacy = BoardValidator::LegacyImageMosaicBooksPerShelf;
        bool imageDiffers = false;
        bool pieceDiffers = false;
        bool legacyImageDiffers = false;
        bool legacyPieceDiffers = false;
        int32_t firstId = 0;
        for (int32_t i = 0; i < length; ++i)
        {
            const BookMeta& book = BookAt(start + i);
            if (!book.SupportsGroup(RuleId::ImageMosaic) || book.TargetId < 0 || book.TargetIcon < 0)
            {
                return ShelfRuleIssue::MissingData;
            }
            if (i == 0)
            {
                firstId = book.TargetId;
            }
            imageDiffers = imageDiffers || book.TargetId != firstId;
            pieceDiffers = pieceDiffers || book.TargetIcon != i;
            legacyImageDiffers = legacyImageDiffers || book.TargetId / legacy != firstId / legacy;
            legacyPieceDiffers = legacyPieceDiffers || book.TargetId % legacy != i;
        }
        if ((!imageDiffers && !pieceDiffers) || (!legacyImageDiffers && !legacyPieceDiffers))
        {
            return ShelfRuleIssue::None;
        }
        if (pieceDiffers && !imageDiffers)
        {
            return ShelfRuleIssue::OrderMismatch;
        }
        if (legacyPieceDiffers && !legacyImageDiffers)
        {
            return ShelfRuleIssue::OrderMismatch;
        }
        return ShelfRuleIssue::GroupMismatch;
    }

    ShelfRuleIssue CheckSecondary(int32_t start, int32_t length, bool primaryIsGrouping) const
    {
        return primaryIsGrouping ? CheckOrderWithinGroups(start, length) : CheckOrderWholeRow(start, length);
    }

    // Order is compared only between neighbours of the same group; equal values pass.
    ShelfRuleIssue CheckOrderWithinGroups(int32_t start, int32_t length) const
    {
        int32_t previousGroup = 0;
        int32_t previousOrder = 0;
        for (int32_t i = 0; i < length; ++i)
        {
            const BookMeta& book = BookAt(start + i);
            int32_t group = -1;
            if (!RulePrimaryGroup::TryGetValue(book, _primary, group))
            {
                return ShelfRuleIssue::MissingData;
            }
            int32_t order = -1;
            if (!RuleSecondaryOrder::TryGetValue(book, _secondary, order))
            {
                return ShelfRuleIssue::MissingData;
            }
            if (i > 0 && group == previousGroup && order < previousOrder)
            {
                return ShelfRuleIssue::OrderMismatch;
            }
            previousGroup = group;
            previousOrder = order;
        }
        return ShelfRuleIssue::None;
    }

    ShelfRuleIssue CheckOrderWholeRow(int32_t start, int32_t length) const
    {
        int32_t previousOrder = 0;
        for (int32_t i = 0; i < length; ++i)
        {
            int32_t order = -1;
            if (!RuleSecondaryOrder::TryGetValue(BookAt(start + i), _secondary, order))
            {
                return ShelfRuleIssue::MissingData;
            }
            if (i > 0 && order < previousOrder)
            {
                return ShelfRuleIssue::OrderMismatch;
            }
            previousOrder = order;
        }
        return ShelfRuleIssue::None;
    }

    const BoardState& _state;
    const BoardDimensions& _dims;
    std::span<const int32_t> _layout;
    RuleId _primary;
    RuleId _secondary;
    GroupTable _groups;
    std::vector<RowCount> _rowCounts;
};

} // namespace

BoardValidator::BoardValidator(RuleId primaryRule, RuleId secondaryRule, int32_t bandsPerShelf)
    : _primaryRule(primaryRule), _secondaryRule(secondaryRule), _bandsPerShelf(std::max(bandsPerShelf, 1))
{
}

BoardValidationResult BoardValidator::Evaluate(const BoardGrid& grid) const
{
    const BoardState& state = *grid.WorkingState();
    return Evaluation(state, _primaryRule, _secondaryRule).Run();
}

} // namespace QLX::Runtime
