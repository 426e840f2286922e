/*
 * Runs the render step on one shared RenderState. RenderScene rebuilds the frame and draws the
 * cameras and the canvas UI; RenderOverlay then appends the UI commands added since, draws them
 * and serves the queued screenshots. It starts from the command count that RenderScene stored, so
 * RenderScene has to run first in a frame. Screenshot itself just queues a path.
 */
#include "platform/render/Render.h"

#include "platform/core/Log.h"
#include "platform/io/File.h"
#include "platform/render/IRenderBackend.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/TextureArrays.h"
#include "platform/render/detail/FrameBuilder.h"
#include "platform/render/detail/ImageCodec.h"
#include "platform/render/detail/RenderState.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiSystem.h"

namespace Engine::Render
{

namespace detail
{
RenderState& RenderState::Get()
{
    static RenderState state;
    return state;
}

// The backend is not null from the start, and SetBackend replaces null with a new null backend, so
// Backend can dereference it unchecked.
RenderState::RenderState() : backend(std::make_unique<NullRenderBackend>()), builder(textures) {}
} // namespace detail

namespace
{

detail::RenderState& State()
{
    return detail::RenderState::Get();
}

void WriteScreenshot(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba)
{
    const std::vector<std::uint8_t> png = detail::EncodePng(width, height, rgba.data());
    if (png.empty())
    {
        Core::Log::Error("[Render] Screenshot '" + path + "' could not be encoded.");
        return;
    }
    // A failed write ends in the log, so the remaining screenshots are still written and the frame
    // goes on.
    try
    {
        IO::File::WriteAllBytesAtomic(path, png);
        Core::Log::Info("[Render] Screenshot written: " + path);
    }
    catch (const std::exception& e)
    {
        Core::Log::Error("[Render] Screenshot '" + path + "' could not be written: " + e.what());
    }
}

void UpdateStats()
{
    detail::RenderState& s = State();
    s.stats.drawCalls = s.frame.DrawCalls();
    s.stats.cameras = static_cast<int>(s.frame.cameras.size());
    s.stats.instances = static_cast<int>(s.frame.instances.size());
    // A quad is two triangles with six indices, so 18 indices count as 3 quads.
    s.stats.quads = static_cast<int>(s.frame.indices.size() / 6);
    s.stats.uiBatches = static_cast<int>(s.frame.uiBatches.size());
}

} // namespace

void SetBackend(std::unique_ptr<IRenderBackend> backend)
{
    // The assignment destroys the previous backend, so references obtained from Backend end here.
    State().backend = backend != nullptr ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

IRenderBackend& Backend()
{
    return *State().backend;
}

bool IsHeadless()
{
    return dynamic_cast<NullRenderBackend*>(State().backend.get()) != nullptr;
}

void RenderScene()
{
    detail::RenderState& s = State();
    s.textures.Sweep();
    s.builder.BuildScene(s.frame);
    const UI::UiDrawList& ui = UI::UiSystem::FrameDrawList();
    // Marks where the overlay starts: with 40 commands now and 55 when RenderOverlay runs, that
    // call appends 40 up to 55.
    s.canvasCommands = ui.Commands().size();
    s.builder.AppendUi(s.frame, ui, 0, s.canvasCommands);
    s.canvasBatches = s.frame.uiBatches.size();
    s.backend->Draw(s.frame, s.textures, s.canvasBatches);
    UpdateStats();
}

void RenderOverlay()
{
    detail::RenderState& s = State();
    const UI::UiDrawList& ui = UI::UiSystem::FrameDrawList();
    // Batches before this one already went to Draw in RenderScene.
    const std::size_t first = s.frame.uiBatches.size();
    if (ui.Commands().size() > s.canvasCommands)
        s.builder.AppendUi(s.frame, ui, s.canvasCommands, ui.Commands().size());
    if (s.frame.uiBatches.size() > first)
        s.backend->DrawUi(s.frame, s.textures, first, s.frame.uiBatches.size());
    // Counts again to include the overlay, ahead of the early return below.
    UpdateStats();
    if (s.screenshots.empty())
        return;
    // The queue is emptied before the capture, so a request that fails is dropped instead of being
    // retried every frame.
    std::vector<std::string> paths = std::move(s.screenshots);
    s.screenshots.clear();
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    if (!s.backend->Capture(width, height, rgba))
    {
        for (const std::string& path : paths)
            Core::Log::Warning("[Render] Screenshot '" + path + "' skipped: the " + s.backend->Name() +
                               " backend has no pixels to read.");
        return;
    }
    // One capture serves every path queued for this frame.
    for (const std::string& path : paths)
        WriteScreenshot(path, width, height, rgba);
}

const RenderFrame& CurrentFrame()
{
    return State().frame;
}

const FrameStats& LastFrameStats()
{
    return State().stats;
}

TextureArrays& Textures()
{
    return State().textures;
}

bool Screenshot(const std::string& path)
{
    if (path.empty())
    {
        Core::Log::Warning("[Render] Screenshot needs a file name.");
        return false;
    }
    if (IsHeadless())
    {
        Core::Log::Warning("[Render] Screenshot '" + path +
                           "' skipped: the headless runner draws nothing (run with a window, e.g. under Xvfb).");
        return false;
    }
    State().screenshots.push_back(path);
    return true;
}

int PendingScreenshots()
{
    return static_cast<int>(State().screenshots.size());
}

} // namespace Engine::Render
