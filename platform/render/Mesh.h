#pragma once

#include "platform/assets/Asset.h"
#include "platform/math/Bounds.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::Render
{

// Triangles in local space: positions, normals and one UV set per vertex, and index lists (one per sub-mesh, each
// drawn with the material of the same slot). Front faces wind clockwise as seen from the front.
class Mesh : public Assets::Asset
{
  public:
    Mesh() = default;

    // Unit boxes, planes and quads are shared by everyone who asks for them; do not edit the shared ones.
    static const std::shared_ptr<Mesh>& Cube();
    // 1 x 1 in the XY plane, centred, facing -Z (toward a camera looking along +Z).
    static const std::shared_ptr<Mesh>& Quad();

    // A box with 4 vertices per face (flat normals, each face's UVs 0..1).
    static std::shared_ptr<Mesh> CreateBox(const Math::Vector3& size = Math::Vector3::One(),
                                           const Math::Vector3& center = Math::Vector3::Zero());
    // width x depth in the XZ plane, centred, facing +Y, split into segments x segments quads.
    static std::shared_ptr<Mesh> CreatePlane(float width, float depth, int segments = 1);
    // width x height in the XY plane, centred, facing -Z.
    static std::shared_ptr<Mesh> CreateQuad(float width, float height);

    const std::vector<Math::Vector3>& Vertices() const { return _vertices; }
    const std::vector<Math::Vector3>& Normals() const { return _normals; }
    const std::vector<Math::Vector2>& Uvs() const { return _uvs; }
    // Recomputes the bounds. Normals or UVs of another length are dropped (defaults are drawn) with a warning.
    void SetVertices(std::vector<Math::Vector3> vertices);
    void SetNormals(std::vector<Math::Vector3> normals);
    void SetUvs(std::vector<Math::Vector2> uvs);

    int SubMeshCount() const { return static_cast<int>(_subMeshes.size()); }
    void SetSubMeshCount(int count);
    // Throws ArgumentError when the count is not a multiple of 3 or an index is outside the vertices, and
    // ArgumentOutOfRangeError for a negative sub-mesh.
    void SetTriangles(std::vector<std::uint32_t> indices, int subMesh = 0);
    // Empty for a sub-mesh that does not exist.
    const std::vector<std::uint32_t>& Triangles(int subMesh = 0) const;
    int TriangleCount() const;

    void RecalculateNormals();
    void RecalculateBounds();
    // Local bounds of the vertices.
    const Math::Bounds& Bounds() const { return _bounds; }
    void Clear();

    // Grows with every change (the GPU copy compares it).
    std::uint64_t Version() const { return _version; }

  private:
    std::vector<Math::Vector3> _vertices;
    std::vector<Math::Vector3> _normals;
    std::vector<Math::Vector2> _uvs;
    std::vector<std::vector<std::uint32_t>> _subMeshes;
    Math::Bounds _bounds;
    std::uint64_t _version = 1;
};

} // namespace Engine::Render
