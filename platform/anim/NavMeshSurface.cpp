/*
 * Stores walkable triangles per surface and announces changes through a global counter. Adding or
 * clearing triangles, going live, stopping and destruction all bump it, and the navigation queries
 * compare it with their last build to decide whether to gather the live surfaces again. A new
 * method that alters the meshes must bump it too, or queries go on using the old graph.
 */
#include "platform/anim/NavMeshSurface.h"

#include "platform/anim/detail/LiveList.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"

namespace Engine::Anim
{
namespace
{
uint64_t g_version = 1;
} // namespace

const Core::FieldList& NavMeshTriangles::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<NavMeshTriangles>()
                                            .Add("vertices", &NavMeshTriangles::vertices)
                                            .Add("triangles", &NavMeshTriangles::triangles)
                                            .Add("area", &NavMeshTriangles::area);
    return list;
}

NavMeshSurface::~NavMeshSurface()
{
    // Leaves the live list before the bump, so a rebuild does not reach a destroyed surface.
    detail::LiveList<NavMeshSurface>::Remove(this);
    ++g_version;
}

void NavMeshSurface::AddTriangles(std::vector<Math::Vector3> vertices, std::vector<int32_t> triangles, int32_t area)
{
    if (triangles.size() % 3 != 0)
        throw Core::ArgumentError("triangles", "Triangle indices must come in threes.");
    // With 3 vertices, indices 0 to 2 pass and 3 throws. Every check comes before the push, so a
    // throw leaves the surface and the version unchanged.
    for (const int32_t index : triangles)
        if (index < 0 || index >= static_cast<int32_t>(vertices.size()))
            throw Core::ArgumentError("triangles", "A triangle index names a vertex that does not exist.");
    if (area < 0 || area > 31)
        throw Core::ArgumentOutOfRangeError("area", "Area indices go from 0 to 31.");
    _meshes.push_back({std::move(vertices), std::move(triangles), area});
    ++g_version;
}

void NavMeshSurface::Clear()
{
    _meshes.clear();
    ++g_version;
}

uint64_t NavMeshSurface::Version()
{
    return g_version;
}

void NavMeshSurface::OnEnable()
{
    detail::LiveList<NavMeshSurface>::Add(this);
    ++g_version;
}

void NavMeshSurface::OnDisable()
{
    detail::LiveList<NavMeshSurface>::Remove(this);
    ++g_version;
}

const Core::FieldList& NavMeshSurface::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<NavMeshSurface>().Add("_meshes", &NavMeshSurface::_meshes);
    return list;
}

} // namespace Engine::Anim
