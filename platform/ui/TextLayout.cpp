/*
 * Places a run of styled characters in a rectangle and returns glyph quads, line records and
 * preferred sizes. Layouter measures and kerns the characters once; Run then breaks them into
 * lines, stacks these from the top, drops or shortens what does not fit, aligns the rest and emits
 * the quads. The order matters: fit is judged on the baselines before alignment, which moves only
 * the kept lines. Indexes inside Layouter count from the first laid-out character, and _first is
 * added for the result. Y grows upwards, and baseline plus descent gives a line's bottom.
 */
#include "platform/ui/TextLayout.h"

#include "platform/ui/Font.h"
#include "platform/ui/FontFace.h"
#include "platform/ui/GlyphAtlas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::UI
{

namespace
{
constexpr float kItalicShear = 0.2126f; // tan(12 degrees)
// Slack for rounding, in local units, so text in a rectangle of exactly its preferred width does
// not wrap.
constexpr float kFitTolerance = 0.01f;
constexpr char32_t kEllipsis = U'\u2026';

// The characters that leave no ink and where a line may wrap. A no-break space is not among them,
// so it holds its words together.
bool IsSpace(char32_t c)
{
    return c == U' ' || c == U'\t';
}

// A character measured for layout.
struct Metric
{
    const FontFace* face = nullptr;
    int glyph = 0;
    bool syntheticBold = false;
    bool syntheticItalic = false;
    // Local units.
    float size = 0.0f;
    float advance = 0.0f;
    float ascent = 0.0f;
    float descent = 0.0f;
    float gap = 0.0f;
    bool lineBreak = false;
};

// Picks the face and glyph for one character and scales the face's metrics, which are relative to
// the font size, to local units.
Metric MeasureCharacter(const TextCharacter& c, const Font& font, float unitsPerPoint)
{
    Metric m;
    m.size = c.size * unitsPerPoint;
    Font::FaceChoice choice = font.Select(c.bold, c.italic);
    // Without a face the character keeps its size but has no advance, and the later steps emit no
    // glyph for it.
    if (choice.face == nullptr)
        return m;
    const char32_t code = c.code == U'\t' ? U' ' : c.code;
    int glyph = choice.face->GlyphIndex(code);
    // Glyph 0 is the font's missing-glyph slot. The test for the default font avoids looking there
    // a second time.
    if (glyph == 0 && &font != &Font::Default())
    {
        // Characters the authored font lacks come from the default family.
        Font::FaceChoice fallback = Font::Default().Select(c.bold, c.italic);
        // If the default family lacks the character too, the authored face stays and its missing
        // glyph is used.
        if (fallback.face != nullptr && fallback.face->GlyphIndex(code) != 0)
        {
            choice = fallback;
            glyph = fallback.face->GlyphIndex(code);
        }
    }
    m.face = choice.face;
    m.glyph = glyph;
    m.syntheticBold = choice.syntheticBold;
    m.syntheticItalic = choice.syntheticItalic;
    m.ascent = choice.face->Ascender() * m.size;
    m.descent = choice.face->Descender() * m.size;
    m.gap = choice.face->LineGap() * m.size;
    // A break keeps its ascent and descent, which give an empty line its height, but has no
    // advance.
    m.lineBreak = c.code == U'\n';
    // A tab is as wide as four spaces: with a space advance of 0.25 and size 20, a space takes 5
    // units and a tab 20.
    if (!m.lineBreak)
        m.advance = choice.face->Advance(glyph) * m.size * (c.code == U'\t' ? 4.0f : 1.0f);
    return m;
}

// A range of local character indexes with end excluded. A hard break belongs to neither of the
// lines it parts. Trailing spaces are in the range but do not count in width.
struct Line
{
    int begin = 0;
    int end = 0;
    float width = 0.0f;
    float ascent = 0.0f;
    float descent = 0.0f;
    float gap = 0.0f;
    float size = 0.0f;
    float baseline = 0.0f;
};

class Layouter
{
  public:
    // Keeps references to both arguments, so they must outlive the object. A first index out of
    // range is clamped; one past the end lays out empty text.
    Layouter(const std::vector<TextCharacter>& chars, const TextLayoutSettings& settings, int first)
        : _chars(chars), _settings(settings), _first(std::clamp(first, 0, static_cast<int>(chars.size())))
    {
        _font = settings.font != nullptr ? settings.font : &Font::Default();
        _metrics.reserve(chars.size() - static_cast<std::size_t>(_first));
        for (int i = _first; i < static_cast<int>(chars.size()); ++i)
            _metrics.push_back(MeasureCharacter(chars[static_cast<std::size_t>(i)], *_font, settings.unitsPerPoint));
        // Has to come before any width is measured, since it changes the advances.
        ApplyKerning();
    }

    TextLayoutResult Run()
    {
        TextLayoutResult result;
        result.characterCount = static_cast<int>(_metrics.size());
        result.preferredWidth = PreferredWidth();
        // Without wrapping the limit is out of reach, so only hard breaks end a line.
        const float limit = _settings.wrap ? std::max(0.0f, _settings.rect.width) : std::numeric_limits<float>::max();
        std::vector<Line> lines = BreakLines(limit);
        PlaceLines(lines);
        result.totalLineCount = static_cast<int>(lines.size());
        if (!lines.empty())
            result.preferredHeight =
                (lines.front().baseline + lines.front().ascent) - (lines.back().baseline + lines.back().descent);

        const float bottom = _settings.rect.y - kFitTolerance;
        std::size_t shown = lines.size();
        for (std::size_t k = 0; k < lines.size(); ++k)
        {
            // The first line whose bottom lies below the rectangle ends the shown part. With the
            // rectangle's bottom at 10, baseline 12 and descent -4, the line reaches 8 and is cut.
            if (lines[k].baseline + lines[k].descent < bottom)
            {
                shown = k;
                break;
            }
        }
        result.overflowed = shown < lines.size();
        if (result.overflowed)
            result.firstOverflowCharacter = _first + lines[shown].begin;
        // This mode still reports the overflow but keeps all lines.
        if (_settings.overflow == TextOverflowMode::Overflow)
            shown = lines.size();
        else
            lines.resize(shown);
        // If not even the first line fits, there is no line to carry the dots. AddEllipsis keeps a
        // pointer into lines, so the vector must not be resized after this.
        if (_settings.overflow == TextOverflowMode::Ellipsis && result.overflowed && !lines.empty())
            result.firstOverflowCharacter = AddEllipsis(lines.back());

        Align(lines);
        Emit(lines, result);
        for (const Line& line : lines)
            result.lines.push_back(
                {_first + line.begin, _first + line.end, line.width, line.baseline, line.ascent, line.descent});
        // The overflow index counts from the start of the input, so _first is taken off to get a
        // count of laid-out characters.
        result.visibleCharacterCount =
            result.firstOverflowCharacter < 0 || _settings.overflow == TextOverflowMode::Overflow
                ? result.characterCount
                : result.firstOverflowCharacter - _first;
        return result;
    }

  private:
    const TextCharacter& Char(int local) const { return _chars[static_cast<std::size_t>(_first + local)]; }
    int Count() const { return static_cast<int>(_metrics.size()); }

    // Adds the kerning of each pair to the advance of its left character. Only pairs with the same
    // face and size qualify, because the value comes from one face and is scaled by one size:
    // -0.05 at size 20 pulls the right glyph 1 unit closer.
    void ApplyKerning()
    {
        for (int i = 1; i < Count(); ++i)
        {
            Metric& prev = _metrics[static_cast<std::size_t>(i - 1)];
            const Metric& cur = _metrics[static_cast<std::size_t>(i)];
            if (prev.face != nullptr && prev.face == cur.face && prev.size == cur.size && !prev.lineBreak &&
                !cur.lineBreak)
                prev.advance += prev.face->Kerning(prev.glyph, cur.glyph) * prev.size;
        }
    }

    // The widest line when only hard breaks count. Here inked trails x and moves up to it only at
    // a visible character, so spaces inside a line count and trailing ones do not.
    float PreferredWidth() const
    {
        float best = 0.0f;
        float x = 0.0f;
        float inked = 0.0f;
        for (int i = 0; i < Count(); ++i)
        {
            const Metric& m = _metrics[static_cast<std::size_t>(i)];
            if (m.lineBreak)
            {
                best = std::max(best, inked);
                x = inked = 0.0f;
                continue;
            }
            x += m.advance;
            if (!IsSpace(Char(i).code))
                inked = x;
        }
        return std::max(best, inked);
    }

    std::vector<Line> BreakLines(float limit) const
    {
        std::vector<Line> lines;
        int begin = 0;
        // The test admits begin equal to the count, so empty text still yields one empty line.
        while (begin <= Count())
        {
            Line line = NextLine(begin, limit);
            lines.push_back(line);
            if (line.end >= Count())
                break;
            begin = line.end;
            // A hard break ends its line; the next one starts after it.
            if (_metrics[static_cast<std::size_t>(begin)].lineBreak)
            {
                ++begin;
                // Text that ends in a break gets one more, empty line: "a\n" has two.
                if (begin >= Count())
                {
                    lines.push_back(EmptyLine(begin - 1));
                    break;
                }
            }
        }
        for (Line& line : lines)
            Measure(line);
        return lines;
    }

    Line EmptyLine(int sizeFrom) const
    {
        Line line;
        line.begin = line.end = sizeFrom + 1;
        line.size = sizeFrom >= 0 && sizeFrom < Count() ? _metrics[static_cast<std::size_t>(sizeFrom)].size : 0.0f;
        return line;
    }

    // The characters of one line starting at `begin`: up to a hard break or the width limit.
    Line NextLine(int begin, float limit) const
    {
        Line line;
        line.begin = begin;
        float x = 0.0f;
        float inked = 0.0f;
        // Start of the next line if wrapped at the last space, or -1 while no space has been
        // passed.
        int breakAt = -1;
        float inkedAtBreak = 0.0f;
        int i = begin;
        for (; i < Count(); ++i)
        {
            const Metric& m = _metrics[static_cast<std::size_t>(i)];
            if (m.lineBreak)
                break;
            const char32_t code = Char(i).code;
            if (IsSpace(code))
            {
                // Spaces are not held against the limit, so they may hang past the edge instead of
                // starting the next line.
                x += m.advance;
                if (!Char(i).noBreak)
                {
                    breakAt = i + 1;
                    inkedAtBreak = inked;
                }
                continue;
            }
            const float end = x + m.advance;
            // The first character and any leading spaces are let through however narrow the limit
            // is, so each line takes something and BreakLines moves on.
            if (end > limit + kFitTolerance && i > begin && inked > 0.0f)
            {
                // Wraps after the last space. With limit 10 and 4 units per character, "ab cd"
                // overflows at 'c' (16), so the line takes "ab " and has width 8.
                if (breakAt > begin)
                {
                    line.end = breakAt;
                    line.width = inkedAtBreak;
                    return line;
                }
                // A word too long for the line is split at this character, unless the one before
                // forbids a break; then the line runs past the limit until a break is allowed.
                if (!(i > 0 && Char(i - 1).noBreak))
                {
                    line.end = i;
                    line.width = inked;
                    return line;
                }
            }
            x = end;
            inked = x;
        }
        line.end = i;
        line.width = inked;
        return line;
    }

    // Takes the largest extents of the line's characters, so mixed sizes share one baseline
    // without overlapping the line above.
    void Measure(Line& line) const
    {
        // The first measured character replaces the zeros instead of being compared with them.
        bool any = false;
        for (int i = line.begin; i < line.end; ++i)
        {
            const Metric& m = _metrics[static_cast<std::size_t>(i)];
            if (m.face == nullptr)
                continue;
            line.ascent = any ? std::max(line.ascent, m.ascent) : m.ascent;
            line.descent = any ? std::min(line.descent, m.descent) : m.descent;
            line.gap = any ? std::max(line.gap, m.gap) : m.gap;
            line.size = any ? std::max(line.size, m.size) : m.size;
            any = true;
        }
        if (any)
            return;
        // An empty line takes the size of the break that made it (or of the text around it).
        int from = line.begin < Count() ? line.begin : line.begin - 1;
        // Text without characters gets here with from at -1. Its line size is 0, so its height is
        // 0 too.
        if (from < 0 || from >= Count())
        {
            const FontFace* face = _font->Select(false, false).face;
            const float size = line.size > 0.0f ? line.size : 0.0f;
            if (face != nullptr)
            {
                line.ascent = face->Ascender() * size;
                line.descent = face->Descender() * size;
                line.gap = face->LineGap() * size;
            }
            return;
        }
        const Metric& m = _metrics[static_cast<std::size_t>(from)];
        line.ascent = m.ascent;
        line.descent = m.descent;
        line.gap = m.gap;
        line.size = m.size;
    }

    // Sets baselines from the top of the rectangle down. The lines must have been measured
    // already.
    void PlaceLines(std::vector<Line>& lines) const
    {
        const float top = _settings.rect.y + _settings.rect.height;
        for (std::size_t k = 0; k < lines.size(); ++k)
        {
            Line& line = lines[k];
            if (k == 0)
            {
                line.baseline = top - line.ascent;
                continue;
            }
            const Line& prev = lines[k - 1];
            // The distance at which the two lines just clear each other, plus the larger gap:
            // ascent 9, previous descent -2 and gap 1 give 12, which a spacing of 1.5 makes 18.
            const float natural = line.ascent - prev.descent + std::max(line.gap, prev.gap);
            // The extra spacing is in hundredths of the line's size: 50 at size 20 adds 10 units,
            // not scaled by lineSpacing.
            const float extra = _settings.lineSpacingExtra * 0.01f * line.size;
            line.baseline = prev.baseline - (natural * _settings.lineSpacing + extra);
        }
    }

    // Cuts the last shown line so "…" fits; the index of the first character cut away.
    int AddEllipsis(Line& line)
    {
        Metric dots;
        // The dots take the style and colour of the line's last character, or on an empty line
        // those of the character at its start.
        TextCharacter proto = line.end > line.begin ? Char(line.end - 1) : TextCharacter{};
        if (line.end == line.begin && line.begin < Count())
            proto = Char(line.begin);
        proto.code = kEllipsis;
        // MeasureCharacter multiplies by unitsPerPoint, so the line's local size is divided by it
        // first; the floor prevents a division by zero.
        if (proto.size <= 0.0f)
            proto.size = line.size / std::max(_settings.unitsPerPoint, 1e-6f);
        dots = MeasureCharacter(proto, *_font, _settings.unitsPerPoint);
        const float limit = _settings.wrap ? std::max(0.0f, _settings.rect.width) : std::numeric_limits<float>::max();
        int end = line.end;
        auto widthTo = [&](int stop)
        {
            float x = 0.0f;
            float inked = 0.0f;
            for (int i = line.begin; i < stop; ++i)
            {
                x += _metrics[static_cast<std::size_t>(i)].advance;
                if (!IsSpace(Char(i).code))
                    inked = x;
            }
            return inked;
        };
        // Drops characters from the end until the dots fit. With limit 10 and 3 units for each
        // character and the dots, "abcd" is cut to "ab" (6 + 3 = 9). If nothing fits, the dots
        // stand alone.
        while (end > line.begin && widthTo(end) + dots.advance > limit + kFitTolerance)
            --end;
        // No dangling space before the dots.
        while (end > line.begin && IsSpace(Char(end - 1).code))
            --end;
        const int cut = _first + end;
        // The width includes the dots, so centred and right-aligned lines are placed with them.
        line.width = widthTo(end) + dots.advance;
        line.end = end;
        _ellipsis = dots;
        _ellipsisChar = proto;
        _ellipsisLine = &line;
        return cut;
    }

    void Align(std::vector<Line>& lines) const
    {
        if (lines.empty())
            return;
        // Relies on alignments numbered row by row, three to a row: 5 is the middle row (5 / 3)
        // and the right column (5 % 3).
        const int row = static_cast<int>(_settings.alignment) / 3;
        const float contentTop = lines.front().baseline + lines.front().ascent;
        const float contentBottom = lines.back().baseline + lines.back().descent;
        const float height = contentTop - contentBottom;
        float shift = 0.0f;
        // The lines start at the top, so they move down by half the free height or all of it:
        // height 100 with 40 of text gives -30 or -60. Text taller than the rectangle moves up
        // instead.
        if (row == 1)
            shift = -(_settings.rect.height - height) * 0.5f;
        else if (row == 2)
            shift = -(_settings.rect.height - height);
        for (Line& line : lines)
            line.baseline += shift;
    }

    // The width leaves out trailing spaces, so these do not push centred or right-aligned text to
    // the left.
    float LineStart(const Line& line) const
    {
        const int column = static_cast<int>(_settings.alignment) % 3;
        if (column == 1)
            return _settings.rect.x + (_settings.rect.width - line.width) * 0.5f;
        if (column == 2)
            return _settings.rect.x + _settings.rect.width - line.width;
        return _settings.rect.x;
    }

    void EmitGlyph(const Metric& m, const TextCharacter& c, float penX, float baseline, int index,
                   TextLayoutResult& result) const
    {
        if (m.face == nullptr || m.lineBreak || IsSpace(c.code))
            return;
        // The glyph is rasterized for its size in pixels, while the quad below stays in local
        // units.
        GlyphAtlas& atlas =
            GlyphAtlas::For(*m.face, GlyphAtlas::PixelSizeFor(m.size, _settings.pixelsPerUnit), m.syntheticBold);
        const AtlasGlyph& g = atlas.Glyph(m.glyph);
        if (!g.hasInk)
            return;
        TextGlyphQuad quad;
        const float x0 = penX + g.x0 * m.size;
        const float x1 = penX + g.x1 * m.size;
        const float y0 = baseline + g.y0 * m.size;
        const float y1 = baseline + g.y1 * m.size;
        // A face without a real italic is slanted about the baseline: a point 20 units above it
        // moves 4.25 to the right, one below it moves left.
        const float shear = m.syntheticItalic ? kItalicShear : 0.0f;
        quad.corners[0] = {x0 + (y0 - baseline) * shear, y0};
        quad.corners[1] = {x0 + (y1 - baseline) * shear, y1};
        quad.corners[2] = {x1 + (y1 - baseline) * shear, y1};
        quad.corners[3] = {x1 + (y0 - baseline) * shear, y0};
        quad.uvMin = {g.u0, g.v0};
        quad.uvMax = {g.u1, g.v1};
        quad.color = c.color;
        quad.texture = g.page;
        quad.characterIndex = index;
        result.quads.push_back(quad);
    }

    // Adds a solid rectangle centred on y, marked by a null texture, for underlines and
    // strikethroughs.
    static void EmitBar(float x0, float x1, float y, float thickness, const Math::Color& color, int index,
                        TextLayoutResult& result)
    {
        if (x1 <= x0)
            return;
        TextGlyphQuad bar;
        bar.corners[0] = {x0, y - thickness * 0.5f};
        bar.corners[1] = {x0, y + thickness * 0.5f};
        bar.corners[2] = {x1, y + thickness * 0.5f};
        bar.corners[3] = {x1, y - thickness * 0.5f};
        bar.uvMin = {0.0f, 0.0f};
        bar.uvMax = {1.0f, 1.0f};
        bar.color = color;
        bar.texture = nullptr;
        bar.characterIndex = index;
        result.quads.push_back(bar);
    }

    void Emit(const std::vector<Line>& lines, TextLayoutResult& result) const
    {
        for (const Line& line : lines)
        {
            float pen = LineStart(line);
            for (int i = line.begin; i < line.end; ++i)
            {
                const Metric& m = _metrics[static_cast<std::size_t>(i)];
                const TextCharacter& c = Char(i);
                EmitGlyph(m, c, pen, line.baseline, _first + i, result);
                // A space that ends the line gets no bar, while spaces between words do, so a line
                // under several words has no holes.
                const bool trailingSpace = IsSpace(c.code) && i + 1 == line.end;
                if (!trailingSpace && (c.underline || c.strikethrough))
                {
                    if (c.underline)
                        EmitBar(pen, pen + m.advance, line.baseline - 0.1f * m.size, 0.05f * m.size, c.color,
                                _first + i, result);
                    if (c.strikethrough)
                        EmitBar(pen, pen + m.advance, line.baseline + 0.3f * m.size, 0.05f * m.size, c.color,
                                _first + i, result);
                }
                // Advances for spaces and characters without ink too; each bar begins where the
                // one before ended.
                pen += m.advance;
            }
            // The pen now stands at the cut, right after the last kept character. Comparing
            // addresses works because Emit gets the same vector that AddEllipsis wrote to.
            if (&line == _ellipsisLine)
                EmitGlyph(_ellipsis, _ellipsisChar, pen, line.baseline, _first + line.end, result);
        }
    }

    const std::vector<TextCharacter>& _chars;
    const TextLayoutSettings& _settings;
    int _first;
    const Font* _font = nullptr;
    std::vector<Metric> _metrics;
    Metric _ellipsis;
    TextCharacter _ellipsisChar;
    const Line* _ellipsisLine = nullptr;
};
} // namespace

TextLayoutResult LayoutText(const std::vector<TextCharacter>& characters, const TextLayoutSettings& settings,
                            int firstCharacter)
{
    // The layouter lives only for this call, so its references to the arguments stay valid.
    Layouter layouter(characters, settings, firstCharacter);
    return layouter.Run();
}

} // namespace Engine::UI
