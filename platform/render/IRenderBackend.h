#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine::Render
{

class TextureArrays;
struct RenderFrame;

// What draws a built frame: the OpenGL backend in a window, the null backend headless.
class IRenderBackend
{
  public:
    virtual ~IRenderBackend() = default;

    virtual const char* Name() const = 0;
    // Draws the cameras' passes and the UI batches [0, uiBatchEnd).
    virtual void Draw(const RenderFrame& frame, const TextureArrays& textures, std::size_t uiBatchEnd) = 0;
    // Draws the UI batches [first, end) over what is drawn (the immediate-mode overlay).
    virtual void DrawUi(const RenderFrame& frame, const TextureArrays& textures, std::size_t first,
                        std::size_t end) = 0;
    // The drawn frame as RGBA rows top to bottom; false when this backend has no pixels.
    virtual bool Capture(int& width, int& height, std::vector<std::uint8_t>& rgbaTopDown) = 0;
};

} // namespace Engine::Render
