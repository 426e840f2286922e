#pragma once

#include "platform/assets/Asset.h"
#include "platform/math/Color32.h"

#include <cstddef>
#include <cstdint>
#include <functional>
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
//
// A picture made in code can be given as a painter instead of pixels: its size is known at once, its pixels are
// painted the first time something reads them, and once read (uploaded) the copy can be let go, since painting
// again gives the same pixels. A picture no one draws or reads costs neither the painting nor the memory. Painted
// pictures are read on the main thread only, as every texture edit is.
class UiTexture : public Assets::Asset
{
  public:
    using Painter = std::function<std::vector<std::uint8_t>()>;

    UiTexture() = default;
    UiTexture(int width, int height, UiTextureFormat format = UiTextureFormat::Rgba8);
    UiTexture(const UiTexture& other);
    UiTexture& operator=(const UiTexture& other);
    ~UiTexture() override;

    int Width() const { return _width; }
    int Height() const { return _height; }
    UiTextureFormat Format() const { return _format; }
    int BytesPerPixel() const { return _format == UiTextureFormat::Rgba8 ? 4 : 1; }
    // Paints a painted picture's pixels first if they are not in memory.
    const std::vector<std::uint8_t>& Pixels() const
    {
        if (_painter)
        {
            if (_pixels.empty())
                Paint();
            _lastRead = s_releaseRound;
        }
        return _pixels;
    }
    // Starts at 1 and grows with every change of size or pixels.
    std::uint64_t Version() const { return _version; }

    // Throws ArgumentError when the buffer does not hold width x height pixels of the format.
    void SetPixels(int width, int height, UiTextureFormat format, std::vector<std::uint8_t> pixels);
    void SetPixel(int x, int y, Math::Color32 color);
    // Clamped to the edges; transparent black on an empty texture.
    Math::Color32 GetPixel(int x, int y) const;
    // For writers that edit many pixels at once; call MarkChanged afterwards. An edited picture keeps its pixels.
    std::vector<std::uint8_t>& MutablePixels();
    void MarkChanged() { ++_version; }

    // The painter gives width x height pixels of the format when called (a wrong size paints transparent black).
    void SetPainter(int width, int height, UiTextureFormat format, Painter painter);
    bool IsPainted() const { return static_cast<bool>(_painter); }
    // Whether the pixels are in memory now: a painted picture's are not until something reads them.
    bool HoldsPixels() const { return !_pixels.empty(); }
    // Lets go of the pixels of the painted pictures no one has read since the last call; the next read paints them
    // again. Run at the end of every frame: a picture uploaded once goes a frame later, one read every frame stays.
    static void ReleasePaintedPixels();
    // Painted pictures holding their pixels now.
    static std::size_t PaintedPicturesHeld();

    // A 4x4 opaque white texture shared by the whole UI (plain quads, Texture images without a texture).
    static UiTexture& White();

  private:
    void Paint() const;
    // Edits make a painted picture an ordinary one: painting again would lose them.
    void ForgetPainter();

    int _width = 0;
    int _height = 0;
    UiTextureFormat _format = UiTextureFormat::Rgba8;
    mutable std::vector<std::uint8_t> _pixels;
    Painter _painter;
    mutable std::uint64_t _lastRead = 0;
    std::uint64_t _version = 1;
    static std::uint64_t s_releaseRound;
};

} // namespace Engine::UI
