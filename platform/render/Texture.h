#pragma once

#include "platform/math/Color.h"
#include "platform/math/Color32.h"
#include "platform/ui/UiTexture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Render
{

enum class FilterMode
{
    Point,
    Bilinear,
    Trilinear,
};

enum class TextureWrapMode
{
    Repeat,
    Clamp,
    Mirror,
};

// An RGBA texture. Its pixels live on the CPU for upload; only a readable texture (made from pixels, or decoded
// with `readable`) answers Pixel and SampleBilinear, others throw InvalidOperationError as a GPU-only texture
// would. Rows are stored bottom-up (row 0 is v = 0) and colours are used as authored.
class Texture : public UI::UiTexture
{
  public:
    Texture() = default;
    Texture(int width, int height, bool readable = true);

    // Transparent black pixels.
    static std::shared_ptr<Texture> Create(int width, int height, bool readable = true);
    // `pixels` holds width x height colours, bottom row first; ArgumentError otherwise.
    static std::shared_ptr<Texture> FromPixels(int width, int height, const std::vector<Math::Color32>& pixels,
                                               bool readable = true);
    // PNG or JPEG bytes; null (and the reason in `error`) when they cannot be decoded.
    static std::shared_ptr<Texture> Decode(const std::vector<std::uint8_t>& bytes, bool readable = false,
                                           std::string* error = nullptr);
    static std::shared_ptr<Texture> Load(const std::string& path, bool readable = false, std::string* error = nullptr);
    // 4 x 4 opaque white, readable, shared by the whole run.
    static const std::shared_ptr<Texture>& White();

    bool IsReadable() const { return _readable; }
    FilterMode Filter() const { return _filter; }
    void SetFilter(FilterMode filter) { _filter = filter; }
    TextureWrapMode WrapMode() const { return _wrap; }
    void SetWrapMode(TextureWrapMode wrap) { _wrap = wrap; }

    // The pixel at (x, y) from the bottom-left, coordinates outside the texture folded by the wrap mode;
    // transparent black on an empty texture.
    Math::Color Pixel(int x, int y) const;
    // Bilinear between the four texel centres around (u, v) in 0..1, wrap mode applied.
    Math::Color SampleBilinear(float u, float v) const;

    // PNG bytes of the pixels (top row first, as image files are).
    std::vector<std::uint8_t> EncodePng() const;

  private:
    void RequireReadable() const;
    int Fold(int coordinate, int size) const;

    bool _readable = true;
    FilterMode _filter = FilterMode::Bilinear;
    TextureWrapMode _wrap = TextureWrapMode::Repeat;
};

} // namespace Engine::Render
