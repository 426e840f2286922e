#pragma once

#include "platform/render/IRenderBackend.h"

namespace Engine::Render
{

// Headless: the frame is built (same batches, same draw-call count) and nothing is drawn.
class NullRenderBackend final : public IRenderBackend
{
  public:
    const char* Name() const override { return "null"; }
    void Draw(const RenderFrame& frame, const TextureArrays& textures, std::size_t uiBatchEnd) override;
    void DrawUi(const RenderFrame& frame, const TextureArrays& textures, std::size_t first, std::size_t end) override;
    bool Capture(int& width, int& height, std::vector<std::uint8_t>& rgbaTopDown) override;
};

} // namespace Engine::Render
