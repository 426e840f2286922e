/*
 * Tests ray queries against box, sphere and mesh colliders: which collider is hit, at what
 * distance, and with which point, normal and texture coordinate. Most tests place named objects,
 * cast along a known axis and compare names and distances from a table. Helpers keep this short:
 * Box builds a collider, NameOf turns an optional hit into text, and UnitCubeMesh supplies closed
 * geometry. Boxes of default size reach half a unit from their centre, which is where the .5 in
 * many expected distances comes from.
 */
#include "platform/core/Errors.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "tests/platform/physics/PhysicsFixture.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace Engine::Physics;
using Engine::Math::Ray;
using Engine::Math::Vector3;
using Engine::World::LayerMask;
using Engine::World::SceneObject;

namespace
{

// The returned reference belongs to the new object and dies with it.
BoxCollider& Box(const std::string& name, const Vector3& position, int layer = 0)
{
    SceneObject& object = SceneObject::Create(name);
    object.Transform().SetPosition(position);
    object.SetLayer(layer);
    return *object.AddComponent<BoxCollider>();
}

// A miss becomes the text none, so hits and misses can share one expected column in the tables.
std::string NameOf(const std::optional<RaycastHit>& hit)
{
    return hit ? hit->collider->Object().Name() : std::string("none");
}

// A closed unit cube centred on the origin, faces winding clockwise seen from outside.
TriangleMesh UnitCubeMesh()
{
    // Eight shared corners and two triangles per face give 36 indices. Texture coordinates stay
    // empty, which SetMesh has to accept.
    TriangleMesh mesh;
    const float h = 0.5f;
    // Indices 0 to 3 go round the face at -z and 4 to 7 repeat the same corners at +z; the face
    // table relies on this numbering.
    const Vector3 corners[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                                {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    mesh.positions.assign(std::begin(corners), std::end(corners));
    // Each face as a quad a-b-c-d, clockwise from outside; split into a-b-c and a-c-d.
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
    // Both halves start at the same corner and keep the quad's direction, so they face the same
    // way. Reversing one would make it a back face, which rays pass through.
    for (const auto& f : faces)
        mesh.triangles.insert(mesh.triangles.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
    return mesh;
}

// Starts at the origin with unit length, so the distance of a hit equals its z coordinate.
const Ray kAlongZ(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));

TEST_F(PhysicsTest, RaycastFindsTheNearestColliderThatPassesMaskTriggersAndDistance)
{
    // The boxes are created out of distance order, so returning the first match instead of the
    // nearest would fail.
    BoxCollider& trigger = Box("Trigger", {0.0f, 0.0f, 3.0f}, 0);
    trigger.SetIsTrigger(true);
    Box("Far", {0.0f, 0.0f, 15.0f}, 5);
    Box("Near", {0.0f, 0.0f, 5.0f}, 0);
    Box("Mid", {0.0f, 0.0f, 10.0f}, 3);

    struct Case
    {
        const char* what;
        LayerMask mask;
        float maxDistance;
        QueryTriggerInteraction triggers;
        std::string expected;
        float distance;
    };
    // The front faces lie at 2.5, 4.5, 9.5 and 14.5. The distance limit is inclusive: 4.5 still
    // reaches Near, while 4.0 stops short. A mask holds one bit per layer, so bits 3 and 5 leave
    // out both layer 0 boxes and make Mid the nearest.
    const Case kCases[] = {
        {"triggers collide by default", LayerMask::Everything(), Engine::Math::Infinity,
         QueryTriggerInteraction::Collide, "Trigger", 2.5f},
        {"triggers ignored", LayerMask::Everything(), Engine::Math::Infinity, QueryTriggerInteraction::Ignore, "Near",
         4.5f},
        {"layer 0 masked out", LayerMask((1u << 3) | (1u << 5)), Engine::Math::Infinity,
         QueryTriggerInteraction::Collide, "Mid", 9.5f},
        {"only layer 5", LayerMask(1u << 5), Engine::Math::Infinity, QueryTriggerInteraction::Collide, "Far", 14.5f},
        {"short of the first face", LayerMask::Everything(), 4.0f, QueryTriggerInteraction::Ignore, "none", 0.0f},
        {"exactly at the face", LayerMask::Everything(), 4.5f, QueryTriggerInteraction::Ignore, "Near", 4.5f},
        {"no layer", LayerMask::Nothing(), Engine::Math::Infinity, QueryTriggerInteraction::Collide, "none", 0.0f},
        {"negative distance", LayerMask::Everything(), -1.0f, QueryTriggerInteraction::Collide, "none", 0.0f},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        const std::optional<RaycastHit> hit = Physics::Raycast(kAlongZ, c.maxDistance, c.mask, c.triggers);
        EXPECT_EQ(NameOf(hit), c.expected);
        if (hit)
        {
            EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
            EXPECT_NEAR(hit->point.z, c.distance, 1e-4f);
            // The normal points back against the ray, out of the face that was entered.
            EXPECT_NEAR(hit->normal.z, -1.0f, 1e-5f);
        }
    }
}

TEST_F(PhysicsTest, RaycastAllReportsEachColliderOnceWithinTheQuery)
{
    Box("Far", {0.0f, 0.0f, 15.0f}, 5);
    Box("Near", {0.0f, 0.0f, 5.0f});
    Box("Mid", {0.0f, 0.0f, 10.0f}, 3);
    // Spans x from 2.5 to 3.5, so the ray passes it by whatever the filters say.
    Box("Aside", {3.0f, 0.0f, 7.0f});

    struct Case
    {
        LayerMask mask;
        float maxDistance;
        std::vector<std::string> expected; // sorted by distance
    };
    // The limit of 12 lies between the faces of Mid at 9.5 and Far at 14.5. The last mask drops
    // layer 3 and thereby the middle box, which shows that filtering does not stop at the first
    // rejected collider.
    const Case kCases[] = {
        {LayerMask::Everything(), Engine::Math::Infinity, {"Near", "Mid", "Far"}},
        {LayerMask::Everything(), 12.0f, {"Near", "Mid"}},
        {LayerMask((1u << 0) | (1u << 5)), Engine::Math::Infinity, {"Near", "Far"}},
    };
    for (const Case& c : kCases)
    {
        std::vector<RaycastHit> hits = Physics::RaycastAll(kAlongZ, c.maxDistance, c.mask);
        // RaycastAll is not relied on for any order, so the hits are sorted before comparing.
        std::sort(hits.begin(), hits.end(),
                  [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
        std::vector<std::string> names;
        for (const RaycastHit& hit : hits)
            names.push_back(hit.collider->Object().Name());
        EXPECT_EQ(names, c.expected);
    }
}

TEST_F(PhysicsTest, HiddenCollidersAreNeverHit)
{
    struct Case
    {
        const char* what;
        // Lambdas without captures convert to this plain function pointer, so each row can carry
        // its own way of hiding the box.
        void (*hide)(BoxCollider& near, SceneObject& parent);
    };
    // Three rows only request destruction. The colliders still exist until the frame is processed,
    // yet queries must ignore them straight away.
    const Case kCases[] = {
        {"collider disabled", [](BoxCollider& c, SceneObject&) { c.SetEnabled(false); }},
        {"object inactive", [](BoxCollider& c, SceneObject&) { c.Object().SetActive(false); }},
        {"parent inactive", [](BoxCollider&, SceneObject& p) { p.SetActive(false); }},
        {"object pending destroy", [](BoxCollider& c, SceneObject&) { Engine::World::Destroy(c.Object()); }},
        {"collider pending destroy", [](BoxCollider& c, SceneObject&) { Engine::World::Destroy(c); }},
        {"parent pending destroy", [](BoxCollider&, SceneObject& p) { Engine::World::Destroy(p); }},
        {"object destroyed now", [](BoxCollider& c, SceneObject&) { Engine::World::DestroyNow(c.Object()); }},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        SceneObject& parent = SceneObject::Create("Parent");
        BoxCollider& near = Box("Near", {0.0f, 0.0f, 5.0f});
        // The parent stays at the origin, so the box remains at z = 5.
        near.Transform().SetParent(parent.Transform());
        BoxCollider& far = Box("Far", {0.0f, 0.0f, 10.0f});
        // Proves that the box was hittable before it is hidden; otherwise the check afterwards
        // would mean nothing.
        ASSERT_EQ(NameOf(Physics::Raycast(kAlongZ)), "Near");
        // One row destroys the near object on the spot, so the near reference must not be used
        // after this call.
        c.hide(near, parent);
        EXPECT_EQ(NameOf(Physics::Raycast(kAlongZ)), "Far");
        EXPECT_EQ(Physics::RaycastAll(kAlongZ).size(), 1u);
        Engine::World::DestroyNow(far.Object());
        // The near box, if it still exists, is a child of the parent and goes with it, so it needs
        // no call of its own.
        Engine::World::DestroyNow(parent);
        // Runs a frame so that pending destruction is dealt with before the next row builds its
        // objects.
        Step();
    }
}

// Each shape has its own height, 0, 5 or 10, with a box behind it. A ray from the centre must skip
// the shape around it and report the box behind.
TEST_F(PhysicsTest, RayStartingInsideAShapeDoesNotHitIt)
{
    BoxCollider& box = Box("Box", {0.0f, 0.0f, 0.0f});
    box.SetSize({2.0f, 2.0f, 2.0f});
    SceneObject& sphereObject = SceneObject::Create("Sphere");
    sphereObject.Transform().SetPosition({0.0f, 5.0f, 0.0f});
    sphereObject.AddComponent<SphereCollider>()->SetRadius(1.0f);
    SceneObject& meshObject = SceneObject::Create("Mesh");
    meshObject.Transform().SetPosition({0.0f, 10.0f, 0.0f});
    // Doubles the half size of 0.5, so the mesh, like the box and the sphere, reaches exactly one
    // unit from its centre along z.
    meshObject.Transform().SetLocalScale({2.0f, 2.0f, 2.0f});
    meshObject.AddComponent<MeshCollider>()->SetMesh(UnitCubeMesh());
    Box("Behind", {0.0f, 0.0f, 6.0f});
    Box("BehindSphere", {0.0f, 5.0f, 6.0f});
    Box("BehindMesh", {0.0f, 10.0f, 6.0f});

    struct Case
    {
        Vector3 origin;
        Vector3 direction;
        std::string expected;
        float distance;
    };
    // From inside, the next face is at 6 - 0.5 = 5.5. From z = -5 the near surface at -1 is 4 away
    // for all three shapes. The last row comes from the other side and checks the mesh's opposite
    // face.
    const Case kCases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, "Behind", 5.5f},
        {{0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, "BehindSphere", 5.5f},
        {{0.0f, 10.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, "BehindMesh", 5.5f},
        // From outside the same shapes are hit on their near faces.
        {{0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, "Box", 4.0f},
        {{0.0f, 5.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, "Sphere", 4.0f},
        {{0.0f, 10.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, "Mesh", 4.0f},
        {{0.0f, 10.0f, 5.0f}, {0.0f, 0.0f, -1.0f}, "Mesh", 4.0f},
    };
    for (const Case& c : kCases)
    {
        const std::optional<RaycastHit> hit = Physics::Raycast(Ray(c.origin, c.direction));
        // The origin is printed because the rows have no names of their own.
        EXPECT_EQ(NameOf(hit), c.expected) << "from " << c.origin.y << "," << c.origin.z;
        if (hit)
        {
            EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        }
    }
}

TEST_F(PhysicsTest, MeshHitsReportTheInterpolatedTextureCoordinateOnFrontFaces)
{
    // A 2 x 1 quad in the XY plane facing -Z (towards a viewer at negative z), uv (0,0) bottom-left, (1,1) top-right.
    TriangleMesh quad;
    quad.positions = {{-1.0f, -0.5f, 0.0f}, {-1.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 0.0f}, {1.0f, -0.5f, 0.0f}};
    quad.uv0 = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    quad.triangles = {0, 1, 2, 0, 2, 3};

    struct Case
    {
        const char* what;
        Vector3 position;
        Vector3 euler;
        Vector3 scale;
        Vector3 origin;
        Vector3 direction;
        bool hits;
        Engine::Math::Vector2 uv;
    };
    // Texture coordinates follow from the local hit point as u = (x + 1) / 2 and v = y + 0.5, so
    // (0.5, 0.25) gives (0.75, 0.75). In the scaled row (3, 2) maps back to ((3 - 2) / 2, (2 - 1)
    // / 4), the same local point. The turn by 90 degrees puts local x along world -z, so z = 0.5
    // means x = -0.5 and u = 0.25. Mirroring also negates x, and it reverses the winding on
    // screen, which must not turn the front into a back.
    const Case kCases[] = {
        {"centre", {0, 0, 5}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, true, {0.5f, 0.5f}},
        {"upper right", {0, 0, 5}, {0, 0, 0}, {1, 1, 1}, {0.5f, 0.25f, 0}, {0, 0, 1}, true, {0.75f, 0.75f}},
        {"lower left", {0, 0, 5}, {0, 0, 0}, {1, 1, 1}, {-0.9f, -0.4f, 0}, {0, 0, 1}, true, {0.05f, 0.1f}},
        {"back face", {0, 0, 5}, {0, 0, 0}, {1, 1, 1}, {0, 0, 10}, {0, 0, -1}, false, {0, 0}},
        {"outside the quad", {0, 0, 5}, {0, 0, 0}, {1, 1, 1}, {1.5f, 0, 0}, {0, 0, 1}, false, {0, 0}},
        {"scaled and moved", {2, 1, 5}, {0, 0, 0}, {2, 4, 1}, {3, 2, 0}, {0, 0, 1}, true, {0.75f, 0.75f}},
        {"turned to face -X", {5, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0.25f, 0.5f}, {1, 0, 0}, true, {0.25f, 0.75f}},
        {"mirrored keeps its front",
         {0, 0, 5},
         {0, 0, 0},
         {-1, 1, 1},
         {0.5f, 0.25f, 0},
         {0, 0, 1},
         true,
         {0.25f, 0.75f}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        SceneObject& object = SceneObject::Create("Picture");
        object.Transform().SetPosition(c.position);
        object.Transform().SetEulerAngles(c.euler);
        object.Transform().SetLocalScale(c.scale);
        object.AddComponent<MeshCollider>()->SetMesh(quad);
        const std::optional<RaycastHit> hit = Physics::Raycast(Ray(c.origin, c.direction));
        // Ends the test on a mismatch, which also leaves the current object in the scene until
        // teardown.
        ASSERT_EQ(hit.has_value(), c.hits);
        if (hit)
        {
            EXPECT_NEAR(hit->uv.x, c.uv.x, 1e-4f);
            EXPECT_NEAR(hit->uv.y, c.uv.y, 1e-4f);
            // Close to -1 means the normal faces the viewer, including for the turned and the
            // mirrored quad.
            EXPECT_LT(Vector3::Dot(hit->normal, c.direction), -0.99f);
        }
        Engine::World::DestroyNow(object);
    }
}

TEST_F(PhysicsTest, NonMeshHitsReportZeroUvAndAnOutwardNormal)
{
    BoxCollider& box = Box("Box", {0.0f, 0.0f, 5.0f});
    box.Transform().SetEulerAngles({0.0f, 45.0f, 0.0f});
    // The direction is not unit length, and the ray runs through the box's centre at (0, 0, 5).
    const std::optional<RaycastHit> hit = Physics::Raycast(Ray({-5.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f}));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->uv, Engine::Math::Vector2::Zero());
    // The face turned 45 degrees faces straight back along the ray.
    EXPECT_NEAR(Vector3::Dot(hit->normal, Vector3(1.0f, 0.0f, 1.0f).Normalized()), -1.0f, 1e-4f);
    // Distance has to be in world units, about 7.07 - 0.5 = 6.57 here, and not in multiples of the
    // direction's length.
    EXPECT_NEAR(hit->distance, Vector3::Distance(Vector3(-5.0f, 0.0f, 0.0f), hit->point), 1e-4f);
}

// The mesh is broken in one way at a time, and each later step repairs the previous fault, so
// every throw has a single cause.
TEST_F(PhysicsTest, SetMeshRefusesTrianglesThatNameMissingVertices)
{
    MeshCollider& collider = *SceneObject::Create("Mesh").AddComponent<MeshCollider>();
    TriangleMesh bad;
    bad.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // With three vertices the valid indices are 0 to 2, so 3 is just past the end.
    bad.triangles = {0, 1, 3};
    EXPECT_THROW(collider.SetMesh(bad), Engine::Core::ArgumentError);
    // Two indices do not make up a whole triangle.
    bad.triangles = {0, 1};
    EXPECT_THROW(collider.SetMesh(bad), Engine::Core::ArgumentError);
    bad.triangles = {0, 1, 2};
    // If texture coordinates are given at all, there must be one for each vertex.
    bad.uv0 = {{0, 0}};
    EXPECT_THROW(collider.SetMesh(bad), Engine::Core::ArgumentError);
    // None of the refused meshes may leave anything behind; the collider stays as empty as it
    // began.
    EXPECT_EQ(collider.Mesh().TriangleCount(), 0);
}

} // namespace
