#pragma once

#include "platform/engine/Component.h"
#include "platform/math/Color.h"

namespace Engine::Core
{
class FieldList;
}

namespace Engine::Render
{

enum class LightType
{
    Directional,
};

// A directional light shining along its transform's +Z. Scenes are lit by the first enabled directional light in
// find order plus the constant ambient of RenderSettings; there are no shadows.
class Light : public World::Component
{
  public:
    ~Light() override;

    // The light that shades the scene this frame; none when no light is enabled.
    static Light* Main();

    LightType Type() const { return _type; }
    void SetType(LightType type) { _type = type; }
    Math::Color Color() const { return _color; }
    void SetColor(const Math::Color& color) { _color = color; }
    float Intensity() const { return _intensity; }
    void SetIntensity(float intensity) { _intensity = intensity; }

    static const Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    LightType _type = LightType::Directional;
    Math::Color _color{1.0f, 0.96f, 0.88f, 1.0f};
    float _intensity = 1.0f;
};

} // namespace Engine::Render
