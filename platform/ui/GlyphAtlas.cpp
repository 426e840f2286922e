/*
 * Rasterises glyphs on demand and packs them into fixed-size alpha pages. For picks one atlas per
 * face id, pixel size and boldness; Glyph then answers from its cache or rasterises, optionally
 * thickens, and calls Place, which fills shelves from left to right and opens a page when the
 * current one is full. PixelSizeFor should choose the size beforehand, so that nearby sizes land
 * in the same atlas. Quads come back in em units, independent of the atlas's pixel size.
 */
#include "platform/ui/GlyphAtlas.h"

#include "platform/ui/FontFace.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace Engine::UI
{

namespace
{
// Transparent border around every glyph so bilinear sampling never picks up a neighbour.
constexpr int kPadding = 1;

using AtlasKey = std::tuple<std::uint64_t, int, bool>;

// Neither the map nor its entries are ever freed, so references from For hold for the whole run.
std::map<AtlasKey, std::unique_ptr<GlyphAtlas>>& Atlases()
{
    static auto* atlases = new std::map<AtlasKey, std::unique_ptr<GlyphAtlas>>();
    return *atlases;
}

// One pixel of dilation: each pixel takes the brightest of itself and its right and lower neighbours.
std::vector<std::uint8_t> Embolden(const std::vector<std::uint8_t>& source, int width, int height, int& outWidth,
                                   int& outHeight)
{
    // Ink grows only to the right and downwards, so the glyph's left and top offsets stay valid
    // for the larger bitmap. A single pixel of 200 becomes a 2 x 2 block of 200.
    outWidth = width + 1;
    outHeight = height + 1;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight), 0);
    auto at = [&](int x, int y) -> int
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return source[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    };
    for (int y = 0; y < outHeight; ++y)
        for (int x = 0; x < outWidth; ++x)
        {
            // Looks back at the source pixels to the left, above and diagonally above-left;
            // positions outside the source count as 0, which covers the added column and row.
            const int value = std::max({at(x, y), at(x - 1, y), at(x, y - 1), at(x - 1, y - 1)});
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(outWidth) + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(value);
        }
    return out;
}
} // namespace

// Keeps only a pointer to the face, so the face must be alive whenever Glyph has to rasterise
// something new.
GlyphAtlas::GlyphAtlas(const FontFace& face, int pixelsPerEm, bool emboldened)
    : _face(&face), _pixelsPerEm(pixelsPerEm), _emboldened(emboldened)
{
}

GlyphAtlas& GlyphAtlas::For(const FontFace& face, int pixelsPerEm, bool emboldened)
{
    // Clamped before the key is built, so sizes beyond a limit share the atlas of that limit.
    pixelsPerEm = std::clamp(pixelsPerEm, kMinPixelSize, kMaxPixelSize);
    auto& atlases = Atlases();
    AtlasKey key{face.Id(), pixelsPerEm, emboldened};
    auto found = atlases.find(key);
    if (found == atlases.end())
        found = atlases.emplace(key, std::make_unique<GlyphAtlas>(face, pixelsPerEm, emboldened)).first;
    return *found->second;
}

int GlyphAtlas::PixelSizeFor(float size, float pixelsPerUnit)
{
    const float pixels = size * pixelsPerUnit;
    // Written as a negation so that NaN ends up here too, along with zero and negative sizes.
    if (!(pixels > 0.0f))
        return kMinPixelSize;
    // Capped before rounding, since an infinite or huge value would not fit an integer. Up to 32
    // every size is kept; then 45 becomes 44 (steps of 4) and 70 becomes 72 (steps of 8).
    int rounded = static_cast<int>(std::lround(std::min(pixels, static_cast<float>(kMaxPixelSize))));
    // Large sizes share atlases in steps (scale animations would otherwise make one atlas per pixel).
    if (rounded > 64)
        rounded = (rounded + 4) / 8 * 8;
    else if (rounded > 32)
        rounded = (rounded + 2) / 4 * 4;
    // Stepping can round upwards, so the limits are applied once more.
    return std::clamp(rounded, kMinPixelSize, kMaxPixelSize);
}

std::vector<const UiTexture*> GlyphAtlas::AllPages()
{
    std::vector<const UiTexture*> pages;
    for (const auto& [key, atlas] : Atlases())
        for (const auto& page : atlas->_pages)
            pages.push_back(page.get());
    return pages;
}

const AtlasGlyph& GlyphAtlas::Glyph(int glyphIndex)
{
    auto found = _glyphs.find(glyphIndex);
    if (found != _glyphs.end())
        return found->second;
    AtlasGlyph glyph;
    FontFace::GlyphBitmap bitmap = _face->Rasterize(glyphIndex, static_cast<float>(_pixelsPerEm));
    if (bitmap.width > 0 && bitmap.height > 0)
    {
        int width = bitmap.width;
        int height = bitmap.height;
        std::vector<std::uint8_t> rows = std::move(bitmap.coverage);
        if (_emboldened)
            rows = Embolden(rows, bitmap.width, bitmap.height, width, height);
        Place(glyph, width, height, rows, bitmap.left, bitmap.top);
    }
    // Glyphs without ink, or too big for a page, are cached as well and not rasterised again on
    // each request.
    return _glyphs.emplace(glyphIndex, glyph).first->second;
}

void GlyphAtlas::Place(AtlasGlyph& glyph, int width, int height, const std::vector<std::uint8_t>& rowsTopDown, int left,
                       int top)
{
    const int boxW = width + 2 * kPadding;
    const int boxH = height + 2 * kPadding;
    // The glyph stays as it came in, without a page, so it is not drawn.
    if (boxW > kPageSize || boxH > kPageSize)
        return;
    // Shelf full: the next one starts above the tallest box of this one. A box that ends exactly
    // at the page edge still fits.
    if (_pages.empty() || _penX + boxW > kPageSize)
    {
        _penX = 0;
        _penY += _shelfHeight;
        _shelfHeight = 0;
    }
    // Also reached when a box fits the shelf's remaining width but is too tall for the space left.
    // Earlier pages are not revisited.
    if (_pages.empty() || _penY + boxH > kPageSize)
    {
        auto page = std::make_unique<UiTexture>(kPageSize, kPageSize, UiTextureFormat::Alpha8);
        page->SetName(_face->Name() + " " + std::to_string(_pixelsPerEm) + "px" + (_emboldened ? " bold" : "") +
                      " page " + std::to_string(_pages.size()));
        // Pages are held by pointer, so the page address stored in each glyph survives growth of
        // this list.
        _pages.push_back(std::move(page));
        _penX = 0;
        _penY = 0;
        _shelfHeight = 0;
    }
    UiTexture& page = *_pages.back();
    auto& pixels = page.MutablePixels();
    // Stored bottom-up: the bitmap's top row goes to the highest row of its box.
    for (int row = 0; row < height; ++row)
    {
        // With height 3 and the pen at 0, bitmap row 0 lands on page row 3 and row 2 on page row
        // 1, leaving rows 0 and 4 as border.
        const int destY = _penY + kPadding + (height - 1 - row);
        std::copy_n(rowsTopDown.begin() + static_cast<std::ptrdiff_t>(row) * width, width,
                    pixels.begin() + static_cast<std::ptrdiff_t>(destY) * kPageSize + _penX + kPadding);
    }
    page.MarkChanged();

    const float size = static_cast<float>(kPageSize);
    const float ppem = static_cast<float>(_pixelsPerEm);
    glyph.hasInk = true;
    glyph.page = &page;
    // The texture box includes the border, and the quad below is widened by the same amount, so
    // the ink keeps its true size. v0 is the lower edge because rows are stored bottom-up.
    glyph.u0 = static_cast<float>(_penX) / size;
    glyph.v0 = static_cast<float>(_penY) / size;
    glyph.u1 = static_cast<float>(_penX + boxW) / size;
    glyph.v1 = static_cast<float>(_penY + boxH) / size;
    // At 32 pixels per em, left 2 and width 8 give x from 1/32 to 11/32, which is 10 pixels, the
    // same as boxW.
    glyph.x0 = static_cast<float>(left - kPadding) / ppem;
    glyph.x1 = static_cast<float>(left + width + kPadding) / ppem;
    // The rasteriser's y runs down from the baseline; quads run up.
    glyph.y1 = static_cast<float>(-(top - kPadding)) / ppem;
    // For top -12 and height 12 the quad runs from -1/32 to 13/32: the ink rests on the baseline
    // and only the border dips below it.
    glyph.y0 = static_cast<float>(-(top + height + kPadding)) / ppem;

    // Boxes touch without an extra gap, as each brings its own border. The shelf keeps its tallest
    // box so that the next shelf clears them all.
    _penX += boxW;
    _shelfHeight = std::max(_shelfHeight, boxH);
}

} // namespace Engine::UI
