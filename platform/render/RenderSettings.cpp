/*
 * Keeps one ambient colour for the whole process, returned as a copy and put back to its default
 * by Reset.
 */
#include "platform/render/RenderSettings.h"

namespace Engine::Render
{

namespace
{
constexpr Math::Color kDefaultAmbient{0.42f, 0.40f, 0.38f, 1.0f};
Math::Color g_ambient = kDefaultAmbient;
} // namespace

Math::Color RenderSettings::AmbientColor()
{
    return g_ambient;
}

void RenderSettings::SetAmbientColor(const Math::Color& color)
{
    g_ambient = color;
}

void RenderSettings::Reset()
{
    g_ambient = kDefaultAmbient;
}

} // namespace Engine::Render
