#pragma once

#include <memory>
#include <string>

namespace Engine::Render
{

class IRenderBackend;
class TextureArrays;
struct RenderFrame;

struct FrameStats
{
    int drawCalls = 0;
    int cameras = 0;
    int instances = 0;
    int quads = 0;
    int uiBatches = 0;
};

// Null restores the null backend.
void SetBackend(std::unique_ptr<IRenderBackend> backend);
IRenderBackend& Backend();
bool IsHeadless();

// The render step of a frame (the module's frame hooks call these): the 3D cameras and the canvases, then the
// immediate-mode overlay and pending screenshots.
void RenderScene();
void RenderOverlay();
// The frame being drawn, or the last one drawn.
const RenderFrame& CurrentFrame();
const FrameStats& LastFrameStats();
TextureArrays& Textures();

// Writes the next drawn frame to a PNG file (atomically). False, with a warning in the log, when the backend
// cannot read pixels back (headless).
bool Screenshot(const std::string& path);
// Screenshots asked for and not written yet.
int PendingScreenshots();

} // namespace Engine::Render
