/*
 * Checks mesh data and the renderers that use it: the shape and winding of generated meshes, the
 * validation of hand-made ones, world bounds and cloning. Winding is tested by recomputing each
 * triangle's normal and comparing it with the stored one. Triangles are checked against the
 * vertices present, so vertices have to be set first, and setting them again can drop triangles.
 */
#include "RenderTestSupport.h"

#include "platform/core/Errors.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"

using namespace Engine;
using Math::Vector3;

namespace
{
class MeshTest : public RenderTest
{
};

// Every triangle's normal from its winding (clockwise from the front) agrees with the vertex normals.
void ExpectOutwardWinding(const Render::Mesh& mesh, const char* what)
{
    const auto& v = mesh.Vertices();
    const auto& n = mesh.Normals();
    const auto& t = mesh.Triangles();
    // Ends the helper on an incomplete triangle, since the loop reads three indices at a time.
    ASSERT_EQ(t.size() % 3, 0u);
    for (std::size_t i = 0; i < t.size(); i += 3)
    {
        // With corners (0,0,0), (0,1,0), (1,1,0) the edges are (0,1,0) and (1,1,0), and their
        // cross product is (0,0,-1): towards a viewer looking along +z, who sees them run
        // clockwise.
        const Vector3 face = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]).Normalized();
        // Both vectors have length 1, so the product is the cosine of the angle between them; 0.99
        // allows about 8 degrees. A reversed triangle gives about -1.
        EXPECT_GT(Vector3::Dot(face, n[t[i]]), 0.99f) << what << " triangle " << i / 3;
    }
}
} // namespace

TEST_F(MeshTest, ProceduralMeshesHaveTheirSizeAndWindClockwiseFromTheFront)
{
    const auto box = Render::Mesh::CreateBox({2, 4, 6}, {1, 0, 0});
    // Four corners for each of six faces: corners are not shared between faces, so each face can
    // keep its own flat normal.
    EXPECT_EQ(box->Vertices().size(), 24u);
    EXPECT_EQ(box->TriangleCount(), 12);
    ExpectNear(box->Bounds().center, {1, 0, 0}, 1e-6f);
    ExpectNear(box->Bounds().Size(), {2, 4, 6}, 1e-6f);
    ExpectOutwardWinding(*box, "box");

    const auto plane = Render::Mesh::CreatePlane(10, 4, 3);
    // Three by three cells of two triangles each make 18. The size 10 x 4 lies along x and z.
    EXPECT_EQ(plane->TriangleCount(), 18);
    ExpectNear(plane->Bounds().Size(), {10, 0, 4}, 1e-5f);
    ExpectOutwardWinding(*plane, "plane");
    ExpectNear(plane->Normals().front(), {0, 1, 0}, 0, "plane faces up");

    const auto quad = Render::Mesh::CreateQuad(2, 1);
    ExpectNear(quad->Bounds().Size(), {2, 1, 0}, 1e-6f);
    ExpectOutwardWinding(*quad, "quad");
    ExpectNear(quad->Normals().front(), {0, 0, -1}, 0, "quad faces a camera looking along +Z");
}

TEST_F(MeshTest, GeneralMeshesCheckTheirTriangles)
{
    Render::Mesh mesh;
    mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    // Two indices do not make a triangle. The next call fails because four vertices allow only 0
    // to 3, and the third because a submesh index cannot be negative.
    EXPECT_THROW(mesh.SetTriangles({0, 1}), Core::ArgumentError);
    EXPECT_THROW(mesh.SetTriangles({0, 1, 4}), Core::ArgumentError);
    EXPECT_THROW(mesh.SetTriangles({0, 1, 2}, -1), Core::ArgumentOutOfRangeError);
    mesh.SetTriangles({0, 1, 2});
    mesh.SetTriangles({2, 3, 0}, 1);
    EXPECT_EQ(mesh.SubMeshCount(), 2);
    // Counts the triangles of both submeshes together.
    EXPECT_EQ(mesh.TriangleCount(), 2);
    mesh.RecalculateNormals();
    // Vertex 1 belongs only to the first triangle, so its normal is that triangle's own.
    ExpectNear(mesh.Normals()[1], {0, 0, -1}, 1e-6f);
    // Reading a submesh that does not exist gives an empty list, whereas setting one with a
    // negative index throws.
    EXPECT_TRUE(mesh.Triangles(7).empty());

    // Fewer vertices than the triangles use: those triangles go rather than point past the end.
    mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    EXPECT_EQ(mesh.Triangles(0).size(), 3u);
    // The triangle 2, 3, 0 needs vertex 3, which is gone. Submesh 0 uses only 0 to 2 and keeps its
    // three indices.
    EXPECT_TRUE(mesh.Triangles(1).empty());
    ExpectNear(mesh.Bounds().Size(), {1, 1, 0}, 1e-6f);
}

// Bounds are in world space and include the parent: 10 from the shelf and 1 from the book put the
// centre at x = 11.
TEST_F(MeshTest, RendererBoundsFollowTheTransformWhateverTheEnabledFlag)
{
    LoadEmptyScene();
    auto& parent = World::SceneObject::Create("Shelf");
    parent.Transform().SetPosition({10, 0, 0});
    auto& book = World::SceneObject::Create("Book", parent);
    book.Transform().SetLocalPosition({1, 2, 3});
    book.Transform().SetLocalScale({2, 1, 1});
    book.Transform().SetLocalEulerAngles({0, 90, 0});
    auto* renderer = book.AddComponent<Render::MeshRenderer>();
    ExpectNear(renderer->Bounds().center, {11, 2, 3}, 1e-5f, "no mesh: a point at the object");
    ExpectNear(renderer->Bounds().Size(), {0, 0, 0}, 1e-6f);

    renderer->SetMesh(Render::Mesh::CreateBox({1, 3, 0.5f}));
    const Math::Bounds bounds = renderer->Bounds();
    ExpectNear(bounds.center, {11, 2, 3}, 1e-5f);
    // Scaled 2 along local X, then turned 90 degrees about Y: local X lies along world Z.
    ExpectNear(bounds.Size(), {0.5f, 3, 2}, 1e-5f);

    renderer->SetEnabled(false);
    ExpectNear(renderer->Bounds().Size(), {0.5f, 3, 2}, 1e-5f, "disabled renderers still report bounds");
}

// Cloning copies the renderer's settings but only the pointers to mesh and materials, so a change
// to a shared material shows on both.
TEST_F(MeshTest, ClonedRenderersShareTheMeshAndMaterials)
{
    LoadEmptyScene();
    auto& book = World::SceneObject::Create("Book");
    auto* renderer = book.AddComponent<Render::MeshRenderer>();
    const auto mesh = Render::Mesh::CreateBox();
    const auto material = Render::Material::Create(Render::Shader::Lit(), "Spine");
    renderer->SetMesh(mesh);
    // The empty second slot has to survive cloning, which is why the copy is expected to have two
    // materials.
    renderer->SetMaterials(std::vector<std::shared_ptr<Render::Material>>{material, nullptr});
    renderer->SetSortingOrder(3);
    Render::MaterialPropertyBlock block;
    block.SetColor("_BaseColor", Math::Color::Red());
    renderer->ApplyPropertyBlock(block);

    auto& copy = World::Instantiate(book);
    auto* cloned = copy.GetComponent<Render::MeshRenderer>();
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->Mesh(), mesh);
    ASSERT_EQ(cloned->Materials().size(), 2u);
    EXPECT_EQ(cloned->Material(), material) << "shared, never copied";
    EXPECT_EQ(cloned->SortingOrder(), 3);
    EXPECT_EQ(cloned->PropertyBlock().GetColor("_BaseColor"), Math::Color::Red());
}
