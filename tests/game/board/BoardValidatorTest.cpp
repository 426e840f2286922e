/*
 * Checks the board validator by building small boards, evaluating them and comparing the issue
 * reported for each row. Most situations sit in one table: a case gives a pair of rules, the
 * board's dimensions, the books in slot order and the expected issues, and a single loop builds
 * the grid, evaluates it and compares rows first, then the totals. Separate tests cover what the
 * table doesn't reach: the order of the rows, evaluation after a swap, and a default-constructed
 * result. The last test calls the two rule helpers directly, without a grid.
 */
#include "game/board/BoardValidator.h"

#include "game/board/RulePrimaryGroup.h"
#include "game/board/RuleSecondaryOrder.h"
#include "tests/game/board/BoardTestBooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QLX::Runtime;
using namespace BoardTestBooks;

namespace
{

// Short names keep an expected row readable as a pair. kNone also stands for validity: the loop
// expects a row's valid flag to be true exactly where the expected issue is kNone.
constexpr auto kNone = ShelfRuleIssue::None;
constexpr auto kMissing = ShelfRuleIssue::MissingData;
constexpr auto kGroup = ShelfRuleIssue::GroupMismatch;
constexpr auto kOrder = ShelfRuleIssue::OrderMismatch;

// The expected outcome of one row. The two issues are independent, so a row may pass its primary
// rule and still fail the secondary one, as {kNone, kOrder} does.
struct RowIssues
{
    ShelfRuleIssue primary;
    ShelfRuleIssue secondary;
};

// One board with its expected outcome. The number of books has to match the slots that dims
// describes, and rows needs one entry per shelf and row: dims (2, 2, 2) takes eight books and four
// entries.
struct Case
{
    // Printed through SCOPED_TRACE when an expectation fails, since the loop itself gives no other
    // hint of the case.
    const char* name;
    RuleId primary;
    RuleId secondary;
    // The arguments are shelves, rows per shelf and columns. An optional list gives each shelf its
    // own width: (2, 1, 9, {2, 3}) has five slots, split two and three, and the 9 plays no part in
    // that case's five books.
    BoardDimensions dims;
    std::vector<BookMeta> books; // laid out in slot order
    std::vector<RowIssues> rows; // shelf by shelf, row by row
};

// The letter stands for the group and the digit for the order value, so B3 is group 2 with order
// 3. Since Book sets all groupings and all order values alike, these constants work under any of
// the rules in the table that Book supports.
const BookMeta A1 = Book(1, 1);
const BookMeta A2 = Book(1, 2);
const BookMeta B1 = Book(2, 1);
const BookMeta B3 = Book(2, 3);

// Neighbouring cases often differ in one respect, which isolates the rule at work. {A2, B1} fails
// when the order is read over the whole row, because 2 is followed by 1, but passes under a colour
// rule, where the new group restarts the order. Likewise mosaic ids 4 and 13 give a group
// mismatch, while 4 and 5 count as one group and give an order mismatch. When adding a case, keep
// the expected rows in shelf-then-row order.
std::vector<Case> Cases()
{
    // Boards of a single row, for cases where neither shelves nor row indices matter.
    const BoardDimensions row6(1, 1, 6);
    const BoardDimensions row4(1, 1, 4);
    const BoardDimensions row3(1, 1, 3);
    const BoardDimensions row2(1, 1, 2);
    return {
        {"no rules pass any layout",
         RuleId::None,
         RuleId::None,
         BoardDimensions(2, 1, 2),
         {Unflagged(1, 5), Book(2, 1), Book(1, 0), Unflagged(3, 9)},
         {{kNone, kNone}, {kNone, kNone}}},
        {"ordering rule as primary is not checked; secondary reads the whole row",
         RuleId::Volumes,
         RuleId::HeightOrder,
         row2,
         {A2, B1},
         {{kNone, kOrder}}},
        {"colour groups side by side pass",
         RuleId::ColorPalette,
         RuleId::None,
         BoardDimensions(2, 1, 4),
         {Book(1), Book(1), Book(2), Book(2), Book(4), Book(3), Book(3), Book(3)},
         {{kNone, kNone}, {kNone, kNone}}},
        {"colour not contiguous",
         RuleId::ColorPalette,
         RuleId::None,
         row6,
         {Book(1), Book(1), Book(2), Book(2), Book(1), Book(1)},
         {{kGroup, kNone}}},
        {"colour split across shelves fails both rows",
         RuleId::ColorPalette,
         RuleId::None,
         BoardDimensions(2, 1, 3),
         {Book(1), Book(1), Book(1), Book(1), Book(2), Book(2)},
         {{kGroup, kNone}, {kGroup, kNone}}},
        {"group on different row indices is unassigned",
         RuleId::ColorPalette,
         RuleId::None,
         BoardDimensions(2, 2, 2),
         {Book(1), Book(1), Book(2), Book(2), Book(3), Book(3), Book(1), Book(1)},
         {{kGroup, kNone}, {kNone, kNone}, {kNone, kNone}, {kGroup, kNone}}},
        {"group on the same row index of two shelves is incomplete in each",
         RuleId::Genre,
         RuleId::None,
         BoardDimensions(2, 1, 2),
         {Book(1), Book(1), Book(1), Book(1)},
         {{kGroup, kNone}, {kGroup, kNone}}},
        {"book without the grouping flag is missing data",
         RuleId::Language,
         RuleId::None,
         row3,
         {Book(1), Unflagged(1), Book(1)},
         {{kMissing, kNone}}},
        {"negative group value is missing data",
         RuleId::ColorPalette,
         RuleId::None,
         row2,
         {Book(-1), Book(-1)},
         {{kMissing, kNone}}},
        {"per-shelf columns validate each row over its own width",
         RuleId::ColorPalette,
         RuleId::Volumes,
         BoardDimensions(2, 1, 9, std::vector<int32_t>{2, 3}),
         {A1, A2, Book(2, 1), Book(2, 2), Book(2, 2)},
         {{kNone, kNone}, {kNone, kNone}}},

        {"mosaic one image in column order",
         RuleId::ImageMosaic,
         RuleId::None,
         row3,
         {Mosaic(4, 0), Mosaic(4, 1), Mosaic(4, 2)},
         {{kNone, kNone}}},
        {"mosaic pieces out of order",
         RuleId::ImageMosaic,
         RuleId::None,
         row3,
         {Mosaic(4, 1), Mosaic(4, 0), Mosaic(4, 2)},
         {{kOrder, kNone}}},
        {"mosaic two images of different legacy groups",
         RuleId::ImageMosaic,
         RuleId::None,
         row2,
         {Mosaic(4, 0), Mosaic(13, 1)},
         {{kGroup, kNone}}},
        {"mosaic two images of one legacy group read as misplaced pieces",
         RuleId::ImageMosaic,
         RuleId::None,
         row2,
         {Mosaic(4, 0), Mosaic(5, 1)},
         {{kOrder, kNone}}},
        {"mosaic legacy numbering passes whatever the icons",
         RuleId::ImageMosaic,
         RuleId::None,
         row3,
         {Mosaic(18, 7), Mosaic(19, 7), Mosaic(20, 7)},
         {{kNone, kNone}}},
        {"mosaic legacy numbering out of order",
         RuleId::ImageMosaic,
         RuleId::None,
         row3,
         {Mosaic(19, 7), Mosaic(18, 7), Mosaic(20, 7)},
         {{kOrder, kNone}}},
        {"mosaic book without flag",
         RuleId::ImageMosaic,
         RuleId::None,
         row2,
         {Mosaic(4, 0), Mosaic(4, 1, false)},
         {{kMissing, kNone}}},
        {"mosaic book with icon -1",
         RuleId::ImageMosaic,
         RuleId::None,
         row2,
         {Mosaic(4, 0), Mosaic(4, -1)},
         {{kMissing, kNone}}},

        {"volumes rise within colour groups",
         RuleId::ColorPalette,
         RuleId::Volumes,
         row4,
         {A1, A2, B1, B3},
         {{kNone, kNone}}},
        {"volumes fall within a group", RuleId::ColorPalette, RuleId::Volumes, row2, {A2, A1}, {{kNone, kOrder}}},
        {"equal volumes pass", RuleId::ColorPalette, RuleId::Volumes, row2, {A1, A1}, {{kNone, kNone}}},
        {"a change of group starts the order afresh",
         RuleId::ColorPalette,
         RuleId::Volumes,
         row2,
         {A2, B1},
         {{kNone, kNone}}},
        {"secondary within groups needs the primary group",
         RuleId::ColorPalette,
         RuleId::Alphabetical,
         row2,
         {A1, Unflagged(1, 2)},
         {{kMissing, kMissing}}},
        {"target ordinal 0 has no order value",
         RuleId::Genre,
         RuleId::TargetOrder,
         row2,
         {Book(1, 1), Book(1, 0)},
         {{kNone, kMissing}}},
        {"whole-row order without a primary rule",
         RuleId::None,
         RuleId::HeightOrder,
         row3,
         {Unflagged(1, 1), Unflagged(2, 3), Unflagged(3, 2)},
         {{kNone, kOrder}}},
    };
}

} // namespace

// Runs the table. A mismatch in one row doesn't stop the comparison of the others, because the
// checks on rows are EXPECTs.
TEST(BoardValidator, EveryRuleReportsEachRow)
{
    for (const Case& c : Cases())
    {
        // Lasts until the end of the iteration, so failures in the totals below also carry the
        // case name.
        SCOPED_TRACE(c.name);
        BoardGrid grid = MakeGrid(c.dims, c.books);
        // The third argument is the number of bands per shelf. It stays at 1 for the whole table,
        // so the expectations don't cover other values.
        const BoardValidationResult result = BoardValidator(c.primary, c.secondary, 1).Evaluate(grid);
        // Must be an ASSERT: the loop below indexes the result by the expected row count and would
        // read past the end if fewer rows came back.
        ASSERT_EQ(result.ShelfResults().size(), c.rows.size());
        // Both totals start true and are narrowed row by row, so one failing row is enough to
        // expect the whole board to fail.
        bool allPrimary = true;
        bool allSecondary = true;
        for (size_t i = 0; i < c.rows.size(); ++i)
        {
            const ShelfValidationResult& row = result.ShelfResults()[i];
            SCOPED_TRACE("row " + std::to_string(i));
            EXPECT_EQ(row.PrimaryIssue, c.rows[i].primary);
            EXPECT_EQ(row.SecondaryIssue, c.rows[i].secondary);
            // The flag and the issue are stored separately in the result, so their agreement is
            // checked as well as the issue itself.
            EXPECT_EQ(row.PrimaryValid, c.rows[i].primary == kNone);
            EXPECT_EQ(row.SecondaryValid, c.rows[i].secondary == kNone);
            allPrimary = allPrimary && row.PrimaryValid;
            allSecondary = allSecondary && row.SecondaryValid;
        }
        // Built from the reported flags, not from the table, so this tests that the result's
        // totals agree with its own rows.
        EXPECT_EQ(result.PrimaryValid(), allPrimary);
        EXPECT_EQ(result.SecondaryValid(), allSecondary);
        EXPECT_EQ(result.IsSolved(), allPrimary && allSecondary);
    }
}

// Fixes the order of the results, on which the table above relies when it matches rows by index.
TEST(BoardValidator, RowsAreListedShelfByShelf)
{
    BoardGrid grid = MakeGrid(BoardDimensions(2, 2, 1), {Book(0), Book(1), Book(2), Book(3)});
    const auto result = BoardValidator(RuleId::ColorPalette, RuleId::None, 3).Evaluate(grid);
    // Shelf first, then row: both rows of shelf 0 come before shelf 1.
    const std::pair<int, int> expected[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    ASSERT_EQ(result.ShelfResults().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(result.ShelfResults()[i].Shelf, expected[i].first);
        EXPECT_EQ(result.ShelfResults()[i].Row, expected[i].second);
    }
    // Four different colours, one per one-slot row, leave no group split.
    EXPECT_TRUE(result.IsSolved());
}

// One validator judges the same grid twice, so the second answer has to come from the grid's
// current layout and not from its start layout.
TEST(BoardValidator, EvaluatesTheWorkingStateAfterSwaps)
{
    BoardGrid grid = MakeGrid(BoardDimensions(1, 1, 4), {Book(1), Book(2), Book(1), Book(2)});
    // Zero bands are asked for, yet the validator reports 1 below: the count is raised to at least
    // one band here.
    const BoardValidator validator(RuleId::ColorPalette, RuleId::None, 0);
    EXPECT_EQ(validator.BandsPerShelf(), 1);
    EXPECT_FALSE(validator.Evaluate(grid).IsSolved());
    // Turns the colours 1, 2, 1, 2 into 1, 1, 2, 2, which makes both groups contiguous.
    grid.Swap(1, 2);
    EXPECT_TRUE(validator.Evaluate(grid).IsSolved());
}

// A result that no evaluation has filled must not read as solved, although it has no failing row
// either.
TEST(BoardValidator, DefaultResultIsUnsolvedWithoutRows)
{
    const BoardValidationResult result;
    EXPECT_FALSE(result.PrimaryValid());
    EXPECT_FALSE(result.SecondaryValid());
    EXPECT_FALSE(result.IsSolved());
    EXPECT_TRUE(result.ShelfResults().empty());
}

// Both helpers are asked about the same book and rule, showing that a rule yields a group value or
// an order value, but not both.
TEST(RuleHelpers, ReadValuesOnlyForTheirKindOfRule)
{
    struct Case
    {
        const char* name;
        BookMeta book;
        RuleId rule;
        bool primaryOk;
        int primaryValue;
        bool secondaryOk;
        int secondaryValue;
    };
    // Keeps LanguageId 3 but loses the language flag, so a failed read can be put down to the mask
    // alone.
    BookMeta noLanguage = Book(3, 2);
    noLanguage.GroupMask = BookGroupMask::ColorPalette;
    // Book(3, 2) has group 3 and order 2, so the value read shows which field was used. Where a
    // read fails, -1 is expected.
    const Case cases[] = {
        {"colour", Book(3, 2), RuleId::ColorPalette, true, 3, false, -1},
        {"language flag missing", noLanguage, RuleId::Language, false, -1, false, -1},
        {"volumes", Book(3, 2), RuleId::Volumes, false, -1, true, 2},
        {"ordinal 0", Book(3, 0), RuleId::TargetOrder, false, -1, false, -1},
        {"none", Book(3, 2), RuleId::None, false, -1, false, -1},
        {"mosaic", Mosaic(6, 1), RuleId::ImageMosaic, true, 6, false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // 99 appears in none of the expectations, so a helper that returned false without writing
        // its output would be caught. It is set again before the second call for the same reason.
        int value = 99;
        EXPECT_EQ(RulePrimaryGroup::TryGetValue(c.book, c.rule, value), c.primaryOk);
        EXPECT_EQ(value, c.primaryValue);
        value = 99;
        EXPECT_EQ(RuleSecondaryOrder::TryGetValue(c.book, c.rule, value), c.secondaryOk);
        EXPECT_EQ(value, c.secondaryValue);
    }
    // The group value ignores the mask; only SupportsGroup looks at it.
    EXPECT_EQ(noLanguage.GetGroupValue(RuleId::Language), 3);
    EXPECT_FALSE(noLanguage.SupportsGroup(RuleId::Language));
    // Book carries the three grouping flags, but an ordering rule has no group to support.
    EXPECT_FALSE(Book(1).SupportsGroup(RuleId::Volumes));
    EXPECT_TRUE(RulePrimaryGroup::Supports(RuleId::ImageMosaic));
    EXPECT_FALSE(RulePrimaryGroup::Supports(RuleId::TargetOrder));
    EXPECT_TRUE(RuleSecondaryOrder::Supports(RuleId::TargetOrder));
    EXPECT_FALSE(RuleSecondaryOrder::Supports(RuleId::Genre));
}
