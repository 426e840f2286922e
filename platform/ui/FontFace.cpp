/*
 * Wraps stb_truetype so that the rest of the UI sees metrics in em units and coverage bitmaps in
 * pixels. FromFile reads the bytes and hands them to FromBytes, which checks the table directory
 * before the parser touches the data, then fixes the em scale that the later measurements use.
 * Glyph indices, advances and kerning are cached on first request inside const methods without a
 * lock, so a face must stay on one thread.
 */
#include "platform/ui/FontFace.h"

#include "platform/core/Log.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <unordered_map>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace Engine::UI
{

// The parser's info keeps a raw pointer into bytes, so bytes must not be resized or replaced after
// stbtt_InitFont and has to live as long as info.
struct FontFace::Impl
{
    std::vector<std::uint8_t> bytes;
    stbtt_fontinfo info{};
    // Em per font unit. In a font with 2048 units per em it is 1/2048, so an advance of 1024 units
    // becomes 0.5.
    float emScale = 1.0f;
    mutable std::unordered_map<char32_t, int> glyphs;
    mutable std::unordered_map<int, float> advances;
    mutable std::unordered_map<std::uint64_t, float> kerning;
};

namespace
{
// Ids are never reused, unlike addresses, so an atlas made for a destroyed face cannot be mistaken
// for one of a newer face.
std::atomic<std::uint64_t> g_nextFaceId{1};
constexpr std::size_t kMaxFontBytes = 64u * 1024u * 1024u;

// TrueType numbers are big-endian: bytes 00 01 00 00 read as 65536. The caller must make sure that
// four bytes exist at the position.
std::uint32_t ReadU32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | static_cast<std::uint32_t>(b[at + 3]);
}

// The rasteriser trusts the file's table directory; refuse files whose tables do not lie inside the bytes.
bool TablesInside(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < 12 || bytes.size() > kMaxFontBytes)
        return false;
    // The table count sits in bytes 4 and 5, after which 16-byte entries start at byte 12. Ten
    // tables therefore need at least 172 bytes.
    const std::size_t tables = static_cast<std::size_t>(bytes[4]) << 8 | bytes[5];
    if (tables == 0 || 12 + tables * 16 > bytes.size())
        return false;
    for (std::size_t i = 0; i < tables; ++i)
    {
        const std::size_t entry = 12 + i * 16;
        // Held in 64 bits so that the sum of two large 32-bit values cannot wrap around and pass
        // the size test.
        const std::uint64_t offset = ReadU32(bytes, entry + 8);
        const std::uint64_t length = ReadU32(bytes, entry + 12);
        if (offset + length > bytes.size())
            return false;
    }
    return true;
}
} // namespace

FontFace::FontFace() : _impl(std::make_unique<Impl>()), _id(g_nextFaceId++) {}

FontFace::~FontFace() = default;

std::shared_ptr<FontFace> FontFace::FromBytes(std::vector<std::uint8_t> bytes, std::string name)
{
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<FontFace> face(new FontFace());
    face->_name = std::move(name);
    Impl& impl = *face->_impl;
    // The bytes reach their final place before the parser is given a pointer to them.
    impl.bytes = std::move(bytes);
    // A refused directory becomes -1 without calling the parser. Only offset 0 goes on, because
    // TablesInside examined the directory at the start of the data; a font collection, whose first
    // face starts further in, is rejected.
    const int offset = TablesInside(impl.bytes) ? stbtt_GetFontOffsetForIndex(impl.bytes.data(), 0) : -1;
    if (offset != 0 || stbtt_InitFont(&impl.info, impl.bytes.data(), offset) == 0)
    {
        Core::Log::Error("[Font] '" + face->_name + "' is not a readable TrueType font.");
        return nullptr;
    }
    impl.emScale = stbtt_ScaleForMappingEmToPixels(&impl.info, 1.0f);
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    stbtt_GetFontVMetrics(&impl.info, &ascent, &descent, &lineGap);
    face->_ascender = static_cast<float>(ascent) * impl.emScale;
    face->_descender = static_cast<float>(descent) * impl.emScale;
    face->_lineGap = static_cast<float>(lineGap) * impl.emScale;
    return face;
}

std::shared_ptr<FontFace> FontFace::FromFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        Core::Log::Error("[Font] Cannot open font file '" + path + "'.");
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string name = path;
    // The folder is cut off first, so a dot in a folder name cannot shorten the result:
    // "/a.b/Sans-Bold.ttf" gives "Sans-Bold".
    if (auto slash = name.find_last_of('/'); slash != std::string::npos)
        name = name.substr(slash + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos)
        name = name.substr(0, dot);
    return FromBytes(std::move(bytes), std::move(name));
}

int FontFace::GlyphIndex(char32_t code) const
{
    auto found = _impl->glyphs.find(code);
    if (found != _impl->glyphs.end())
        return found->second;
    const int glyph = stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(code));
    // Index 0 is stored as well, so a missing character costs only one search.
    _impl->glyphs.emplace(code, glyph);
    return glyph;
}

float FontFace::Advance(int glyph) const
{
    auto found = _impl->advances.find(glyph);
    if (found != _impl->advances.end())
        return found->second;
    int advance = 0;
    int bearing = 0;
    stbtt_GetGlyphHMetrics(&_impl->info, glyph, &advance, &bearing);
    const float value = static_cast<float>(advance) * _impl->emScale;
    _impl->advances.emplace(glyph, value);
    return value;
}

float FontFace::Kerning(int left, int right) const
{
    // Index 0 stands for a missing glyph, which takes part in no pair.
    if (left == 0 || right == 0)
        return 0.0f;
    // The left glyph fills the high half, so the order of the pair matters: (3, 5) gives
    // 12884901893, and (5, 3) a different key. Going through uint32 first keeps a negative index
    // from spilling into the other half.
    const std::uint64_t key =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(left)) << 32) | static_cast<std::uint32_t>(right);
    auto found = _impl->kerning.find(key);
    if (found != _impl->kerning.end())
        return found->second;
    const float value = static_cast<float>(stbtt_GetGlyphKernAdvance(&_impl->info, left, right)) * _impl->emScale;
    _impl->kerning.emplace(key, value);
    return value;
}

bool FontFace::InkBox(int glyph, float& x0, float& y0, float& x1, float& y1) const
{
    int ix0 = 0;
    int iy0 = 0;
    int ix1 = 0;
    int iy1 = 0;
    // On false the four outputs keep the values the caller gave them.
    if (stbtt_IsGlyphEmpty(&_impl->info, glyph) || stbtt_GetGlyphBox(&_impl->info, glyph, &ix0, &iy0, &ix1, &iy1) == 0)
        return false;
    x0 = static_cast<float>(ix0) * _impl->emScale;
    y0 = static_cast<float>(iy0) * _impl->emScale;
    x1 = static_cast<float>(ix1) * _impl->emScale;
    y1 = static_cast<float>(iy1) * _impl->emScale;
    return true;
}

FontFace::GlyphBitmap FontFace::Rasterize(int glyph, float pixelsPerEm) const
{
    GlyphBitmap bitmap;
    if (stbtt_IsGlyphEmpty(&_impl->info, glyph))
        return bitmap;
    // Font units straight to pixels: with 2048 units per em and 32 pixels per em the scale is
    // 1/64, so a 1024-unit stem covers 16 pixels.
    const float scale = _impl->emScale * pixelsPerEm;
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    stbtt_GetGlyphBitmapBox(&_impl->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    bitmap.width = x1 - x0;
    bitmap.height = y1 - y0;
    bitmap.left = x0;
    bitmap.top = y0;
    // A fresh bitmap also clears the offsets, so callers can test width and height alone.
    if (bitmap.width <= 0 || bitmap.height <= 0)
        return GlyphBitmap{};
    bitmap.coverage.assign(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height), 0);
    // The stride equals the width, so rows are packed without gaps, as GlyphAtlas expects when it
    // copies them.
    stbtt_MakeGlyphBitmap(&_impl->info, bitmap.coverage.data(), bitmap.width, bitmap.height, bitmap.width, scale, scale,
                          glyph);
    return bitmap;
}

} // namespace Engine::UI
