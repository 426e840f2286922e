/*
 * Connects rendering to the engine by registering its types and image loader and by adding the
 * frame hooks that call RenderScene and RenderOverlay. Install registers the types, then stores
 * the hook ids in the shared RenderState, so a repeated call adds nothing while both hooks are
 * alive. ResetForTests clears the shared state but leaves the registered types and the hooks in
 * place.
 */
#include "platform/render/RenderModule.h"

#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/DrawSources.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Render.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Texture.h"
#include "platform/render/detail/DrawRegistry.h"
#include "platform/render/detail/RenderState.h"

#include <algorithm>
#include <mutex>

namespace Engine::Render
{

namespace
{
constexpr const char* kModule = "Engine.Render";

// World::Component is listed as a base for every type; `B` adds those in between, such as Renderer
// for MeshRenderer.
template <class T, class... B> void RegisterComponent(const char* name)
{
    auto registration = Core::TypeRegistry::Register<T>(std::string("Engine.Render.") + name, kModule);
    registration.template Bases<World::Component, B...>();
    registration.Factory();
}

// An id of 0 counts as never added. Any other id may belong to a hook that was removed since, so
// it is looked up in the current list.
bool HookAlive(World::FrameHookId id)
{
    if (id == 0)
        return false;
    const auto ids = World::FrameHooks::Ids();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Turns a failed load into a log line and a null result for the caller.
std::shared_ptr<Assets::Asset> LoadTextureFile(const std::string& file)
{
    std::string error;
    auto texture = Texture::Load(file, false, &error);
    if (texture == nullptr)
        Core::Log::Error("[Render] Texture '" + file + "' could not be loaded: " + error);
    return texture;
}
} // namespace

void RenderModule::RegisterTypes()
{
    static std::once_flag once;
    // Later calls do nothing, and a concurrent call waits until the first has finished. If the
    // registration throws, the flag stays unset and the next call tries again.
    std::call_once(once,
                   []
                   {
                       using Core::TypeRegistry;
                       RegisterComponent<Camera>("Camera");
                       RegisterComponent<MeshRenderer, Renderer>("MeshRenderer");
                       RegisterComponent<Light>("Light");
                       RegisterComponent<DecalProjector>("DecalProjector");
                       TypeRegistry::RegisterEnum<CameraClearFlags>("Engine.Render.CameraClearFlags", kModule,
                                                                    {{"SolidColor", CameraClearFlags::SolidColor},
                                                                     {"Depth", CameraClearFlags::Depth},
                                                                     {"Nothing", CameraClearFlags::Nothing}});
                       TypeRegistry::RegisterEnum<LightType>("Engine.Render.LightType", kModule,
                                                             {{"Directional", LightType::Directional}});
                       TypeRegistry::RegisterEnum<FilterMode>("Engine.Render.FilterMode", kModule,
                                                              {{"Point", FilterMode::Point},
                                                               {"Bilinear", FilterMode::Bilinear},
                                                               {"Trilinear", FilterMode::Trilinear}});
                       TypeRegistry::RegisterEnum<TextureWrapMode>("Engine.Render.TextureWrapMode", kModule,
                                                                   {{"Repeat", TextureWrapMode::Repeat},
                                                                    {"Clamp", TextureWrapMode::Clamp},
                                                                    {"Mirror", TextureWrapMode::Mirror}});
                       Assets::Resources::RegisterLoader(typeid(Texture), {".png", ".jpg", ".jpeg"}, &LoadTextureFile);
                   });
}

void RenderModule::Install()
{
    RegisterTypes();
    detail::RenderState& s = detail::RenderState::Get();
    // Each hook is checked separately, so if one was removed, just that one is added back.
    if (!HookAlive(s.sceneHook))
        s.sceneHook = World::FrameHooks::Add(
            World::FramePhase::Render, [] { RenderScene(); }, -10);
    // Hooks with an order between -10 and 10 run after the scene and before the overlay, so UI
    // commands they add to the frame's draw list are drawn by RenderOverlay.
    if (!HookAlive(s.overlayHook))
        s.overlayHook = World::FrameHooks::Add(
            World::FramePhase::Render, [] { RenderOverlay(); }, 10);
}

void RenderModule::ResetForTests()
{
    detail::DrawRegistry& r = detail::DrawRegistry::Get();
    r.renderers.clear();
    r.decals.clear();
    r.cameras.clear();
    r.lights.clear();
    DrawSources::Clear();
    detail::RenderState& s = detail::RenderState::Get();
    s.frame.Clear();
    s.textures.Clear();
    s.screenshots.clear();
    s.stats = FrameStats{};
    // Has to go back to 0 with the frame. If 40 stayed here, a RenderOverlay call without a new
    // RenderScene would skip a list of 10 commands, as 10 is not above 40.
    s.canvasCommands = 0;
    s.canvasBatches = 0;
    // Destroys the current backend. A RenderWindow keeps a plain pointer to the backend it
    // installed, so close the window before this call.
    SetBackend(nullptr);
    RenderSettings::Reset();
    World::Screen::ResetForTests();
}

} // namespace Engine::Render
