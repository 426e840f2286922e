/*
 * Checks two things about colliders: that their world bounds enclose the shape after position,
 * rotation and scale, and that cloning an object carries collider settings over. The first test
 * builds one object per table row and reads its bounds without stepping a frame, so transform
 * changes have to take effect at once. The second configures a box and a mesh collider on one
 * object and inspects the copy made by Instantiate.
 */
#include "platform/engine/Destroy.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "tests/platform/physics/PhysicsFixture.h"

#include <cmath>

using namespace Engine::Physics;
using Engine::Math::Vector3;
using Engine::World::SceneObject;

namespace
{

void ExpectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(PhysicsTest, ColliderBoundsAreTheWorldBoxOfTheTransformedShape)
{
    // Half the diagonal of a unit square, about 0.707: the extent in x and z of a 1 x 1 footprint
    // turned by 45 degrees.
    const float diagonal = std::sqrt(2.0f) * 0.5f;
    struct Case
    {
        const char* what;
        int shape; // 0 box, 1 sphere, 2 mesh
        Vector3 position;
        Vector3 euler;
        Vector3 scale;
        Vector3 center;
        Vector3 extents;
    };
    // Boxes have a local centre of (0, 0.25, 0) and size (1, 2, 1), so the first row's centre is 2
    // + 0.25 high and its extents are half the size. The sphere keeps its default radius; the
    // largest scale, 3, applies to all axes and yields 1.5. The mesh turn sends (0, 1, 0) to (-1,
    // 0, 0) and (1, 0, 0) to (0, 1, 0), so the box spans -1 to 0 in x and 0 to 1 in y, with no
    // depth.
    const Case kCases[] = {
        {"unit box", 0, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {1, 2.25f, 3}, {0.5f, 1.0f, 0.5f}},
        {"box turned 45 about y", 0, {0, 0, 0}, {0, 45, 0}, {1, 1, 1}, {0, 0.25f, 0}, {diagonal, 1.0f, diagonal}},
        {"box scaled", 0, {0, 0, 0}, {0, 0, 0}, {2, 1, 3}, {0, 0.25f, 0}, {1.0f, 1.0f, 1.5f}},
        {"sphere scaled by its largest axis", 1, {0, 1, 0}, {0, 0, 0}, {1, 3, 2}, {0, 1, 0}, {1.5f, 1.5f, 1.5f}},
        {"mesh triangle turned", 2, {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        SceneObject& object = SceneObject::Create("Shape");
        object.Transform().SetPosition(c.position);
        object.Transform().SetEulerAngles(c.euler);
        object.Transform().SetLocalScale(c.scale);
        Collider* collider = nullptr;
        if (c.shape == 0)
        {
            auto* box = object.AddComponent<BoxCollider>();
            box->SetCenter({0.0f, 0.25f, 0.0f});
            box->SetSize({1.0f, 2.0f, 1.0f});
            collider = box;
        }
        else if (c.shape == 1)
        {
            collider = object.AddComponent<SphereCollider>();
        }
        else
        {
            auto* mesh = object.AddComponent<MeshCollider>();
            TriangleMesh triangle;
            // The vertices lie in the plane z = 0, which is why the expected z extent is exactly
            // flat.
            triangle.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
            triangle.triangles = {0, 1, 2};
            mesh->SetMesh(triangle);
            collider = mesh;
        }
        const Engine::Math::Bounds bounds = collider->Bounds();
        ExpectNear(bounds.center, c.center);
        ExpectNear(bounds.extents, c.extents);
        // Removes the shape immediately, so rows do not pile up in the scene.
        Engine::World::DestroyNow(object);
    }
}

TEST_F(PhysicsTest, ClonesKeepTheirShapeAndTriggerFlag)
{
    SceneObject& original = SceneObject::Create("Original");
    auto* box = original.AddComponent<BoxCollider>();
    // The size and flag are set away from what a plain collider would have, so a clone that merely
    // received new components would fail.
    box->SetSize({3.0f, 1.0f, 1.0f});
    box->SetIsTrigger(true);
    auto* mesh = original.AddComponent<MeshCollider>();
    TriangleMesh triangle;
    triangle.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    triangle.uv0 = {{0, 0}, {0, 1}, {1, 0}};
    triangle.triangles = {0, 1, 2};
    mesh->SetMesh(triangle);

    SceneObject& clone = Engine::World::Instantiate(original);
    // The lines below dereference the result, so a missing box has to end the test here.
    ASSERT_NE(clone.GetComponent<BoxCollider>(), nullptr);
    EXPECT_EQ(clone.GetComponent<BoxCollider>()->Size(), Vector3(3.0f, 1.0f, 1.0f));
    EXPECT_TRUE(clone.GetComponent<BoxCollider>()->IsTrigger());
    EXPECT_EQ(clone.GetComponent<MeshCollider>()->Mesh().TriangleCount(), 1);
    // One coordinate per vertex: the texture data must travel with the geometry, not just the
    // triangles.
    EXPECT_EQ(clone.GetComponent<MeshCollider>()->Mesh().uv0.size(), 3u);
}

} // namespace
