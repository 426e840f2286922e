#pragma once

#include "platform/engine/FrameHooks.h"
#include "platform/render/IRenderBackend.h"
#include "platform/render/Render.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/TextureArrays.h"
#include "platform/render/detail/FrameBuilder.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine::Render::detail
{

// The module's per-run state: the backend, the texture places, the frame being drawn and its builder.
struct RenderState
{
    RenderState();
    static RenderState& Get();

    std::unique_ptr<IRenderBackend> backend;
    TextureArrays textures;
    FrameBuilder builder;
    RenderFrame frame;
    FrameStats stats;
    // How much of the UI's frame list the canvases took (the rest is the immediate-mode overlay).
    std::size_t canvasCommands = 0;
    std::size_t canvasBatches = 0;
    std::vector<std::string> screenshots;
    World::FrameHookId sceneHook = 0;
    World::FrameHookId overlayHook = 0;
};

} // namespace Engine::Render::detail
