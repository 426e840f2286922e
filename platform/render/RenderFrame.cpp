/*
 * Empties a frame for reuse and counts its draw calls.
 */
#include "platform/render/RenderFrame.h"

namespace Engine::Render
{

void RenderFrame::Clear()
{
    cameras.clear();
    instances.clear();
    vertices.clear();
    indices.clear();
    uiBatches.clear();
    hasUiCamera = false;
}

int RenderFrame::DrawCalls() const
{
    // One call per batch: 3 UI batches and two cameras with 4 and 2 make 9.
    std::size_t count = uiBatches.size();
    for (const CameraPass& pass : cameras)
        count += pass.batches.size();
    return static_cast<int>(count);
}

} // namespace Engine::Render
