/*
 * Keeps a texture's CPU pixels, either stored directly or produced on demand by a painter. Painted
 * textures with pixels in memory are listed by address in one global set, which copying,
 * assigning, editing and destroying must keep in step. Reading stamps a texture with the current
 * release round; ReleasePaintedPixels drops the buffers without that stamp and starts the next
 * round.
 */
#include "platform/ui/UiTexture.h"

#include "platform/core/Errors.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace Engine::UI
{

// Negative sizes become 0 and the buffer starts zeroed. The factors are widened before
// multiplying, so large sizes do not overflow int.
UiTexture::UiTexture(int width, int height, UiTextureFormat format)
    : _width(std::max(0, width)), _height(std::max(0, height)), _format(format)
{
    _pixels.assign(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) *
                       static_cast<std::size_t>(BytesPerPixel()),
                   0);
}

namespace
{

// Painted pictures whose pixels are in memory; main thread only, like every texture edit.
std::unordered_set<const UiTexture*>& Held()
{
    // The set is not destroyed at exit, so textures with static lifetime can still remove
    // themselves from it.
    static auto* held = new std::unordered_set<const UiTexture*>();
    return *held;
}

std::size_t ByteCount(int width, int height, UiTextureFormat format)
{
    return static_cast<std::size_t>(std::max(0, width)) * static_cast<std::size_t>(std::max(0, height)) *
           (format == UiTextureFormat::Rgba8 ? 4u : 1u);
}

} // namespace

// The set goes by address, so a copy needs its own entry. The read stamp is not copied: a copy no
// one reads goes at the next release.
UiTexture::UiTexture(const UiTexture& other)
    : Assets::Asset(other), _width(other._width), _height(other._height), _format(other._format),
      _pixels(other._pixels), _painter(other._painter), _version(other._version)
{
    if (_painter && !_pixels.empty())
        Held().insert(this);
}

UiTexture& UiTexture::operator=(const UiTexture& other)
{
    if (this == &other)
        return *this;
    Assets::Asset::operator=(other);
    _width = other._width;
    _height = other._height;
    _format = other._format;
    _pixels = other._pixels;
    _painter = other._painter;
    _version = other._version;
    // The target may have been listed before. Left in the set without a painter, it would lose
    // pixels that nothing could paint again.
    if (_painter && !_pixels.empty())
        Held().insert(this);
    else
        Held().erase(this);
    return *this;
}

UiTexture::~UiTexture()
{
    // Only textures with a painter can be listed, because every path that drops the painter
    // removes the entry first.
    if (_painter)
        Held().erase(this);
}

// Const because it only fills the mutable cache; the version stays, as the picture itself has not
// changed.
void UiTexture::Paint() const
{
    std::vector<std::uint8_t> painted = _painter();
    if (painted.size() != ByteCount(_width, _height, _format))
        painted.assign(ByteCount(_width, _height, _format), 0);
    _pixels = std::move(painted);
    _lastRead = s_releaseRound;
    if (!_pixels.empty())
        Held().insert(this);
}

void UiTexture::ForgetPainter()
{
    if (!_painter)
        return;
    // The edit to come needs the finished picture as its base, so it is painted before the painter
    // is dropped.
    if (_pixels.empty())
        Paint();
    Held().erase(this);
    _painter = nullptr;
}

std::vector<std::uint8_t>& UiTexture::MutablePixels()
{
    ForgetPainter();
    return _pixels;
}

void UiTexture::SetPainter(int width, int height, UiTextureFormat format, Painter painter)
{
    if (width < 0 || height < 0 || !painter)
        throw Core::ArgumentError("painter", "A painted picture needs a size and a painter.");
    Held().erase(this);
    _width = width;
    _height = height;
    _format = format;
    // An empty buffer is what makes Pixels call the painter; shrink_to_fit follows because clear
    // alone keeps the capacity.
    _pixels.clear();
    _pixels.shrink_to_fit();
    _painter = std::move(painter);
    ++_version;
}

// Starts above the default stamp of 0, so a texture that was never read does not count as read in
// the first round.
std::uint64_t UiTexture::s_releaseRound = 1;

// A picture read in round 5 survives the call that ends round 5. If no one reads it in round 6,
// the next call frees it.
void UiTexture::ReleasePaintedPixels()
{
    auto& held = Held();
    for (auto it = held.begin(); it != held.end();)
    {
        const UiTexture* texture = *it;
        if (texture->_lastRead == s_releaseRound)
        {
            ++it;
            continue;
        }
        texture->_pixels.clear();
        texture->_pixels.shrink_to_fit();
        it = held.erase(it);
    }
    ++s_releaseRound;
}

std::size_t UiTexture::PaintedPicturesHeld()
{
    return Held().size();
}

void UiTexture::SetPixels(int width, int height, UiTextureFormat format, std::vector<std::uint8_t> pixels)
{
    const std::size_t bpp = format == UiTextureFormat::Rgba8 ? 4 : 1;
    // Checked before anything changes, so a throw leaves the texture as it was.
    if (width < 0 || height < 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bpp)
        throw Core::ArgumentError("pixels", "The pixel buffer does not match the texture size.");
    Held().erase(this);
    // The whole buffer is replaced, so the old picture need not be painted first.
    _painter = nullptr;
    _width = width;
    _height = height;
    _format = format;
    _pixels = std::move(pixels);
    ++_version;
}

void UiTexture::SetPixel(int x, int y, Math::Color32 color)
{
    // Writes outside the texture are ignored before the painter is touched, so they neither paint
    // nor raise the version.
    if (x < 0 || y < 0 || x >= _width || y >= _height)
        return;
    ForgetPainter();
    // Byte offset in row order: x = 1, y = 2 in an Rgba8 texture 4 wide gives (2 * 4 + 1) * 4 =
    // 36.
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) *
        static_cast<std::size_t>(BytesPerPixel());
    if (_format == UiTextureFormat::Alpha8)
    {
        _pixels[at] = color.a;
    }
    else
    {
        _pixels[at] = color.r;
        _pixels[at + 1] = color.g;
        _pixels[at + 2] = color.b;
        _pixels[at + 3] = color.a;
    }
    ++_version;
}

Math::Color32 UiTexture::GetPixel(int x, int y) const
{
    // Returns before the clamps, whose upper bound would be -1 for an empty side.
    if (_width == 0 || _height == 0)
        return {0, 0, 0, 0};
    const std::vector<std::uint8_t>& pixels = Pixels();
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) *
        static_cast<std::size_t>(BytesPerPixel());
    if (_format == UiTextureFormat::Alpha8)
        return {255, 255, 255, pixels[at]};
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

UiTexture& UiTexture::White()
{
    static UiTexture* white = []
    {
        auto* texture = new UiTexture(4, 4, UiTextureFormat::Rgba8);
        // The version need not be raised here, since no one has seen the texture yet.
        std::fill(texture->MutablePixels().begin(), texture->MutablePixels().end(), std::uint8_t{255});
        texture->SetName("White");
        return texture;
    }();
    return *white;
}

} // namespace Engine::UI
