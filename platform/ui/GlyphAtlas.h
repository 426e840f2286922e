#pragma once

#include "platform/ui/UiTexture.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Engine::UI
{

class FontFace;

// Where a rasterised glyph sits in an atlas page and how its quad lies around the pen position.
struct AtlasGlyph
{
    // False for glyphs without ink (spaces): nothing to draw.
    bool hasInk = false;
    const UiTexture* page = nullptr;
    // Texture coordinates of the bitmap (v up, as the page is stored bottom-up).
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;
    // The quad in em units relative to the pen on the baseline, y up (padding included).
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
};

// Glyph coverage of one face at one pixel size, packed into Alpha8 pages of 512x512 on first use. Each page is a
// UiTexture whose version changes when glyphs are added. Atlases live for the run; UI and world-space text share
// them.
class GlyphAtlas
{
  public:
    static constexpr int kPageSize = 512;
    static constexpr int kMinPixelSize = 6;
    static constexpr int kMaxPixelSize = 160;

    // The atlas of a face at a pixel size (clamped to kMinPixelSize..kMaxPixelSize); `emboldened` thickens the
    // coverage for a bold style drawn from a regular face.
    static GlyphAtlas& For(const FontFace& face, int pixelsPerEm, bool emboldened);
    // The pixel size an em of `size` units is drawn with at `pixelsPerUnit` (rounded, in steps of 4 above 32 and
    // of 8 above 64, clamped).
    static int PixelSizeFor(float size, float pixelsPerUnit);

    const AtlasGlyph& Glyph(int glyphIndex);
    int PixelsPerEm() const { return _pixelsPerEm; }
    const std::vector<std::unique_ptr<UiTexture>>& Pages() const { return _pages; }
    // Every atlas page of every face, for a backend that wants to upload ahead of time.
    static std::vector<const UiTexture*> AllPages();

    GlyphAtlas(const FontFace& face, int pixelsPerEm, bool emboldened);

  private:
    void Place(AtlasGlyph& glyph, int width, int height, const std::vector<std::uint8_t>& rowsTopDown, int left,
               int top);

    const FontFace* _face;
    int _pixelsPerEm;
    bool _emboldened;
    std::vector<std::unique_ptr<UiTexture>> _pages;
    std::unordered_map<int, AtlasGlyph> _glyphs;
    // Shelf packing in the newest page.
    int _penX = 0;
    int _penY = 0;
    int _shelfHeight = 0;
};

} // namespace Engine::UI
