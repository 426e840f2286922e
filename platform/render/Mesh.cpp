/*
 * Holds triangle geometry on the CPU and generates boxes, planes and quads. The shape functions
 * collect four-cornered faces in a Builder, whose Build passes them through the same public
 * setters that callers use. Vertices go in first, because the normal, UV and index setters check
 * against the vertex count of that moment. The setters, RecalculateNormals and Clear raise
 * `_version`, so a holder of a copy can tell that it is stale.
 */
#include "platform/render/Mesh.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace Engine::Render
{

namespace
{

// Each face adds four entries to `vertices`, `normals` and `uvs` and six to `indices`, so the
// first three stay equal in length, as the setters called by Build require.
struct Builder
{
    std::vector<Math::Vector3> vertices;
    std::vector<Math::Vector3> normals;
    std::vector<Math::Vector2> uvs;
    std::vector<std::uint32_t> indices;

    // One face seen from the front: `right` grows u, `up` grows v; corners bottom-left, top-left, top-right,
    // bottom-right, wound clockwise from the front.
    void Face(const Math::Vector3& center, const Math::Vector3& right, const Math::Vector3& up,
              const Math::Vector3& normal, const Math::Vector2& uv0 = {0, 0}, const Math::Vector2& uv1 = {1, 1})
    {
        // Taken before the pushes, so it is the index of this face's first corner: the second face
        // has base 4 and gets the triangles 4, 5, 6 and 6, 7, 4.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        // `right` and `up` are half extents: the face spans twice their length.
        vertices.push_back(center - right - up);
        vertices.push_back(center - right + up);
        vertices.push_back(center + right + up);
        vertices.push_back(center + right - up);
        for (int i = 0; i < 4; ++i)
            normals.push_back(normal);
        uvs.push_back({uv0.x, uv0.y});
        uvs.push_back({uv0.x, uv1.y});
        uvs.push_back({uv1.x, uv1.y});
        uvs.push_back({uv1.x, uv0.y});
        // Both triangles share the diagonal from corner 0 to corner 2 and keep the clockwise order
        // of the corners.
        for (std::uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u})
            indices.push_back(base + i);
    }

    // Moves the arrays out, so a Builder serves for one mesh. SetVertices has to run first: on a
    // mesh without vertices, SetNormals and SetUvs would drop their data and SetTriangles would
    // throw.
    std::shared_ptr<Mesh> Build(const char* name)
    {
        auto mesh = std::make_shared<Mesh>();
        mesh->SetName(name);
        mesh->SetVertices(std::move(vertices));
        mesh->SetNormals(std::move(normals));
        mesh->SetUvs(std::move(uvs));
        mesh->SetTriangles(std::move(indices));
        return mesh;
    }
};

} // namespace

const std::shared_ptr<Mesh>& Mesh::Cube()
{
    // Built on the first call and then kept; C++ runs this initialisation once even when threads
    // race to it.
    static const std::shared_ptr<Mesh> mesh = CreateBox();
    return mesh;
}

const std::shared_ptr<Mesh>& Mesh::Quad()
{
    static const std::shared_ptr<Mesh> mesh = CreateQuad(1.0f, 1.0f);
    return mesh;
}

std::shared_ptr<Mesh> Mesh::CreateBox(const Math::Vector3& size, const Math::Vector3& center)
{
    const Math::Vector3 h = size * 0.5f;
    const Math::Vector3 x(h.x, 0, 0);
    const Math::Vector3 y(0, h.y, 0);
    const Math::Vector3 z(0, 0, h.z);
    Builder b;
    // `right` changes sign between opposite sides, so each side is wound clockwise and has u
    // growing to the right when seen from outside the box.
    b.Face(center - z, x, y, {0, 0, -1});
    b.Face(center + z, -x, y, {0, 0, 1});
    b.Face(center + x, z, y, {1, 0, 0});
    b.Face(center - x, -z, y, {-1, 0, 0});
    b.Face(center + y, x, z, {0, 1, 0});
    b.Face(center - y, -x, z, {0, -1, 0});
    return b.Build("Box");
}

std::shared_ptr<Mesh> Mesh::CreatePlane(float width, float depth, int segments)
{
    // Zero would divide by zero below. The upper limit already gives 256 x 256 cells, or 262144
    // vertices.
    segments = std::clamp(segments, 1, 256);
    Builder b;
    const float cw = width / static_cast<float>(segments);
    const float cd = depth / static_cast<float>(segments);
    for (int j = 0; j < segments; ++j)
        for (int i = 0; i < segments; ++i)
        {
            // Centre of cell (i, j). With width 10 and 5 segments, `cw` is 2, so column 0 sits at
            // -5 + 1 = -4 and column 4 at +4.
            const Math::Vector3 c(-width * 0.5f + cw * (static_cast<float>(i) + 0.5f), 0,
                                  -depth * 0.5f + cd * (static_cast<float>(j) + 0.5f));
            const float s = static_cast<float>(segments);
            // Each cell takes its share of one 0..1 UV range, so a texture spans the whole plane
            // once: with 4 segments, column 1 covers u 0.25 to 0.5.
            b.Face(c, {cw * 0.5f, 0, 0}, {0, 0, cd * 0.5f}, {0, 1, 0},
                   {static_cast<float>(i) / s, static_cast<float>(j) / s},
                   {static_cast<float>(i + 1) / s, static_cast<float>(j + 1) / s});
        }
    return b.Build("Plane");
}

std::shared_ptr<Mesh> Mesh::CreateQuad(float width, float height)
{
    Builder b;
    b.Face({0, 0, 0}, {width * 0.5f, 0, 0}, {0, height * 0.5f, 0}, {0, 0, -1});
    return b.Build("Quad");
}

void Mesh::SetVertices(std::vector<Math::Vector3> vertices)
{
    _vertices = std::move(vertices);
    RecalculateBounds();
    ++_version;
    // Keeps the rule that no stored index points past `_vertices`. One bad index empties its whole
    // sub-mesh: going from 24 to 20 vertices, a list that uses index 23 loses all its triangles,
    // while a list that stays below 20 is untouched.
    for (auto& indices : _subMeshes)
        if (std::any_of(indices.begin(), indices.end(), [this](std::uint32_t i) { return i >= _vertices.size(); }))
        {
            Core::Log::Warning("[Render] Mesh '" + Name() +
                               "': triangles point past the new vertices; those triangles were dropped.");
            // The slot itself stays, so later sub-meshes keep their number and their material.
            indices.clear();
        }
}

void Mesh::SetNormals(std::vector<Math::Vector3> normals)
{
    // Either no normals or exactly one per vertex. On a mismatch the mesh ends up with none, since
    // the earlier normals are replaced too.
    if (!normals.empty() && normals.size() != _vertices.size())
    {
        Core::Log::Warning("[Render] Mesh '" + Name() + "': " + std::to_string(normals.size()) + " normals for " +
                           std::to_string(_vertices.size()) + " vertices; normals dropped.");
        normals.clear();
    }
    _normals = std::move(normals);
    ++_version;
}

void Mesh::SetUvs(std::vector<Math::Vector2> uvs)
{
    // Same rule as for normals: 20 UVs for 24 vertices leave the mesh without UVs.
    if (!uvs.empty() && uvs.size() != _vertices.size())
    {
        Core::Log::Warning("[Render] Mesh '" + Name() + "': " + std::to_string(uvs.size()) + " UVs for " +
                           std::to_string(_vertices.size()) + " vertices; UVs dropped.");
        uvs.clear();
    }
    _uvs = std::move(uvs);
    ++_version;
}

void Mesh::SetSubMeshCount(int count)
{
    // A negative count acts as 0. Shrinking discards the last lists, growing appends empty ones.
    _subMeshes.resize(static_cast<std::size_t>(std::max(0, count)));
    ++_version;
}

void Mesh::SetTriangles(std::vector<std::uint32_t> indices, int subMesh)
{
    // All checks come before the first write, so a rejected argument leaves the triangles and the
    // version as they were.
    if (subMesh < 0)
        throw Core::ArgumentOutOfRangeError("subMesh", "A sub-mesh index cannot be negative.");
    if (indices.size() % 3 != 0)
        throw Core::ArgumentError("indices", "A triangle list needs a multiple of 3 indices.");
    for (std::uint32_t i : indices)
        if (i >= _vertices.size())
            throw Core::ArgumentError("indices", "Triangle index " + std::to_string(i) + " is outside the " +
                                                     std::to_string(_vertices.size()) + " vertices.");
    // Setting sub-mesh 2 on a mesh without any also creates 0 and 1, both empty.
    if (static_cast<std::size_t>(subMesh) >= _subMeshes.size())
        _subMeshes.resize(static_cast<std::size_t>(subMesh) + 1);
    _subMeshes[static_cast<std::size_t>(subMesh)] = std::move(indices);
    ++_version;
}

const std::vector<std::uint32_t>& Mesh::Triangles(int subMesh) const
{
    // Static because the caller receives a reference, which must outlive this call.
    static const std::vector<std::uint32_t> none;
    if (subMesh < 0 || static_cast<std::size_t>(subMesh) >= _subMeshes.size())
        return none;
    return _subMeshes[static_cast<std::size_t>(subMesh)];
}

int Mesh::TriangleCount() const
{
    std::size_t count = 0;
    for (const auto& s : _subMeshes)
        count += s.size() / 3;
    return static_cast<int>(count);
}

// Sums the face normals around each vertex and normalises the sum. Vertices are joined by index,
// not by position, so the separate faces of a box keep their hard edges.
void Mesh::RecalculateNormals()
{
    std::vector<Math::Vector3> normals(_vertices.size());
    for (const auto& indices : _subMeshes)
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
        {
            const Math::Vector3& a = _vertices[indices[t]];
            const Math::Vector3& b = _vertices[indices[t + 1]];
            const Math::Vector3& c = _vertices[indices[t + 2]];
            // Area-weighted: larger triangles pull the shared vertex normal harder.
            const Math::Vector3 n = Math::Vector3::Cross(b - a, c - a);
            for (std::size_t k = 0; k < 3; ++k)
                normals[indices[t + k]] += n;
        }
    for (Math::Vector3& n : normals)
        n = n.Normalized();
    _normals = std::move(normals);
    ++_version;
}

void Mesh::RecalculateBounds()
{
    if (_vertices.empty())
    {
        _bounds = Math::Bounds();
        return;
    }
    // Starts from a real vertex rather than the origin, which may lie outside the mesh: x values 5
    // and 7 give 5..7, not 0..7.
    Math::Vector3 lo = _vertices.front();
    Math::Vector3 hi = lo;
    for (const Math::Vector3& v : _vertices)
    {
        lo = Math::Vector3::Min(lo, v);
        hi = Math::Vector3::Max(hi, v);
    }
    _bounds = Math::Bounds::FromMinMax(lo, hi);
}

void Mesh::Clear()
{
    _vertices.clear();
    _normals.clear();
    _uvs.clear();
    _subMeshes.clear();
    _bounds = Math::Bounds();
    // Counts on instead of restarting, since a restarted number could equal one that a holder of a
    // copy has already seen.
    ++_version;
}

} // namespace Engine::Render
