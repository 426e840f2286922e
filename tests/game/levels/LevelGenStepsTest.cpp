/*
 * Checks single steps of level generation in isolation: time limits, locks, column bands, the book
 * catalog, permutations, disorder counts and spine overlays. Each step is a static call on a
 * profile and plain vectors; in a layout the index is the slot and the value is the book. Steps
 * that draw numbers get a SubtractiveRandom with a fixed seed, and their results are checked by
 * counts, by set properties or by inputs that leave one possible outcome. No state is shared
 * between tests, so each builds its own profile and generators.
 */
#include "game/levels/LevelGenProfile.h"
#include "game/levels/SubtractiveRandom.h"
#include "game/levels/detail/LevelGenDisorder.h"
#include "game/levels/detail/LevelGenLayout.h"
#include "game/levels/detail/LevelGenVisuals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

using namespace QLX::Runtime;
using detail::LevelGenDisorder;
using detail::LevelGenLayout;
using detail::LevelGenVisuals;

// With the default profile the time is rounded up to whole 15-second steps and stops at 180. At
// about 1.266 seconds per swap (20.256 / 16 in the next test), 11 swaps need 13.9 s and get 15,
// while 12 need 15.2 s and already get 30. 141 swaps need 178.5 s and round up to the cap; 1000
// are cut down to it.
TEST(LevelGenTimeLimit, DefaultProfileTable)
{
    const LevelGenProfile profile;
    struct Case
    {
        float swaps;
        int32_t seconds;
    };
    const Case cases[] = {{1, 15}, {11, 15}, {12, 30}, {50, 75}, {100, 135}, {141, 180}, {142, 180}, {1000, 180}};
    for (const Case& c : cases)
        EXPECT_EQ(LevelGenDisorder::ComputeTimeSeconds(profile, c.swaps), c.seconds) << c.swaps;
}

TEST(LevelGenTimeLimit, StepIsAtLeastFiveAndCapIsAtLeastOneStep)
{
    LevelGenProfile profile;
    // Both numbers are too small here: the step of 3 is raised to 5, then the cap of 2 is raised
    // to one whole step. Even 40 swaps, about 50 s of work, therefore get only 5.
    profile.timeQuantization = {3, 2};
    for (float swaps : {1.0f, 4.0f, 40.0f})
        EXPECT_EQ(LevelGenDisorder::ComputeTimeSeconds(profile, swaps), 5) << swaps;
    // The cap is far away now, so only the step acts, and a time just over one step costs a full
    // second one.
    profile.timeQuantization = {20, 1000};
    EXPECT_EQ(LevelGenDisorder::ComputeTimeSeconds(profile, 16.0f), 40); // 20.256 s -> two steps
}

TEST(LevelGenTimeLimit, NonFiniteSecondsFallBackToOneStep)
{
    LevelGenProfile profile;
    // An infinite time does not end at the cap as a large finite one would; it gives a single
    // step, the same as NaN. Casting a non-finite float to an integer is undefined in C++, so this
    // case has to be settled before any cast.
    profile.swapTargetSeconds = std::numeric_limits<float>::infinity();
    EXPECT_EQ(LevelGenDisorder::ComputeTimeSeconds(profile, 3.0f), 15);
    profile.swapTargetSeconds = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(LevelGenDisorder::ComputeTimeSeconds(profile, 3.0f), 15);
}

// Halves go to the even neighbour: 2.5 gives 2, 1.5 gives 2 and 0.5 gives 0, where rounding half
// up would give 3, 2 and 1. The product must stay in float: widened to double, 0.35f x 10 is just
// under 3.5 and would round to 3. Shares outside 0 to 1 are held to the board, so -1 locks nothing
// and 5 locks all ten.
TEST(LevelGenLocks, CountsRoundHalfToEvenInSinglePrecision)
{
    struct Case
    {
        float percent;
        int32_t locked;
    };
    // 10 books: 0.25 -> 2.5 -> 2; 0.35f x 10 is exactly 3.5 in single precision -> 4.
    const Case cases[] = {{0.25f, 2}, {0.35f, 4}, {0.15f, 2}, {0.05f, 0}, {0.0f, 0}, {-1.0f, 0}, {5.0f, 10}};
    const BoardDimensions shape(2, 1, 5);
    // The goal is also passed as the start layout, so all ten slots hold their goal book and the
    // number of candidates cannot limit the counts.
    std::vector<int32_t> goal(10);
    std::iota(goal.begin(), goal.end(), 0);
    for (const Case& c : cases)
    {
        LevelGenProfile profile;
        profile.lockedBooksPercent = c.percent;
        profile.blockedSlotsPercent = c.percent;
        SubtractiveRandom random(3);
        const detail::LockData data = LevelGenDisorder::CreateLockData(shape, goal, goal, 10, profile, random);
        EXPECT_EQ(std::count(data.lockedBooks.begin(), data.lockedBooks.end(), true), c.locked) << c.percent;
        EXPECT_EQ(std::count(data.blockedSlots.begin(), data.blockedSlots.end(), true), c.locked) << c.percent;
    }
    EXPECT_EQ(LevelGenDisorder::RoundToInt(2.5f), 2);
    EXPECT_EQ(LevelGenDisorder::RoundToInt(3.5f), 4);
    EXPECT_EQ(LevelGenDisorder::RoundToInt(-2.5f), -2);
    // NaN has no integer value, so the result is pinned to INT32_MIN and cannot vary with the
    // platform's cast.
    EXPECT_EQ(LevelGenDisorder::RoundToInt(std::numeric_limits<float>::quiet_NaN()), INT32_MIN);
}

// Candidates for locks are the slots that already hold their goal book; only when there are none
// does the whole board qualify. Locking a misplaced book while others are at home would break the
// first half of this test.
TEST(LevelGenLocks, LocksStartOnGoalSlotsOrAnywhereWhenNoneIs)
{
    const BoardDimensions shape(2, 1, 4);
    const std::vector<int32_t> goal{0, 1, 2, 3, 4, 5, 6, 7};
    const std::vector<int32_t> start{1, 0, 2, 3, 5, 4, 7, 6}; // only slots 2 and 3 hold their goal book
    LevelGenProfile profile;
    profile.lockedBooksPercent = 0.5f; // 4 wanted, capped at the 2 candidates
    // 0.25 of 8 wants 2, exactly the number of candidates, so both masks are forced whatever the
    // seed draws.
    profile.blockedSlotsPercent = 0.25f;
    SubtractiveRandom random(11);
    const detail::LockData data = LevelGenDisorder::CreateLockData(shape, start, goal, 8, profile, random);
    EXPECT_EQ(data.lockedBooks, (std::vector<bool>{false, false, true, true, false, false, false, false}));
    EXPECT_EQ(data.blockedSlots, (std::vector<bool>{false, false, true, true, false, false, false, false}));

    const std::vector<int32_t> shifted{1, 2, 3, 4, 5, 6, 7, 0}; // no book at home: every slot is a candidate
    SubtractiveRandom again(11);
    const detail::LockData any = LevelGenDisorder::CreateLockData(shape, shifted, goal, 8, profile, again);
    // Eight candidates no longer limit the counts, so 8 x 0.5 = 4 and 8 x 0.25 = 2 are reached in
    // full. Which slots are hit depends on the draw, hence the check by count.
    EXPECT_EQ(std::count(any.lockedBooks.begin(), any.lockedBooks.end(), true), 4);
    EXPECT_EQ(std::count(any.blockedSlots.begin(), any.blockedSlots.end(), true), 2);

    SubtractiveRandom none(1);
    // An empty start layout still yields masks of full length, all false, so they can be indexed
    // by book and slot as usual.
    const detail::LockData empty = LevelGenDisorder::CreateLockData(shape, {}, goal, 8, profile, none);
    EXPECT_EQ(empty.lockedBooks, std::vector<bool>(8, false));
    EXPECT_EQ(empty.blockedSlots, std::vector<bool>(8, false));
}

// The remainder of columns / bands is handed out one column each from the left: 10 over 3 is 3
// with 1 left, so the sizes are 4, 3, 3 and the starts 0, 4, 7. With more bands than columns, as
// in 2 over 3, each column forms its own band and the third band stays unused.
TEST(LevelGenLayout, BandsSplitARowWithTheWiderGroupsFirst)
{
    struct Case
    {
        int32_t columns;
        int32_t bands;
        std::vector<int32_t> groups;
        std::vector<int32_t> starts;
        std::vector<int32_t> sizes;
    };
    const Case cases[] = {
        {10, 3, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 4, 7}, {4, 3, 3}},
        {2, 3, {0, 1}, {0, 1}, {1, 1}},
        {6, 1, {0, 0, 0, 0, 0, 0}, {0}, {6}},
        {6, 2, {0, 0, 0, 1, 1, 1}, {0, 3}, {3, 3}},
    };
    for (const Case& c : cases)
    {
        std::vector<int32_t> groups;
        for (int32_t column = 0; column < c.columns; ++column)
            groups.push_back(LevelGenLayout::ResolveGroupIndex(column, c.columns, c.bands));
        EXPECT_EQ(groups, c.groups) << c.columns << "/" << c.bands;
        // Starts and sizes are compared only where the row is really divided; the one-band row is
        // checked through ResolveGroupIndex alone.
        for (size_t g = 0; g < c.starts.size() && c.bands > 1; ++g)
        {
            EXPECT_EQ(LevelGenLayout::GetGroupStart(static_cast<int32_t>(g), c.columns, c.bands), c.starts[g]);
            EXPECT_EQ(LevelGenLayout::GetGroupSize(static_cast<int32_t>(g), c.columns, c.bands), c.sizes[g]);
        }
    }
}

// Ten columns in three bands are 4, 3 and 3 wide, so book 5 is the second book of band 1. That
// gives the zero-based VolumeIndex 1 but the one-based TargetOrdinal 2, out of the band's 3 books.
TEST(LevelGenLayout, CatalogGroupsBandsAndOrdersInsideThem)
{
    LevelGenProfile profile;
    profile.secondaryRule = RuleId::TargetOrder;
    const BoardDimensions shape(1, 1, 10);
    const std::vector<BookMeta> books = LevelGenLayout::CreateCatalog(shape, 3, profile, true, {});
    const BookMeta& fifth = books[5];
    EXPECT_EQ(fifth.LanguageId, 1);
    EXPECT_EQ(fifth.VolumeIndex, 1);
    EXPECT_EQ(fifth.HeightBin, 1);
    EXPECT_EQ(fifth.TargetOrdinal, 2);
    EXPECT_EQ(fifth.TargetOrdinalCount, 3);
    EXPECT_EQ(fifth.TargetDisplayMode, TargetDisplayMode::GlyphPlusOrdinal);
    // Book 3 is the fourth in the wide band. Its letter index follows the position to 3 while its
    // height bin is 2, so the two fields are not interchangeable.
    EXPECT_EQ(books[3].HeightBin, 2);
    EXPECT_EQ(books[3].LetterIndex, 3);
    EXPECT_EQ(books[0].GroupMask, BookGroupMask::ColorPalette | BookGroupMask::Language | BookGroupMask::Genre);
    // The flag decides about ordinals, not the rule: the profile still asks for TargetOrder, yet
    // the ordinal is 0.
    EXPECT_EQ(LevelGenLayout::CreateCatalog(shape, 3, profile, false, {})[5].TargetOrdinal, 0);
}

TEST(LevelGenLayout, PermutationsAndTierIds)
{
    SubtractiveRandom random(8);
    std::vector<int32_t> permutation = LevelGenLayout::CreatePermutation(50, random);
    // Sorting a copy and comparing it with 0 to 49 proves that each number occurs exactly once,
    // without pinning the order drawn.
    std::vector<int32_t> sorted = permutation;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> expected(50);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(sorted, expected);
    EXPECT_NE(permutation, expected);
    EXPECT_TRUE(LevelGenLayout::CreatePermutation(0, random).empty());

    // A permutation of one draws nothing.
    SubtractiveRandom a(8);
    SubtractiveRandom b(8);
    EXPECT_EQ(LevelGenLayout::CreatePermutation(1, a), std::vector<int32_t>{0});
    // Both generators share a seed, so equal next values mean that the call took nothing from a. A
    // stray draw would shift all later results from the same generator.
    EXPECT_EQ(a.NextRaw(), b.NextRaw());

    EXPECT_EQ(LevelGenLayout::TierId(3), "LIBRARY_TIER03");
    // Tier numbers are padded to two digits; 120 is held at 99, and 0 has no tier id at all.
    EXPECT_EQ(LevelGenLayout::TierId(120), "LIBRARY_TIER99");
    EXPECT_EQ(LevelGenLayout::TierId(0), "");
}

// Images are dealt from a pool of four that starts afresh once used up. Shelves 0 to 3 therefore
// show four different images; shelves 4 and 5 differ from each other but may repeat earlier ones.
TEST(LevelGenLayout, MosaicShelvesShareNoImageWithinOnePool)
{
    SubtractiveRandom random(21);
    const std::vector<int32_t> map = LevelGenLayout::CreateMosaicShelfImageMap(6, 4, random);
    ASSERT_EQ(map.size(), 6u);
    EXPECT_EQ(std::set<int32_t>(map.begin(), map.begin() + 4).size(), 4u);
    EXPECT_NE(map[4], map[5]);
    for (int32_t image : map)
        EXPECT_LT(image, 4);
    SubtractiveRandom single(21);
    EXPECT_EQ(LevelGenLayout::CreateMosaicShelfImageMap(0, 0, single), std::vector<int32_t>{0});
}

// Sorting a cycle of n books takes n - 1 swaps, so the minimum is misplacements minus cycles. In
// {1, 2, 0, 4, 3, 5} a cycle of three and a pair give 5 - 2 = 3. A book at home does not count as
// a cycle.
TEST(LevelGenDisorderCounts, CyclesAndMinimumSwaps)
{
    const std::vector<int32_t> goal{0, 1, 2, 3, 4, 5};
    struct Case
    {
        std::vector<int32_t> start;
        int32_t cycles;
        int32_t minSwaps;
        int32_t misplacements;
    };
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5}, 0, 0, 0},
        {{1, 0, 2, 3, 4, 5}, 1, 1, 2},
        {{1, 2, 0, 4, 3, 5}, 2, 3, 5},
        {{5, 0, 1, 2, 3, 4}, 1, 5, 6},
    };
    for (const Case& c : cases)
    {
        // No count can be -1, so an output left unwritten fails the test even in the solved row,
        // whose answer is 0.
        int32_t minSwaps = -1;
        EXPECT_EQ(LevelGenDisorder::CountCycles(c.start, goal, minSwaps), c.cycles);
        EXPECT_EQ(minSwaps, c.minSwaps);
        EXPECT_EQ(LevelGenDisorder::CountMisplacements(c.start, goal), c.misplacements);
    }
}

// The primary rule's overlay gets priority 100 and a secondary one 80. Colour adds no overlay, and
// height order shows itself through the prefab instead, bin 2 giving BOOK_SIZE_L.
TEST(LevelGenVisuals, OverlayChoices)
{
    struct Case
    {
        const char* name;
        RuleId primary;
        RuleId secondary;
        bool ordinals;
        BookMeta book;
        const char* prefab;
        std::vector<std::pair<std::string, int32_t>> overlays; // id, priority
    };
    BookMeta language;
    language.GroupMask = BookGroupMask::ColorPalette | BookGroupMask::Language | BookGroupMask::Genre;
    // Icons count from zero and overlay ids from one, so icon 4 becomes LANGUAGE_05.
    language.LanguageIcon = 4;
    language.HeightBin = 2;
    BookMeta volume = language;
    // Index 12 would be the thirteenth volume, but the expected VOLUME_X shows that the numerals
    // stop at ten.
    volume.VolumeIndex = 12;
    BookMeta unmapped = language;
    // No symbol exists for icon 50, so the overlay falls back to the letter; index 27 is AB, one
    // after AA.
    unmapped.LanguageIcon = 50;
    unmapped.LetterIndex = 27;
    BookMeta letter = language;
    letter.LetterIndex = -1;
    BookMeta mosaic;
    mosaic.GroupMask = static_cast<BookGroupMask>(15);
    mosaic.TargetId = 2;
    mosaic.TargetIcon = 3;
    mosaic.TargetOrdinal = 4;
    mosaic.TargetOrdinalCount = 6;
    const Case cases[] = {
        {"defaults", RuleId::Language, RuleId::HeightOrder, false, language, "BOOK_SIZE_L", {{"LANGUAGE_05", 100}}},
        {"volumes", RuleId::ColorPalette, RuleId::Volumes, false, volume, "BOOK_GENERIC", {{"VOLUME_X", 80}}},
        {"icon beyond the symbols",
         RuleId::Language,
         RuleId::None,
         false,
         unmapped,
         "BOOK_GENERIC",
         {{"LETTER_AB", 100}}},
        {"colour and height", RuleId::ColorPalette, RuleId::HeightOrder, false, language, "BOOK_SIZE_L", {}},
        {"alphabetical", RuleId::Alphabetical, RuleId::None, false, letter, "BOOK_GENERIC", {{"LETTER_AX", 100}}},
        {"letters after a symbol",
         RuleId::Genre,
         RuleId::Alphabetical,
         false,
         language,
         "BOOK_GENERIC",
         {{"GENRE_01", 100}, {"LETTER_A", 80}}},
        {"mosaic with every option",
         RuleId::ImageMosaic,
         RuleId::TargetOrder,
         true,
         mosaic,
         "BOOK_GENERIC",
         {{"MOSAIC_03_04", 100}, {"VOLUME_IV", 95}, {"RUNE_ORDINAL_BADGE", 90}}},
    };
    for (const Case& c : cases)
    {
        LevelGenProfile profile;
        profile.primaryRule = c.primary;
        profile.secondaryRule = c.secondary;
        // This is on for each row, and the rows with other primary rules show that it adds nothing
        // there.
        profile.showImageMosaicImageMarker = true;
        const auto visuals = LevelGenVisuals::CreateVisualDescriptors({c.book}, c.ordinals, profile);
        ASSERT_EQ(visuals.size(), 1u);
        EXPECT_EQ(visuals[0].BookPrefabId(), c.prefab) << c.name;
        std::vector<std::pair<std::string, int32_t>> got;
        for (const BookOverlayRequest& o : visuals[0].Overlays())
            got.emplace_back(o.OverlayId, o.Priority);
        EXPECT_EQ(got, c.overlays) << c.name;
    }
}

TEST(LevelGenVisuals, OverlayRolesAndBadgeData)
{
    LevelGenProfile profile;
    profile.primaryRule = RuleId::ColorPalette;
    profile.secondaryRule = RuleId::TargetOrder;
    profile.runeDisplayMode = TargetDisplayMode::OrdinalOnly;
    profile.runeNumeralStyle = TargetNumeralStyle::RomanUpper;
    profile.showNextTargetOrdinal = true;
    BookMeta book;
    book.TargetOrdinal = 3;
    book.TargetOrdinalCount = 5;
    const auto visuals = LevelGenVisuals::CreateVisualDescriptors({book}, true, profile);
    ASSERT_EQ(visuals[0].Overlays().size(), 1u);
    // The badge takes ordinal 3 and count 5 from the book, and its display mode and numeral style
    // from the profile.
    EXPECT_EQ(visuals[0].Overlays()[0],
              BookOverlayRequest("RUNE_ORDINAL_BADGE", SpineOverlayUsage::TargetOrder, 90, 3, 5,
                                 TargetDisplayMode::OrdinalOnly, TargetNumeralStyle::RomanUpper, true));

    profile.primaryRule = RuleId::Genre;
    profile.secondaryRule = RuleId::Volumes;
    BookMeta genre;
    genre.GroupMask = BookGroupMask::Genre;
    genre.GenreIcon = 9;
    const auto two = LevelGenVisuals::CreateVisualDescriptors({genre}, false, profile);
    ASSERT_EQ(two[0].Overlays().size(), 2u);
    EXPECT_EQ(two[0].Overlays()[0].Usage, SpineOverlayUsage::Primary);
    EXPECT_EQ(two[0].Overlays()[1].Usage, SpineOverlayUsage::Secondary);
    // The profile still holds OrdinalOnly, but that setting reaches only the badge; the volume
    // overlay stays GlyphOnly.
    EXPECT_EQ(two[0].Overlays()[1].DisplayMode, TargetDisplayMode::GlyphOnly);
}

TEST(LevelGenVisuals, AddingKeepsThreeByPriority)
{
    const auto make = [](const char* id, int32_t priority)
    {
        return BookOverlayRequest(id, SpineOverlayUsage::Primary, priority, 0, 0, TargetDisplayMode::GlyphOnly,
                                  TargetNumeralStyle::Arabic, false);
    };
    std::vector<BookOverlayRequest> list;
    LevelGenVisuals::TryAddOverlay(list, make("A", 50));
    LevelGenVisuals::TryAddOverlay(list, make("B", 40));
    LevelGenVisuals::TryAddOverlay(list, make("C", 40));
    LevelGenVisuals::TryAddOverlay(list, make("D", 30)); // lower than every kept one: dropped
    LevelGenVisuals::TryAddOverlay(list, make("E", 45)); // replaces B, the first of the lowest
    LevelGenVisuals::TryAddOverlay(list, make("A", 10)); // same id, lower priority: unchanged
    LevelGenVisuals::TryAddOverlay(list, make("C", 60)); // same id, higher priority: replaced in place
    // An empty id and the usage None are refused before priorities are compared. With 99, either
    // would otherwise push out E, the lowest at 45.
    LevelGenVisuals::TryAddOverlay(list, make("", 99));
    LevelGenVisuals::TryAddOverlay(list,
                                   BookOverlayRequest("F", SpineOverlayUsage::None, 99, 0, 0,
                                                      TargetDisplayMode::GlyphOnly, TargetNumeralStyle::Arabic, false));
    std::vector<std::pair<std::string, int32_t>> got;
    for (const auto& o : list)
        got.emplace_back(o.OverlayId, o.Priority);
    // A, B and C fill the three places, E takes B's place and C rises to 60 where it stands. The
    // list thus keeps its positions and is not sorted by priority, so its first entry need not be
    // the highest.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int32_t>>{{"A", 50}, {"E", 45}, {"C", 60}}));
    EXPECT_EQ(LevelGenVisuals::ConvertToRoman(9), "IX");
    EXPECT_EQ(LevelGenVisuals::ConvertToRoman(4), "IV");
    EXPECT_EQ(LevelGenVisuals::FormatVolumeId(-1), "");
    EXPECT_EQ(LevelGenVisuals::FormatVolumeId(0), "VOLUME_I");
    EXPECT_EQ(LevelGenVisuals::ConvertLetter(25), "Z");
    EXPECT_EQ(LevelGenVisuals::ConvertLetter(26), "AA");
    // AX is index 26 + 23 = 49, the last label; larger indexes are held there.
    EXPECT_EQ(LevelGenVisuals::ConvertLetter(99), "AX");
}
