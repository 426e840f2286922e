#pragma once

#include "platform/math/Color.h"

namespace Engine::Render
{

// Scene-wide shading values.
class RenderSettings
{
  public:
    // Constant light added everywhere (lit shading only); a soft warm grey by default.
    static Math::Color AmbientColor();
    static void SetAmbientColor(const Math::Color& color);
    static void Reset();
};

} // namespace Engine::Render
