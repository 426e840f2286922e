/*
 * Answers point and path queries from one navigation graph shared by the whole process. Each query
 * goes through Graph(), which compares the surfaces' version counter with the one it last built
 * from and gathers the live surfaces' meshes again when they differ. The rebuild cost thus falls
 * on the first query after a change, not on the change itself.
 */
#include "platform/anim/NavMesh.h"

#include "platform/anim/NavMeshSurface.h"
#include "platform/anim/detail/LiveList.h"
#include "platform/anim/detail/NavGraph.h"

#include <cmath>

namespace Engine::Anim
{
namespace
{
// The graph of the live surfaces, rebuilt when any surface changed since the last query.
const detail::NavGraph& Graph()
{
    static auto* graph = new detail::NavGraph();
    // Starts below the surfaces' counter, which begins at 1, so the first query builds the graph.
    static uint64_t builtVersion = 0;
    if (builtVersion != NavMeshSurface::Version())
    {
        std::vector<const NavMeshTriangles*> meshes;
        for (const NavMeshSurface* surface : detail::LiveList<NavMeshSurface>::Snapshot())
            for (const NavMeshTriangles& mesh : surface->Meshes())
                meshes.push_back(&mesh);
        graph->Build(meshes);
        builtVersion = NavMeshSurface::Version();
    }
    return *graph;
}
} // namespace

bool NavMesh::SamplePosition(const Math::Vector3& point, NavMeshHit& hit, float maxDistance, int32_t areaMask)
{
    hit = NavMeshHit{};
    // Written as a negated comparison so that a NaN distance is rejected along with negative ones.
    // Zero passes.
    if (!(maxDistance >= 0.0f))
        return false;
    Math::Vector3 nearest;
    if (Graph().Nearest(point, maxDistance, areaMask, nearest) < 0)
        return false;
    hit.position = nearest;
    hit.distance = Math::Vector3::Distance(point, nearest);
    hit.hit = true;
    return true;
}

bool NavMesh::CalculatePath(const Math::Vector3& source, const Math::Vector3& target, int32_t areaMask,
                            NavMeshPath& path)
{
    return Graph().FindPath(source, target, areaMask, path);
}

} // namespace Engine::Anim
