/*
 * Judges a board against a primary grouping rule and a secondary ordering rule, and reports an
 * issue for each row. Evaluate starts an Evaluation on per-thread scratch; Run first resolves
 * every slot to its book and values, then tallies the groups over the whole board, and last checks
 * row after row. The row checks depend on those earlier passes, because a row cannot tell by
 * itself whether its groups are complete.
 */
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
// Differs from -1, which marks a group spread over several rows, and from real row indices, which
// start at 0.
constexpr int32_t kUnassigned = INT_MIN;

struct GroupInfo
{
    // Row index inside its shelf shared by every book of the group, or -1 when books sit on different row indices.
    int32_t row = kUnassigned;
    // Books of the group on the whole board, not just in one row.
    int32_t count = 0;
};

// Tallies the books and the row of each group. Prepare must come first for each board, then Record
// for every grouped book, and only then Find.
class GroupTable
{
  public:
    void Prepare(int32_t maxValue)
    {
        // A largest value of 4095 gives a plain array of 4096 entries, while 4096 switches to the
        // map. With no groups at all the maximum is -1 and the array is empty.
        _dense = maxValue < kDenseGroupLimit;
        _sparse.clear();
        if (_dense)
        {
            _values.assign(static_cast<size_t>(maxValue) + 1, GroupInfo{});
        }
    }

    void Record(int32_t group, int32_t row)
    {
        // The plain array is indexed unchecked, so group must lie between 0 and the maximum given
        // to Prepare.
        GroupInfo& info = _dense ? _values[static_cast<size_t>(group)] : _sparse[group];
        if (info.row == kUnassigned)
        {
            info.row = row;
        }
        else if (info.row != row)
        {
            // Once set, -1 stays, since no real row equals it. A group seen on rows 0, 0 and 1
            // ends with row -1 and count 3.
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
            // An entry never recorded is reported as absent, so both storage forms answer alike.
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

// Per-call scratch, kept between calls so that validating after every swap allocates only the result.
struct Scratch
{
    // These pointers lead into the catalog of the board last read. ReadBooks replaces them at the
    // start of each run, before any check uses them.
    std::vector<const BookMeta*> books;
    std::vector<int32_t> groups;
    std::vector<int32_t> orders;
    std::vector<RowCount> rowCounts;
    GroupTable table;
};

// One validation of one board. It keeps references to the state and the scratch, so it must not
// outlive the call that made it.
class Evaluation
{
  public:
    Evaluation(const BoardState& state, RuleId primary, RuleId secondary, Scratch& scratch)
        : _state(state), _dims(state.Dimensions()), _primary(primary), _secondary(secondary), _s(scratch)
    {
    }

    BoardValidationResult Run()
    {
        // A rule that is not supported is switched off and its side passes on every row; with both
        // off the board counts as solved.
        const bool primaryOn = RulePrimaryGroup::Supports(_primary);
        const bool secondaryOn = RuleSecondaryOrder::Supports(_secondary);
        ReadBooks(primaryOn, secondaryOn);
        // The mosaic check reads the books directly and needs no group table.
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
                // The checks treat the slots from start to start + length - 1 as one row, so they
                // rely on columns being consecutive in the layout. The length is taken per shelf.
                const int32_t start = _dims.ToIndex(s, r, 0);
                const ShelfRuleIssue primaryIssue = primaryOn ? CheckPrimary(start, length, r) : ShelfRuleIssue::None;
                const ShelfRuleIssue secondaryIssue =
                    secondaryOn ? CheckSecondary(start, length, primaryOn) : ShelfRuleIssue::None;
                // The row was checked before this point, so rows after the first failure still get
                // their own results.
                allPrimary = allPrimary && primaryIssue == ShelfRuleIssue::None;
                allSecondary = allSecondary && secondaryIssue == ShelfRuleIssue::None;
                results.emplace_back(s, r, primaryIssue == ShelfRuleIssue::None, secondaryIssue == ShelfRuleIssue::None,
                                     primaryIssue, secondaryIssue);
            }
        }
        return BoardValidationResult(allPrimary, allSecondary, std::move(results));
    }

  private:
    // Resolves every slot's book once (a bad id fails here, in GetMetaById) with its group and order values;
    // -1 stands for "no value".
    void ReadBooks(bool primaryOn, bool secondaryOn)
    {
        const auto layout = _state.Layout();
        const size_t count = layout.size();
        _s.books.resize(count);
        _s.groups.assign(count, -1);
        _s.orders.assign(count, -1);
        for (size_t slot = 0; slot < count; ++slot)
        {
            const BookMeta& book = _state.GetMetaById(layout[slot]);
            _s.books[slot] = &book;
            int32_t value = -1;
            if (primaryOn && RulePrimaryGroup::TryGetValue(book, _primary, value))
            {
                _s.groups[slot] = value;
            }
            if (secondaryOn && RuleSecondaryOrder::TryGetValue(book, _secondary, value))
            {
                _s.orders[slot] = value;
            }
        }
    }

    void BuildGroupTable()
    {
        // The empty case is handled apart because max_element would return the end iterator, which
        // must not be dereferenced.
        const int32_t maxValue = _s.groups.empty() ? -1 : *std::max_element(_s.groups.begin(), _s.groups.end());
        _s.table.Prepare(maxValue);

        // Visit shelf by shelf, row by row, column by column: the recorded row is the row inside its shelf.
        for (int32_t s = 0; s < _dims.Shelves(); ++s)
        {
            const int32_t length = _dims.GetColumns(s);
            for (int32_t r = 0; r < _dims.RowsPerShelf(); ++r)
            {
                const int32_t start = _dims.ToIndex(s, r, 0);
                for (int32_t c = 0; c < length; ++c)
                {
                    const int32_t group = _s.groups[static_cast<size_t>(start + c)];
                    if (group >= 0)
                    {
                        _s.table.Record(group, r);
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
        auto& counts = _s.rowCounts;
        counts.clear();
        int32_t previous = 0;
        for (int32_t i = 0; i < length; ++i)
        {
            const int32_t group = _s.groups[static_cast<size_t>(start + i)];
            if (group < 0)
            {
                return ShelfRuleIssue::MissingData;
            }
            const GroupInfo* info = _s.table.Find(group);
            // A group spread over several row indices carries -1 and so fails here on every row
            // that holds it.
            if (info == nullptr || info->row != row)
            {
                return ShelfRuleIssue::GroupMismatch;
            }
            // A group already counted must continue the current run. Groups 3 3 5 5 pass this
            // step, but in 3 5 3 the last book finds group 3 counted while the previous group is
            // 5. The first book always takes the new-entry branch, so the starting value of
            // previous is never compared.
            auto it = std::find_if(counts.begin(), counts.end(),
                                   [group](const RowCount& entry) { return entry.group == group; });
            if (it == counts.end())
            {
                counts.push_back({group, 1});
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
        // Catches groups split between shelves on the same row index, which the row test above
        // cannot see. With two books of a group on row 1 of each of two shelves, the table says 4
        // while the row counts 2.
        for (const RowCount& entry : counts)
        {
            const GroupInfo* info = _s.table.Find(entry.group);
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
        // In the legacy numbering, ids 18, 19 and 20 all divide by 9 to image 2 and leave pieces
        // 0, 1 and 2, which match their columns.
        constexpr int32_t legacy = BoardValidator::LegacyImageMosaicBooksPerShelf;
        bool imageDiffers = false;
        bool pieceDiffers = false;
        bool legacyImageDiffers = false;
        bool legacyPieceDiffers = false;
        int32_t firstId = 0;
        for (int32_t i = 0; i < length; ++i)
        {
            const BookMeta& book = *_s.books[static_cast<size_t>(start + i)];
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
        // One numbering must fit both in image and in piece; a match of images in one and of
        // pieces in the other is not enough.
        if ((!imageDiffers && !pieceDiffers) || (!legacyImageDiffers && !legacyPieceDiffers))
        {
            return ShelfRuleIssue::None;
        }
        // When either numbering sees a single image, the pieces are merely out of place: ids 4 4 4
        // with icons 1 0 2 give an order issue. Ids 4 and 13 differ in image under both numberings
        // and give a group issue.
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

    // With a primary rule active, order matters only inside each group; without one, the row is
    // treated as a single sequence.
    ShelfRuleIssue CheckSecondary(int32_t start, int32_t length, bool primaryIsGrouping) const
    {
        return primaryIsGrouping ? CheckOrderWithinGroups(start, length) : CheckOrderWholeRow(start, length);
    }

    // Order is compared only between neighbours of the same group; equal values pass.
    ShelfRuleIssue CheckOrderWithinGroups(int32_t start, int32_t length) const
    {
        for (int32_t i = 0; i < length; ++i)
        {
            const auto slot = static_cast<size_t>(start + i);
            if (_s.groups[slot] < 0 || _s.orders[slot] < 0)
            {
                return ShelfRuleIssue::MissingData;
            }
            // Groups 3 3 5 5 with orders 1 4 2 2 pass, as the drop from 4 to 2 falls between
            // groups. Testing i first keeps the look back from leaving the row.
            if (i > 0 && _s.groups[slot] == _s.groups[slot - 1] && _s.orders[slot] < _s.orders[slot - 1])
            {
                return ShelfRuleIssue::OrderMismatch;
            }
        }
        return ShelfRuleIssue::None;
    }

    // Orders 1 2 2 5 pass, while 1 3 2 fails at the third book. A missing value is reported only
    // if no earlier pair is already out of order.
    ShelfRuleIssue CheckOrderWholeRow(int32_t start, int32_t length) const
    {
        for (int32_t i = 0; i < length; ++i)
        {
            const auto slot = static_cast<size_t>(start + i);
            if (_s.orders[slot] < 0)
            {
                return ShelfRuleIssue::MissingData;
            }
            if (i > 0 && _s.orders[slot] < _s.orders[slot - 1])
            {
                return ShelfRuleIssue::OrderMismatch;
            }
        }
        return ShelfRuleIssue::None;
    }

    const BoardState& _state;
    const BoardDimensions& _dims;
    RuleId _primary;
    RuleId _secondary;
    Scratch& _s;
};

} // namespace

// A band count of zero or less is raised to 1.
BoardValidator::BoardValidator(RuleId primaryRule, RuleId secondaryRule, int32_t bandsPerShelf)
    : _primaryRule(primaryRule), _secondaryRule(secondaryRule), _bandsPerShelf(std::max(bandsPerShelf, 1))
{
}

// The scratch is shared by all validators on a thread, so an Evaluate nested inside another would
// overwrite the outer one's tables. The returned result holds no pointer into it.
BoardValidationResult BoardValidator::Evaluate(const BoardGrid& grid) const
{
    // The board runs on the main thread only; a thread of its own (the level tool) gets its own scratch.
    static thread_local Scratch scratch;
    const BoardState& state = *grid.WorkingState();
    return Evaluation(state, _primaryRule, _secondaryRule, scratch).Run();
}

} // namespace QLX::Runtime
