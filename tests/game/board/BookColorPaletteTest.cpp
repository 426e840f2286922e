/*
 * Checks how BookColorPalette finds an entry by index or by its default name. Indexes wrap around
 * the list in both directions, and a lookup that fails leaves an unset entry instead of raising an
 * error.
 */
#include "game/board/BookColorPalette.h"

#include <gtest/gtest.h>

using namespace QLX::Runtime;
using Engine::Math::Color;

namespace
{

BookColorPalette::Entry Named(const char* name, float red)
{
    BookColorPalette::Entry entry;
    entry.name = name;
    entry.baseColor = Color(red, 0.0f, 0.0f, 1.0f);
    return entry;
}

} // namespace

TEST(BookColorPalette, WrapIndexIsTheMathematicalRemainder)
{
    struct Case
    {
        int index;
        int length;
        int expected;
    };
    // In C++ -9 % 4 is -1, so a negative remainder must be moved up by the length: 3. A length of
    // zero or less gives 0 and never divides.
    for (const Case& c :
         {Case{5, 4, 1}, Case{-1, 4, 3}, Case{-8, 4, 0}, Case{-9, 4, 3}, Case{3, 0, 0}, Case{3, -2, 0}, Case{0, 1, 0}})
    {
        EXPECT_EQ(BookColorPalette::WrapIndex(c.index, c.length), c.expected) << c.index << " % " << c.length;
    }
}

TEST(BookColorPalette, EntriesWrapAndAnEmptyPaletteGivesUnsetColours)
{
    BookColorPalette palette;
    BookColorPalette::Entry entry;
    EXPECT_FALSE(palette.TryGetEntry(0, entry));
    EXPECT_FALSE(palette.GetEntry(3).HasBaseColor());
    EXPECT_FALSE(palette.GetEntry(3).HasOverlayContrast());
    EXPECT_FALSE(palette.TryGetDefault(entry));

    palette.entries = {Named("A", 0.1f), Named("B", 0.2f), Named("C", 0.3f), Named("default", 0.4f)};
    EXPECT_EQ(palette.Count(), 4);
    EXPECT_EQ(palette.GetEntry(5).Name(), "B");
    EXPECT_EQ(palette.GetEntry(-1).Name(), "default");
    ASSERT_TRUE(palette.TryGetEntry(2, entry));
    EXPECT_EQ(entry.Name(), "C");
    EXPECT_TRUE(entry.HasBaseColor());
    EXPECT_FALSE(entry.HasOverlayContrast());
    // The default name is matched ignoring case.
    ASSERT_TRUE(palette.TryGetDefault(entry));
    EXPECT_EQ(entry.Name(), "default");
    // The entry still holds "default" from the call before, so the last check shows that a failed
    // lookup clears it.
    palette.defaultName = "Missing";
    EXPECT_FALSE(palette.TryGetDefault(entry));
    EXPECT_TRUE(entry.Name().empty());
}
