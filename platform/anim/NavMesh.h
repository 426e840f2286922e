#pragma once

#include "platform/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace Engine::Anim
{

enum class NavMeshPathStatus
{
    // Reaches the target.
    PathComplete,
    // The target cannot be reached: ends at the reachable point nearest to it.
    PathPartial,
    PathInvalid,
};

// A path as corners from the start to the end, all on the mesh.
struct NavMeshPath
{
    std::vector<Math::Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;

    void Clear()
    {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

struct NavMeshHit
{
    Math::Vector3 position;
    float distance = 0.0f;
    bool hit = false;
};

// Queries on the walkable triangles of every live NavMeshSurface, joined where they share vertices. Area masks hold
// one bit per area index (bit 0: walkable, the default area).
class NavMesh
{
  public:
    static constexpr int32_t AllAreas = -1;

    // The nearest point of the mesh within maxDistance of `point`, on triangles whose area is in the mask.
    static bool SamplePosition(const Math::Vector3& point, NavMeshHit& hit, float maxDistance,
                               int32_t areaMask = AllAreas);
    // A* over the triangles, then the shortest corner path through them (string pulling). Start and target are
    // first moved to their nearest points on the mesh. False (and an invalid path) without a mesh.
    static bool CalculatePath(const Math::Vector3& source, const Math::Vector3& target, int32_t areaMask,
                              NavMeshPath& path);
};

} // namespace Engine::Anim
