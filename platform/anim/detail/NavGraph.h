#pragma once

#include "platform/anim/NavMesh.h"
#include "platform/anim/NavMeshSurface.h"
#include "platform/math/Vector3.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Engine::Anim::detail
{

// The navigation mesh as a graph: welded vertices, triangles with their neighbours across shared edges.
class NavGraph
{
  public:
    void Build(const std::vector<const NavMeshTriangles*>& meshes);
    bool Empty() const { return _triangles.empty(); }

    // Nearest point on a triangle in the mask; -1 when none lies within maxDistance.
    int Nearest(const Math::Vector3& point, float maxDistance, int32_t areaMask, Math::Vector3& nearest) const;
    bool FindPath(const Math::Vector3& source, const Math::Vector3& target, int32_t areaMask, NavMeshPath& path) const;

  private:
    struct Triangle
    {
        std::array<int, 3> v{};
        // Neighbour across edge i (v[i] -> v[(i + 1) % 3]), -1 at the border.
        std::array<int, 3> neighbour{-1, -1, -1};
        int32_t area = 0;
        Math::Vector3 centroid;
    };
    struct Portal
    {
        Math::Vector3 left;
        Math::Vector3 right;
    };

    bool InMask(const Triangle& t, int32_t areaMask) const;
    std::vector<int> Corridor(int from, int to, const Math::Vector3& source, const Math::Vector3& target,
                              int32_t areaMask, int& reached) const;
    Portal PortalBetween(int from, int to) const;
    static void PullString(const std::vector<Portal>& portals, std::vector<Math::Vector3>& corners);
    // Whether a triangle in the mask holds the point, seen from above.
    bool Covers(const Math::Vector3& point, int32_t areaMask) const;
    // Whether the straight walk from p to q stays on the mesh, seen from above.
    bool Clear(const Math::Vector3& p, const Math::Vector3& q, int32_t areaMask) const;
    void Shortcut(std::vector<Math::Vector3>& corners, int32_t areaMask) const;

    std::vector<Math::Vector3> _vertices;
    std::vector<Triangle> _triangles;
};

} // namespace Engine::Anim::detail
