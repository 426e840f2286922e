/*
 * Checks the path from a string to placed glyphs: ParseRichText turns text into styled characters,
 * and LayoutText arranges those into lines and quads within a rectangle. The helpers build the
 * characters and settings, so a test changes just the option it is about. Expected sizes are
 * mostly measured by a first layout in a large box rather than written as numbers, which keeps the
 * tests independent of the font's metrics. The remaining tests cover the default font's faces and
 * the refusal of broken font data.
 */
#include "platform/ui/TextLayout.h"
#include "platform/ui/Font.h"
#include "platform/ui/FontFace.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextStyleSheet.h"

#include <gtest/gtest.h>

#include <string>

using namespace Engine::UI;

namespace
{
// With tags off, markup stays as text and each ASCII letter, space or line break becomes one
// character, so layout indices can be counted straight from the string.
std::vector<TextCharacter> Plain(const std::string& text, float size = 20.0f)
{
    RichTextContext context;
    context.size = size;
    context.tags = RichTextTags::None;
    return ParseRichText(text, context);
}

// Tags stay at the context's default. The style sheet is supplied so that names such as H1 can be
// found.
std::vector<TextCharacter> Rich(const std::string& text, float size = 20.0f)
{
    RichTextContext context;
    context.size = size;
    context.styleSheet = &TextStyleSheet::Default();
    return ParseRichText(text, context);
}

// Drops the styling, so the visible text can be compared with a literal.
std::u32string Codes(const std::vector<TextCharacter>& chars)
{
    std::u32string out;
    for (const auto& c : chars)
        out.push_back(c.code);
    return out;
}

TextLayoutSettings Box(float width, float height, TextAlignment alignment = TextAlignment::UpperLeft)
{
    TextLayoutSettings s;
    s.rect = {0.0f, 0.0f, width, height};
    s.alignment = alignment;
    return s;
}
} // namespace

TEST(TextLayout, DefaultFontIsFoundAndHasLatin1AndArrows)
{
    const Font& font = Font::Default();
    ASSERT_TRUE(font.HasFaces());
    for (char32_t c : std::u32string(U"Aé€ñ←→↑↓…"))
        EXPECT_TRUE(font.Regular()->HasGlyph(c)) << static_cast<unsigned>(c);
    // Bold has a face of its own, and bold italic is a real face rather than a slanted one.
    EXPECT_NE(font.Select(true, false).face, font.Regular());
    EXPECT_FALSE(font.Select(true, true).syntheticItalic);
}

TEST(TextLayout, MarkupBecomesStyledCharacters)
{
    struct Case
    {
        std::string text;
        std::u32string shown;
    };
    // Tags that are understood vanish, and <br> turns into a line break. An unknown tag, a bad
    // colour or a missing style stays visible as typed, while a stray end tag is dropped. In the
    // last row the invalid byte 0xFF becomes the replacement character.
    const Case cases[] = {
        {"<b>bold</b>", U"bold"},
        {"a<br>b", U"a\nb"},
        {"<color=#FF0000>r</color>", U"r"},
        {"<color=red>r</color>", U"r"},
        {"<size=150%>x</size>", U"x"},
        {"<unknown>x", U"<unknown>x"},
        {"<color=#nothex>x", U"<color=#nothex>x"},
        {"a < b > c", U"a < b > c"},
        {"<style=H1>T</style>", U"T"},
        {"<style=Missing>T", U"<style=Missing>T"},
        {"</b>x", U"x"},
        {"\xC3\xA9\xE2\x86\x90\xFF", U"é←\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Codes(Rich(c.text)), c.shown) << c.text;

    // One letter per tag, so index n shows the effect of the nth tag alone. The alpha tag is left
    // open and runs to the end of the text.
    auto styled = Rich("<b>a</b><i>b</i><u>c</u><s>d</s><size=10>e</size><size=+5>f</size><alpha=#80>g");
    ASSERT_EQ(styled.size(), 7u);
    EXPECT_TRUE(styled[0].bold);
    EXPECT_FALSE(styled[1].bold);
    EXPECT_TRUE(styled[1].italic);
    EXPECT_TRUE(styled[2].underline);
    EXPECT_TRUE(styled[3].strikethrough);
    EXPECT_FLOAT_EQ(styled[4].size, 10.0f);
    // Relative to the base size: 20 + 5 = 25. A result of 15 would mean the earlier <size=10> had
    // not ended.
    EXPECT_FLOAT_EQ(styled[5].size, 25.0f);
    EXPECT_NEAR(styled[6].color.a, 128.0f / 255.0f, 1e-6);
    EXPECT_TRUE(Rich("<style=H1>T</style>")[0].bold);

    RichTextContext basic;
    basic.tags = RichTextTags::Basic;
    // Basic reads <b> but leaves <u> and its end tag in the text.
    EXPECT_EQ(Codes(ParseRichText("<b>x</b><u>y</u>", basic)), U"x<u>y</u>");
}

TEST(TextLayout, WrapsAtSpacesAndBreaksLongWords)
{
    const auto chars = Plain("one two three four five six");
    // Wide enough for a single line, so preferredWidth is the text's natural width; the narrower
    // boxes below are fractions of it.
    TextLayoutResult wide = LayoutText(chars, Box(10000.0f, 100.0f));
    ASSERT_EQ(wide.lines.size(), 1u);
    const float full = wide.preferredWidth;

    TextLayoutResult narrow = LayoutText(chars, Box(full * 0.5f, 1000.0f));
    ASSERT_GE(narrow.lines.size(), 2u);
    for (const auto& line : narrow.lines)
    {
        // The small allowance covers rounding in the summed widths.
        EXPECT_LE(line.width, full * 0.5f + 0.02f);
        // Lines start at a word.
        EXPECT_NE(chars[static_cast<std::size_t>(line.firstCharacter)].code, U' ');
    }
    // The preferred width ignores wrapping, so it matches the one-line layout even in half the
    // space.
    EXPECT_FLOAT_EQ(narrow.preferredWidth, full);

    TextLayoutSettings noWrap = Box(full * 0.5f, 1000.0f);
    noWrap.wrap = false;
    EXPECT_EQ(LayoutText(chars, noWrap).lines.size(), 1u);

    // A word longer than the line is cut between characters.
    const auto word = Plain("abcdefghijklmnopqrstuvwxyz");
    // The inner call measures the unbroken word, and a third of that is used as the box width.
    // With no space to wrap at, at least three pieces must result.
    TextLayoutResult cut = LayoutText(word, Box(LayoutText(word, Box(1e4f, 100.0f)).preferredWidth / 3.0f, 1000.0f));
    EXPECT_GE(cut.lines.size(), 3u);

    // Hard breaks, including a trailing one, make lines.
    EXPECT_EQ(LayoutText(Plain("a\n\nb\n"), Box(1000.0f, 1000.0f)).lines.size(), 4u);
}

TEST(TextLayout, AlignmentPlacesLinesInTheRect)
{
    const auto chars = Plain("Hi");
    struct Case
    {
        TextAlignment alignment;
        int column; // 0 left, 1 centre, 2 right
        int row;    // 0 top, 1 middle, 2 bottom
    };
    const Case cases[] = {
        {TextAlignment::UpperLeft, 0, 0},  {TextAlignment::UpperCenter, 1, 0},  {TextAlignment::UpperRight, 2, 0},
        {TextAlignment::MiddleLeft, 0, 1}, {TextAlignment::MiddleCenter, 1, 1}, {TextAlignment::MiddleRight, 2, 1},
        {TextAlignment::LowerLeft, 0, 2},  {TextAlignment::LowerCenter, 1, 2},  {TextAlignment::LowerRight, 2, 2},
    };
    const float w = 200.0f;
    const float h = 100.0f;
    for (const Case& c : cases)
    {
        TextLayoutResult r = LayoutText(chars, Box(w, h, c.alignment));
        ASSERT_EQ(r.lines.size(), 1u);
        const auto& line = r.lines[0];
        const float left = c.column == 0 ? 0.0f : c.column == 1 ? (w - line.width) / 2 : w - line.width;
        // Here y grows upwards from the bottom of the rectangle, and descent is added because it
        // is a signed offset from the baseline. A top row therefore ends at h = 100 and a bottom
        // row rests on 0.
        const float top = line.baseline + line.ascent;
        const float bottom = line.baseline + line.descent;
        float minX = 1e9f;
        for (const auto& q : r.quads)
            minX = std::min(minX, q.corners[0].x);
        // Loose on purpose: a glyph's quad need not begin exactly where its line does. The
        // vertical check uses line metrics and can be strict.
        EXPECT_NEAR(minX, left, 3.0f) << static_cast<int>(c.alignment);
        const float expected = c.row == 0 ? h : c.row == 1 ? h / 2 : 0.0f;
        const float actual = c.row == 0 ? top : c.row == 1 ? (top + bottom) / 2 : bottom;
        EXPECT_NEAR(actual, expected, 1e-3) << static_cast<int>(c.alignment);
    }
}

TEST(TextLayout, OverflowModesHideOrContinueLines)
{
    const auto chars = Plain("line1\nline2\nline3\nline4");
    const float lineHeight = LayoutText(Plain("x"), Box(1000.0f, 1000.0f)).preferredHeight;
    // Room for two and a half lines, so two fit and the third does not.
    const float height = lineHeight * 2.5f;

    TextLayoutSettings settings = Box(1000.0f, height);
    settings.overflow = TextOverflowMode::Overflow;
    TextLayoutResult all = LayoutText(chars, settings);
    EXPECT_EQ(all.lines.size(), 4u);
    EXPECT_TRUE(all.overflowed);

    settings.overflow = TextOverflowMode::Truncate;
    TextLayoutResult truncated = LayoutText(chars, settings);
    EXPECT_EQ(truncated.lines.size(), 2u);
    EXPECT_EQ(truncated.firstOverflowCharacter, 12); // "line3"
    // Two lines of five letters plus a break each: 2 * 6 = 12, so line breaks count as characters
    // too.
    EXPECT_EQ(truncated.visibleCharacterCount, 12);

    settings.overflow = TextOverflowMode::Linked;
    TextLayoutResult first = LayoutText(chars, settings);
    // Linked text continues in a second box from the index the first one reports. The remaining
    // two lines fit, and -1 then says that nothing is left over.
    TextLayoutResult rest = LayoutText(chars, settings, first.firstOverflowCharacter);
    EXPECT_EQ(rest.lines.size(), 2u);
    EXPECT_EQ(rest.lines[0].firstCharacter, 12);
    EXPECT_FALSE(rest.overflowed);
    EXPECT_EQ(rest.firstOverflowCharacter, -1);

    settings.overflow = TextOverflowMode::Ellipsis;
    settings.wrap = true;
    // Exactly as wide as "line2", so the dots fit only if letters of that line give way. The first
    // hidden character must then lie inside the second line, after index 6 and before 12.
    settings.rect.width = LayoutText(Plain("line2"), Box(1000.0f, 1000.0f)).preferredWidth;
    TextLayoutResult dots = LayoutText(chars, settings);
    ASSERT_EQ(dots.lines.size(), 2u);
    EXPECT_LE(dots.lines[1].width, settings.rect.width + 0.02f);
    EXPECT_GT(dots.firstOverflowCharacter, 6);
    EXPECT_LT(dots.firstOverflowCharacter, 12);
}

TEST(TextLayout, PositionsDoNotDependOnPixelDensity)
{
    const auto chars = Plain("Density", 24.0f);
    TextLayoutSettings a = Box(500.0f, 100.0f);
    TextLayoutSettings b = a;
    b.pixelsPerUnit = 2.5f;
    TextLayoutResult ra = LayoutText(chars, a);
    TextLayoutResult rb = LayoutText(chars, b);
    EXPECT_FLOAT_EQ(ra.preferredWidth, rb.preferredWidth);
    ASSERT_EQ(ra.lines.size(), rb.lines.size());
    EXPECT_FLOAT_EQ(ra.lines[0].baseline, rb.lines[0].baseline);
    // Another pixel density uses a different glyph texture, while the measurements above stay the
    // same.
    EXPECT_NE(ra.quads[0].texture, rb.quads[0].texture);

    // World-space text: 0.1 units per point.
    TextLayoutSettings world = a;
    world.unitsPerPoint = 0.1f;
    EXPECT_NEAR(LayoutText(chars, world).preferredWidth, ra.preferredWidth * 0.1f, 1e-3);
}

TEST(TextLayout, DegenerateInputsLayOutNothingWithoutFailing)
{
    for (TextOverflowMode mode :
         {TextOverflowMode::Overflow, TextOverflowMode::Ellipsis, TextOverflowMode::Truncate, TextOverflowMode::Linked})
    {
        TextLayoutSettings zero = Box(0.0f, 0.0f);
        zero.overflow = mode;
        EXPECT_TRUE(LayoutText({}, zero).quads.empty());
        const auto chars = Plain("some words here");
        TextLayoutResult r = LayoutText(chars, zero);
        // Overflow ignores the missing room and still draws; the other modes hide all the text.
        EXPECT_EQ(r.quads.empty(), mode != TextOverflowMode::Overflow);
        // The text has 15 characters, so a start of 1000 lies past its end and -5 before its
        // beginning. Both must be tolerated in every mode.
        EXPECT_TRUE(LayoutText(chars, zero, 1000).quads.empty());
        EXPECT_TRUE(LayoutText(chars, zero, -5).overflowed);
    }
}

TEST(TextLayout, BrokenFontFilesAreRefusedWithAnError)
{
    const FontFace* real = Font::Default().Regular();
    ASSERT_NE(real, nullptr);
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> lying = {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    // One table entry claiming bytes far past the end.
    const std::uint8_t entry[16] = {'g', 'l', 'y', 'f', 0, 0, 0, 0, 0, 0, 0, 28, 0x7F, 0, 0, 0};
    // Joined before the table below copies the vector, giving 12 + 16 = 28 bytes in all.
    lying.insert(lying.end(), entry, entry + 16);
    const Case cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}},
        {"table outside the file", lying},
    };
    // A refusal is reported as a null result, not as an exception.
    for (const Case& c : cases)
        EXPECT_EQ(FontFace::FromBytes(c.bytes, c.name), nullptr) << c.name;
}
