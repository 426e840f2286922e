#pragma once

#include "platform/assets/Asset.h"
#include "platform/math/Color32.h"

#include <cstdint>
#include <vector>

namespace Engine::UI
{

enum class UiTextureFormat
{
    // Four bytes per pixel, r g b a.
    Rgba8,
    // One coverage byte per pixel: drawn as white with that alpha (glyph atlases).
    Alpha8,
};

// A texture as the UI sees it: a CPU pixel buffer the render backend uploads, and a version that changes with
// every edit so the backend knows when to upload again. Rows are stored bottom-up: row 0 is v = 0, the way the GPU
// reads an upload. The render module's textures derive from this, so a sprite or raw image can show them.
class UiTexture : public Assets::Asset
{
  public:
    UiTexture() = default;
    UiTexture(int width, int height, UiTextureFormat format = UiTextureFormat::Rgba8);
    ~UiTexture() override;

    int Width() const { return _width; }
    int Height() const { return _height; }
    UiTextureFormat Format() const { return _format; }
    int BytesPerPixel() const { return _format == UiTextureFormat::Rgba8 ? 4 : 1; }
    const std::vector<std::uint8_t>& Pixels() const { return _pixels; }
    // Starts at 1 and grows with every change of size or pixels.
    std::uint64_t Version() const { return _version; }

    // Throws ArgumentError when the buffer does not hold width x height pixels of the format.
    void SetPixels(int width, int height, UiTextureFormat format, std::vector<std::uint8_t> pixels);
    void SetPixel(int x, int y, Math::Color32 color);
    // Clamped to the edges; transparent black on an empty texture.
    Math::Color32 GetPixel(int x, int y) const;
    // For writers that edit many pixels at once; call MarkChanged afterwards.
    std::vector<std::uint8_t>& MutablePixels() { return _pixels; }
    void MarkChanged() { ++_version; }

    // A 4x4 opaque white texture shared by the whole UI (plain quads, Texture images without a texture).
    static UiTexture& White();

  private:
    int _width = 0;
    int _height = 0;
    UiTextureFormat _format = UiTextureFormat::Rgba8;
    std::vector<std::uint8_t> _pixels;
    std::uint64_t _version = 1;
};

} // namespace Engine::UI
