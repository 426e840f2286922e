#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine::UI
{

// One TrueType face (a file such as DejaVuSans-Bold.ttf): metrics in em units (1 = the font size) and glyph
// coverage bitmaps at a pixel size. Shared by UI text and world-space text; main thread only.
class FontFace
{
  public:
    struct GlyphBitmap
    {
        int width = 0;
        int height = 0;
        // Offset of the bitmap's top-left pixel from the pen position, in pixels, y down (as rasterisers give it).
        int left = 0;
        int top = 0;
        // width x height coverage bytes, rows top to bottom.
        std::vector<std::uint8_t> coverage;
    };

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Null, with an error in the log, when the bytes are not a readable font.
    static std::shared_ptr<FontFace> FromBytes(std::vector<std::uint8_t> bytes, std::string name);
    static std::shared_ptr<FontFace> FromFile(const std::string& path);

    const std::string& Name() const { return _name; }
    // Unique for the run: atlases are keyed by it.
    std::uint64_t Id() const { return _id; }

    float Ascender() const { return _ascender; }
    // Negative: below the baseline.
    float Descender() const { return _descender; }
    float LineGap() const { return _lineGap; }
    float LineHeight() const { return _ascender - _descender + _lineGap; }

    // 0 (the font's missing-glyph box) when the face has no glyph for the code point.
    int GlyphIndex(char32_t code) const;
    bool HasGlyph(char32_t code) const { return GlyphIndex(code) != 0; }
    float Advance(int glyph) const;
    float Kerning(int left, int right) const;
    // The glyph's outline box in em units relative to the pen (y up): false for glyphs without ink (space).
    bool InkBox(int glyph, float& x0, float& y0, float& x1, float& y1) const;

    GlyphBitmap Rasterize(int glyph, float pixelsPerEm) const;

  private:
    FontFace();
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::string _name;
    std::uint64_t _id = 0;
    float _ascender = 0.8f;
    float _descender = -0.2f;
    float _lineGap = 0.0f;
};

} // namespace Engine::UI
