#include "platform/ui/UiTexture.h"

#include "platform/core/Errors.h"

#include <algorithm>
#include <memory>

namespace Engine::UI
{

UiTexture::UiTexture(int width, int height, UiTextureFormat format)
    : _width(std::max(0, width)), _height(std::max(0, height)), _format(format)
{
    _pixels.assign(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) *
                       static_cast<std::size_t>(BytesPerPixel()),
                   0);
}

UiTexture::~UiTexture() = default;

void UiTexture::SetPixels(int width, int height, UiTextureFormat format, std::vector<std::uint8_t> pixels)
{
    const std::size_t bpp = format == UiTextureFormat::Rgba8 ? 4 : 1;
    if (width < 0 || height < 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bpp)
        throw Core::ArgumentError("pixels", "The pixel buffer does not match the texture size.");
    _width = width;
    _height = height;
    _format = format;
    _pixels = std::move(pixels);
    ++_version;
}

void UiTexture::SetPixel(int x, int y, Math::Color32 color)
{
    if (x < 0 || y < 0 || x >= _width || y >= _height)
        return;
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
    if (_width == 0 || _height == 0)
        return {0, 0, 0, 0};
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) *
        static_cast<std::size_t>(BytesPerPixel());
    if (_format == UiTextureFormat::Alpha8)
        return {255, 255, 255, _pixels[at]};
    return {_pixels[at], _pixels[at + 1], _pixels[at + 2], _pixels[at + 3]};
}

UiTexture& UiTexture::White()
{
    static UiTexture* white = []
    {
        auto* texture = new UiTexture(4, 4, UiTextureFormat::Rgba8);
        std::fill(texture->MutablePixels().begin(), texture->MutablePixels().end(), std::uint8_t{255});
        texture->SetName("White");
        return texture;
    }();
    return *white;
}

} // namespace Engine::UI
