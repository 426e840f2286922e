/*
 * Resolves each listed OpenGL function by name through SDL into its member pointer.
 */
#include "platform/render/detail/GlApi.h"

#include <SDL.h>

namespace Engine::Render::detail
{

bool GlApi::Load(const char*& missing)
{
    missing = nullptr;
// The test on missing keeps the first absent name; the rows after it are still looked up.
#define QLX_GL_LOAD(type, name)                                                                                        \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                                                  \
    if (name == nullptr && missing == nullptr)                                                                         \
        missing = "gl" #name;
    QLX_GL_FUNCTIONS(QLX_GL_LOAD)
#undef QLX_GL_LOAD
    return missing == nullptr;
}

} // namespace Engine::Render::detail
