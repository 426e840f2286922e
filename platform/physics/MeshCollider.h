#pragma once

#include "platform/physics/Collider.h"
#include "platform/physics/TriangleMesh.h"

namespace Engine::Physics
{

// Triangles in the object's local space. Rays hit front faces only (so a ray from inside a closed mesh leaves it
// without a hit), and a hit reports the texture coordinate interpolated from the triangle's uv0.
class MeshCollider : public Collider
{
  public:
    const TriangleMesh& Mesh() const { return _mesh; }
    // Throws ArgumentError when an index is out of range, the index count is not a multiple of three, or uv0 is
    // neither empty nor one per vertex.
    void SetMesh(TriangleMesh mesh);

    // Meshes read from files are not checked by SetMesh: triangles with a bad index are skipped.
    Math::Bounds Bounds() const override;

    static const Core::FieldList& Fields();

  protected:
    bool IntersectLocal(const LocalRay& ray, float maxDistance, float& t, Math::Vector3& localNormal,
                        Math::Vector2& uv) const override;

  private:
    TriangleMesh _mesh;
};

} // namespace Engine::Physics
