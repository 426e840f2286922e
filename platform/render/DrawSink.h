#pragma once

#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <cstddef>

namespace Engine::UI
{
class UiTexture;
} // namespace Engine::UI

namespace Engine::Render
{

class Camera;
class Material;
class MaterialPropertyBlock;
class Mesh;

struct DrawSortInfo
{
    int sortingLayer = 0;
    int sortingOrder = 0;
    // World point whose distance from the camera orders blended draws (far first).
    Math::Vector3 center;
};

// A corner of a quad already in world space.
struct WorldQuadVertex
{
    Math::Vector3 position;
    Math::Vector2 uv;
    Math::Color color = Math::Color::White();
};

// What renderers and draw sources hand their draws to while a camera's pass is built. The material's shader picks
// the pass (opaque, decal, transparent); draws that share mesh, shader and texture array are batched.
class DrawSink
{
  public:
    virtual ~DrawSink() = default;

    virtual const Render::Camera& Camera() const = 0;

    // One sub-mesh through `model`; the block's values (may be null) override the material's.
    virtual void AddMesh(const Mesh& mesh, int subMesh, const Material& material, const MaterialPropertyBlock* block,
                         const Math::Matrix4x4& model, const DrawSortInfo& sort) = 0;
    // Quads, 4 corners each (bottom-left, top-left, top-right, bottom-right), textured with `texture` (null = the
    // material's main texture, or white), tinted by the material's colour times the vertex colour. Alpha8
    // textures are coverage (glyph atlases).
    virtual void AddQuads(const Material& material, const UI::UiTexture* texture, const WorldQuadVertex* corners,
                          std::size_t quadCount, const DrawSortInfo& sort) = 0;
};

} // namespace Engine::Render
