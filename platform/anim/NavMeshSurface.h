#pragma once

#include "platform/engine/Component.h"
#include "platform/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace Engine::Core
{
class FieldList;
}

namespace Engine::Anim
{

// Walkable triangles in world space, three vertex indices each, with one area index (0..31; 0 = walkable).
struct NavMeshTriangles
{
    std::vector<Math::Vector3> vertices;
    std::vector<int32_t> triangles;
    int32_t area = 0;

    static const Core::FieldList& Fields();
};

// Part of the navigation mesh, added by a scene builder from the walkable meshes of its scene (floors without the
// footprints of obstacles). Its triangles count while it is live (enabled on an active object), so the mesh goes
// with its scene. Triangles of different surfaces join where they share vertex positions.
class NavMeshSurface : public World::Component
{
  public:
    ~NavMeshSurface() override;

    // Throws ArgumentError for indices that are out of range or not a multiple of three, or an area outside 0..31.
    void AddTriangles(std::vector<Math::Vector3> vertices, std::vector<int32_t> triangles, int32_t area = 0);
    void Clear();
    const std::vector<NavMeshTriangles>& Meshes() const { return _meshes; }

    // Bumped whenever any surface changes or goes live or stops, so queries know to rebuild.
    static uint64_t Version();

    static const Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    std::vector<NavMeshTriangles> _meshes;
};

} // namespace Engine::Anim
