#pragma once

#include "platform/render/Renderer.h"

#include <memory>

namespace Engine::Render
{

class Mesh;

// Draws a mesh with the transform of its object: sub-mesh i with material slot i (sub-meshes without a material
// are skipped).
class MeshRenderer : public Renderer
{
  public:
    const std::shared_ptr<Render::Mesh>& Mesh() const { return _mesh.value; }
    void SetMesh(std::shared_ptr<Render::Mesh> mesh) { _mesh.value = std::move(mesh); }

    // The mesh's bounds through the object's transform; a point at the object's position without a mesh.
    Math::Bounds Bounds() const override;
    void Submit(DrawSink& sink) const override;

    static const Core::FieldList& Fields();

  private:
    detail::SharedValue<std::shared_ptr<Render::Mesh>> _mesh;
};

} // namespace Engine::Render
