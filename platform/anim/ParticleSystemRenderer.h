#pragma once

#include "platform/render/Renderer.h"

namespace Engine::Core
{
class FieldList;
}

namespace Engine::Anim
{

// Draws the ParticleSystem on its object as camera-facing quads with its material (the built-in particles
// material when it has none), blended by sorting layer, order and distance like every transparent draw.
class ParticleSystemRenderer : public Render::Renderer
{
  public:
    Math::Bounds Bounds() const override;
    void Submit(Render::DrawSink& sink) const override;

    static const Core::FieldList& Fields();
};

} // namespace Engine::Anim
