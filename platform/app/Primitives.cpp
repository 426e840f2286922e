/*
 * Builds ready-made scene objects by creating the object and then adding and filling its
 * components.
 */
#include "platform/app/Primitives.h"

#include "platform/engine/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace Engine::App
{

World::SceneObject& Primitives::CreatePrimitive(PrimitiveType type)
{
    switch (type)
    {
    // Shares its branch with default, so a value outside the enum also gives a cube and the
    // function has a reference to return.
    case PrimitiveType::Cube:
    default:
    {
        World::SceneObject& cube = World::SceneObject::Create("Cube");
        auto* renderer = cube.AddComponent<Render::MeshRenderer>();
        renderer->SetMesh(Render::Mesh::Cube());
        renderer->SetMaterial(Render::Material::DefaultLit());
        cube.AddComponent<Physics::BoxCollider>();
        return cube;
    }
    }
}

} // namespace Engine::App
