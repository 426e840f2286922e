/*
 * Connects a mesh and its object's transform to the draw sink. Bounds carries the mesh's local box
 * through the transform, and Submit makes one AddMesh call per drawable sub-mesh, with the same
 * matrix, property block and sort values for each.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/DrawSink.h"
#include "platform/render/Mesh.h"
#include "platform/render/detail/BoundsMath.h"

namespace Engine::Render
{

Math::Bounds MeshRenderer::Bounds() const
{
    const World::Transform& t = Transform();
    if (_mesh.value == nullptr)
        return Math::Bounds(t.Position(), Math::Vector3::Zero());
    return detail::TransformBounds(t.LocalToWorldMatrix(), _mesh.value->Bounds());
}

void MeshRenderer::Submit(DrawSink& sink) const
{
    const Render::Mesh* mesh = _mesh.value.get();
    if (mesh == nullptr || mesh->Vertices().empty())
        return;
    const auto& materials = Materials();
    const Math::Matrix4x4& model = Transform().LocalToWorldMatrix();
    const MaterialPropertyBlock* block = HasPropertyBlock() ? &PropertyBlock() : nullptr;
    DrawSortInfo sort;
    sort.sortingLayer = SortingLayer();
    sort.sortingOrder = SortingOrder();
    // The centre of the whole mesh, so its sub-meshes all sort from the same point.
    sort.center = model.MultiplyPoint3x4(mesh->Bounds().center);
    // The shorter list decides: 3 sub-meshes with 2 materials submit sub-meshes 0 and 1 at most.
    const int count = std::min(mesh->SubMeshCount(), static_cast<int>(materials.size()));
    for (int i = 0; i < count; ++i)
        if (materials[static_cast<std::size_t>(i)] != nullptr && !mesh->Triangles(i).empty())
            sink.AddMesh(*mesh, i, *materials[static_cast<std::size_t>(i)], block, model, sort);
}

const Core::FieldList& MeshRenderer::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<MeshRenderer>().Include<Renderer>().Add("_mesh", &MeshRenderer::_mesh);
    return list;
}

} // namespace Engine::Render
