/*
 * Checks how a level picks its library from a catalog and how many columns that library offers.
 * Selection works on plain candidates and answers with an index into the catalog, or -1 when
 * nothing fits. The column count comes from dividing measured anchors over shelves and rows, with
 * a logged warning when a shelf has too few.
 */
#include "game/levels/detail/LibraryMeasure.h"

#include "game/levels/LevelGenProfile.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

using namespace QLX::Runtime;
using detail::LibraryMeasure;
using Candidate = LibraryMeasure::Candidate;

// The profile's own library wins if it has a template; otherwise the tier decides. WALNUT has four
// shelves, yet tier 4 gives -1, so a matching shelf count alone does not make an entry the tier's
// library.
TEST(LibraryMeasure, ProfileLibraryThenShelfTier)
{
    const std::vector<Candidate> catalog{
        {"LIBRARY_DEFAULT", true, 2}, {"LIBRARY_TIER03", true, 3}, {"OAK", false, 3}, {"WALNUT", true, 4}};
    LevelGenProfile profile;
    profile.libraryId = "WALNUT";
    EXPECT_EQ(LibraryMeasure::TrySelectLibraryEntry(profile, catalog, 3), 3);
    profile.libraryId = "OAK"; // no template: the tier is tried next
    EXPECT_EQ(LibraryMeasure::TrySelectLibraryEntry(profile, catalog, 3), 1);
    profile.libraryId = "";
    EXPECT_EQ(LibraryMeasure::TrySelectLibraryEntry(profile, catalog, 3), 1);
    EXPECT_EQ(LibraryMeasure::TrySelectLibraryEntry(profile, catalog, 4), -1);
    EXPECT_EQ(LibraryMeasure::TrySelectLibraryEntry(profile, catalog, 0), -1);
}

TEST(LibraryMeasure, ClosestShelfCountKeepsTheEarlierOnTies)
{
    const std::vector<Candidate> catalog{{"TWO", true, 2}, {"FOUR_A", true, 4}, {"FOUR_B", true, 4}};
    LevelGenProfile profile;
    profile.shelves = 3;
    // Two and four shelves are both one away from three, so the earlier entry wins.
    EXPECT_EQ(LibraryMeasure::TrySelectClosestLibraryEntry(profile, catalog), 0);
    profile.shelves = 4;
    EXPECT_EQ(LibraryMeasure::TrySelectClosestLibraryEntry(profile, catalog), 1);

    const std::vector<Candidate> unusable{{"FIRST", true, 0}, {"", true, 3}, {"NOTEMPLATE", false, 3}};
    // The entries with three shelves are nearer to four, but one has no id and the other no
    // template, which leaves FIRST.
    EXPECT_EQ(LibraryMeasure::TrySelectClosestLibraryEntry(profile, unusable), 0);
    const std::vector<Candidate> none{{"FIRST", false, 0}};
    EXPECT_EQ(LibraryMeasure::TrySelectClosestLibraryEntry(profile, none), -1);
    EXPECT_EQ(LibraryMeasure::TrySelectClosestLibraryEntry(profile, {}), -1);
}

TEST(LibraryMeasure, ColumnsFromAnchorCounts)
{
    struct Case
    {
        int32_t anchors;
        int32_t descriptors;
        int32_t shelves;
        int32_t rows;
        int32_t columns;
        bool warns;
    };
    // Anchors are divided by shelves, then by rows, rounding down: 24 anchors over 3 descriptors
    // and 2 rows give 4 columns.
    const Case cases[] = {
        {24, 3, 2, 1, 8, false},                        // descriptors decide the shelf count
        {24, 0, 4, 1, 6, false},                        // without descriptors the requested shelves do
        {24, 3, 3, 2, 4, false}, {3, 3, 3, 2, 2, true}, // one anchor per shelf for two rows
        {5, 2, 2, 1, 2, false},                         // 2.5 per shelf floors to 2
        {0, 3, 3, 1, 6, false},                         // nothing measured
    };
    for (const Case& c : cases)
    {
        // A fresh capture per case keeps one case's warning from satisfying the next.
        Engine::Core::Log::ScopedCapture capture;
        EXPECT_EQ(LibraryMeasure::ColumnsFromAnchors("LIB", c.anchors, c.descriptors, c.shelves, c.rows), c.columns)
            << c.anchors << "/" << c.descriptors;
        EXPECT_EQ(capture.Contains("provides insufficient anchors per shelf"), c.warns);
    }
    Engine::Core::Log::ScopedCapture capture;
    LibraryMeasure::ColumnsFromAnchors("LIB", 3, 3, 3, 2);
    EXPECT_TRUE(capture.Contains("[LevelGenerator] Library 'LIB' provides insufficient anchors per shelf (1) for 2 "
                                 "rows. Columns clamped to 0."));
}
