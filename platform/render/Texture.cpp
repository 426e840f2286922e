/*
 * Creates RGBA textures from sizes, colour lists, image bytes or files, and reads them back as
 * colours or PNG bytes. Load reads a file and hands the bytes to Decode, which turns the rows over
 * because textures are stored bottom-up; EncodePng turns them back. Pixel and SampleBilinear first
 * check that the texture is readable and not empty, then pass their coordinates through Fold,
 * which applies the wrap mode. Bad arguments throw, while a file or image that cannot be read
 * gives null and a reason.
 */
#include "platform/render/Texture.h"

#include "platform/core/Errors.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"
#include "platform/render/detail/ImageCodec.h"

#include <algorithm>
#include <cmath>

namespace Engine::Render
{

Texture::Texture(int width, int height, bool readable)
    : UI::UiTexture(width, height, UI::UiTextureFormat::Rgba8), _readable(readable)
{
}

std::shared_ptr<Texture> Texture::Create(int width, int height, bool readable)
{
    if (width < 0)
        throw Core::ArgumentOutOfRangeError("width", "A texture size cannot be negative.");
    if (height < 0)
        throw Core::ArgumentOutOfRangeError("height", "A texture size cannot be negative.");
    return std::make_shared<Texture>(width, height, readable);
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, const std::vector<Math::Color32>& pixels,
                                             bool readable)
{
    // The signs are tested before the casts, since a negative size would become a huge unsigned
    // one. A 2 x 3 texture needs exactly 6 colours, which become 24 bytes below.
    if (width < 0 || height < 0 || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw Core::ArgumentError("pixels", "The pixel list does not hold width x height colours.");
    auto texture = std::make_shared<Texture>(width, height, readable);
    std::vector<std::uint8_t>& bytes = texture->MutablePixels();
    for (std::size_t i = 0; i < pixels.size(); ++i)
    {
        bytes[i * 4] = pixels[i].r;
        bytes[i * 4 + 1] = pixels[i].g;
        bytes[i * 4 + 2] = pixels[i].b;
        bytes[i * 4 + 3] = pixels[i].a;
    }
    texture->MarkChanged();
    return texture;
}

std::shared_ptr<Texture> Texture::Decode(const std::vector<std::uint8_t>& bytes, bool readable, std::string* error)
{
    detail::DecodedImage image;
    std::string reason;
    if (!detail::DecodeImage(bytes, image, reason))
    {
        if (error != nullptr)
            *error = reason;
        return nullptr;
    }
    // Files store the top row first; textures keep the bottom row first.
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    // Row y lands in row height - 1 - y: in an image 3 rows high, file row 0 becomes row 2 and row
    // 1 stays where it is.
    std::vector<std::uint8_t> bottomUp(image.rgba.size());
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)), row,
                    bottomUp.begin() +
                        static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(image.height - 1 - y)));
    auto texture = std::make_shared<Texture>(0, 0, readable);
    texture->SetPixels(image.width, image.height, UI::UiTextureFormat::Rgba8, std::move(bottomUp));
    return texture;
}

std::shared_ptr<Texture> Texture::Load(const std::string& path, bool readable, std::string* error)
{
    std::vector<std::uint8_t> bytes;
    // A read error is turned into the same null and reason that Decode gives, so callers have one
    // kind of failure to handle.
    try
    {
        bytes = IO::File::ReadAllBytes(path);
    }
    catch (const std::exception& e)
    {
        if (error != nullptr)
            *error = e.what();
        return nullptr;
    }
    auto texture = Decode(bytes, readable, error);
    if (texture != nullptr)
        texture->SetName(IO::Path::GetFileNameWithoutExtension(path));
    return texture;
}

const std::shared_ptr<Texture>& Texture::White()
{
    static const std::shared_ptr<Texture> white = []
    {
        auto texture = std::make_shared<Texture>(4, 4, true);
        // Filling every byte with 255 sets alpha too, which makes the texture opaque.
        std::fill(texture->MutablePixels().begin(), texture->MutablePixels().end(), std::uint8_t{255});
        texture->MarkChanged();
        texture->SetName("White");
        texture->SetWrapMode(TextureWrapMode::Clamp);
        return texture;
    }();
    return white;
}

void Texture::RequireReadable() const
{
    if (!_readable)
        throw Core::InvalidOperationError("Texture '" + Name() +
                                          "' is not readable: its pixels are not kept on the CPU.");
}

// Brings a coordinate into 0..size - 1. For size 4, Clamp turns -1 into 0 and 5 into 3; Repeat
// turns -1 into 3 and 5 into 1; Mirror turns -1 into 0, 4 into 3 and 5 into 2. The size must be
// above zero, which callers ensure by returning early for an empty texture.
int Texture::Fold(int c, int size) const
{
    switch (_wrap)
    {
    case TextureWrapMode::Clamp:
        return std::clamp(c, 0, size - 1);
    case TextureWrapMode::Mirror:
    {
        const int period = size * 2;
        int m = c % period;
        // The remainder of a negative number is negative or zero in C++, so it is moved up by one
        // period.
        if (m < 0)
            m += period;
        return m < size ? m : period - 1 - m;
    }
    case TextureWrapMode::Repeat:
    default:
    {
        int m = c % size;
        return m < 0 ? m + size : m;
    }
    }
}

Math::Color Texture::Pixel(int x, int y) const
{
    RequireReadable();
    if (Width() == 0 || Height() == 0)
        return Math::Color::Clear();
    return GetPixel(Fold(x, Width()), Fold(y, Height())).ToColor();
}

Math::Color Texture::SampleBilinear(float u, float v) const
{
    RequireReadable();
    if (Width() == 0 || Height() == 0)
        return Math::Color::Clear();
    // Texel centres lie at half positions, hence the 0.5. With width 4, u = 0.5 gives x = 1.5, an
    // even mix of texels 1 and 2.
    const float x = u * static_cast<float>(Width()) - 0.5f;
    const float y = v * static_cast<float>(Height()) - 0.5f;
    // Floor, not a plain cast, keeps the weights in 0..1 below zero: u = 0 gives x = -0.5, so
    // texel -1 and weight 0.5. Fold then maps -1 to the far edge under Repeat, or to 0 under
    // Clamp.
    const float fx0 = std::floor(x);
    const float fy0 = std::floor(y);
    const float tx = x - fx0;
    const float ty = y - fy0;
    const int x0 = static_cast<int>(fx0);
    const int y0 = static_cast<int>(fy0);
    auto at = [this](int px, int py) { return GetPixel(Fold(px, Width()), Fold(py, Height())).ToColor(); };
    const Math::Color bottom = Math::Color::LerpUnclamped(at(x0, y0), at(x0 + 1, y0), tx);
    const Math::Color top = Math::Color::LerpUnclamped(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
    return Math::Color::LerpUnclamped(bottom, top, ty);
}

// Does not go through RequireReadable, unlike the two sampling methods.
std::vector<std::uint8_t> Texture::EncodePng() const
{
    const int w = Width();
    const int h = Height();
    std::vector<std::uint8_t> topDown(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const Math::Color32 c = GetPixel(x, y);
            const std::size_t at =
                (static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
            topDown[at] = c.r;
            topDown[at + 1] = c.g;
            topDown[at + 2] = c.b;
            topDown[at + 3] = c.a;
        }
    return detail::EncodePng(w, h, topDown.data());
}

} // namespace Engine::Render
