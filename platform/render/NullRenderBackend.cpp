/*
 * Accepts frames without drawing them and answers every capture request with false, leaving the
 * output arguments as they were.
 */
#include "platform/render/NullRenderBackend.h"

namespace Engine::Render
{

void NullRenderBackend::Draw(const RenderFrame&, const TextureArrays&, std::size_t) {}

void NullRenderBackend::DrawUi(const RenderFrame&, const TextureArrays&, std::size_t, std::size_t) {}

bool NullRenderBackend::Capture(int&, int&, std::vector<std::uint8_t>&)
{
    return false;
}

} // namespace Engine::Render
