/*
 * Checks how a camera maps between world and screen, and how cameras are found and ordered. World
 * points are projected to pixels with the depth along the view direction as z, then mapped back,
 * and rays are checked by projecting points on them. Each test starts by loading an empty scene,
 * so that the cameras it creates are the only ones the lookups can find. Pixel coordinates start
 * at the bottom left.
 */
#include "RenderTestSupport.h"

#include "platform/engine/SceneObject.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Camera.h"

using namespace Engine;
using Math::Vector2;
using Math::Vector3;

namespace
{

class CameraTest : public RenderTest
{
  protected:
    // Every call creates a new object with its own camera. Only the pose is set, so tests that set
    // nothing else rely on the component's defaults for size, depth and near plane.
    Render::Camera& MakeCamera(const Vector3& position, const Vector3& euler, const char* name = "Camera")
    {
        auto& object = World::SceneObject::Create(name);
        object.Transform().SetPosition(position);
        object.Transform().SetEulerAngles(euler);
        return *object.AddComponent<Render::Camera>();
    }
};

} // namespace

TEST_F(CameraTest, WorldToScreenTable)
{
    LoadEmptyScene();
    struct Case
    {
        const char* name;
        bool orthographic;
        float fov;
        int width;
        int height;
        Vector3 cameraPosition;
        Vector3 cameraEuler;
        Vector3 world;
        Vector3 screen;
    };
    // Field of view is vertical: at 90 degrees half the view height equals the depth. For {5, 5,
    // 10} that is 5 / 10 = 0.5 of the way from centre to edge, so 500 + 0.5 * 500 = 750. Width
    // follows from the aspect: in the portrait row 0.1 * (1920 / 1080) * 540 = 96, giving x = 636.
    // Orthographic rows use a half height of 5, and depth does not move the point.
    const Case kCases[] = {
        {"centre", false, 90, 1000, 1000, {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {500, 500, 10}},
        {"right edge at 45 degrees", false, 90, 1000, 1000, {0, 0, 0}, {0, 0, 0}, {10, 0, 10}, {1000, 500, 10}},
        {"upper right quarter", false, 90, 1000, 1000, {0, 0, 0}, {0, 0, 0}, {5, 5, 10}, {750, 750, 10}},
        {"bottom-left origin", false, 90, 1000, 1000, {0, 0, 0}, {0, 0, 0}, {-4, -4, 4}, {0, 0, 4}},
        {"portrait aspect widens x",
         false,
         90,
         1080,
         1920,
         {0, 0, 0},
         {0, 0, 0},
         {1, 0, 10},
         {540.0f + 0.1f * (1920.0f / 1080.0f) * 540.0f, 960, 10}},
        {"behind the camera has negative depth",
         false,
         90,
         1000,
         1000,
         {0, 0, 0},
         {0, 0, 0},
         {0, 0, -3},
         {500, 500, -3}},
        {"turned to +X", false, 90, 1000, 1000, {0, 0, -10}, {0, 90, 0}, {10, 0, -10}, {500, 500, 10}},
        {"looking down at the floor", false, 60, 1000, 1000, {0, 10, 0}, {90, 0, 0}, {0, 0, 0}, {500, 500, 10}},
        {"orthographic edge", true, 0, 1000, 1000, {0, 0, 0}, {0, 0, 0}, {5, 0, 3}, {1000, 500, 3}},
        {"orthographic portrait", true, 0, 1080, 1920, {0, 0, -1}, {0, 0, 0}, {0, -5, 2}, {540, 0, 3}},
    };
    for (const Case& c : kCases)
    {
        World::Screen::SetSize(c.width, c.height);
        auto& camera = MakeCamera(c.cameraPosition, c.cameraEuler, c.name);
        camera.SetOrthographic(c.orthographic);
        camera.SetOrthographicSize(5);
        // Orthographic rows carry a field of view of 0 as a filler, which is not passed to the
        // camera.
        if (!c.orthographic)
            camera.SetFieldOfView(c.fov);
        ExpectNear(camera.WorldToScreen(c.world), c.screen, 0.05f, c.name);
        // The way back is checked only for points in front of the camera.
        if (c.screen.z > 0)
            ExpectNear(camera.ScreenToWorld(c.screen), c.world, 1e-3f, c.name);
    }
}

TEST_F(CameraTest, ScreenToWorldRoundTripsForAnAuthoredPose)
{
    LoadEmptyScene();
    // The design's library camera: up and to the side, turned and looking slightly down.
    auto& camera = MakeCamera({5, 5, -8}, {20, -120, 0});
    camera.SetFieldOfView(40);
    const Vector3 forward = camera.Transform().Forward();
    // Seven units along the forward axis, so the expected depth is 7 whatever the camera's
    // rotation.
    const Vector3 ahead = camera.Transform().Position() + forward * 7.0f;
    ExpectNear(camera.WorldToScreen(ahead), {540, 960, 7}, 0.01f, "a point straight ahead is the screen centre");
    // Two opposite corners and an inner pixel, each at another depth, so errors in scale, aspect
    // or depth cannot cancel out as they might at the centre.
    for (const Vector3 screen : {Vector3(0, 0, 1), Vector3(1080, 1920, 30), Vector3(200, 1500, 4.5f)})
    {
        const Vector3 world = camera.ScreenToWorld(screen);
        ExpectNear(camera.WorldToScreen(world), screen, 0.02f);
    }
}

TEST_F(CameraTest, ScreenRaysStartOnTheNearPlaneAndPassThroughThePixel)
{
    LoadEmptyScene();
    auto& perspective = MakeCamera({1, 2, -10}, {10, 30, 0});
    perspective.SetNearClip(0.5f);
    for (const Vector2 pixel : {Vector2(540, 960), Vector2(0, 0), Vector2(1000, 100)})
    {
        const Math::Ray ray = perspective.ScreenRay(pixel);
        const Vector3 onNear = perspective.WorldToScreen(ray.Origin());
        ExpectNear(onNear, {pixel.x, pixel.y, 0.5f}, 0.02f, "origin on the near plane");
        // The direction has unit length, so this point lies 20 world units along the ray. It has
        // to project to the same pixel as the origin, or the ray would not follow the line of
        // sight.
        const Vector3 further = perspective.WorldToScreen(ray.GetPoint(20));
        EXPECT_NEAR(further.x, pixel.x, 0.05f) << "same pixel further along";
        EXPECT_NEAR(further.y, pixel.y, 0.05f) << "same pixel further along";
        EXPECT_NEAR(ray.Direction().Magnitude(), 1.0f, 1e-5f);
        EXPECT_GT(perspective.WorldToScreen(ray.GetPoint(20)).z, 0.5f) << "points away from the camera";
    }

    auto& ortho = MakeCamera({0, 0, -5}, {0, 0, 0}, "Ortho");
    ortho.SetOrthographic(true);
    const Math::Ray ray = ortho.ScreenRay(Vector2(1080, 1920));
    ExpectNear(ray.Direction(), {0, 0, 1}, 1e-5f, "orthographic rays run along the forward axis");
    // The pixel is the top right corner. Half the height is the default size 5 and half the width
    // is 5 * 1080 / 1920 = 2.8125; the origin sits the near distance in front of the camera at z =
    // -5.
    ExpectNear(ray.Origin(), {5.0f * 1080.0f / 1920.0f, 5.0f, -5.0f + ortho.NearClip()}, 1e-4f);
}

// A camera without the tag does not count, even when it is the only one. Disabling the component
// and deactivating its object both pass the role to the next tagged camera, and undoing either
// gives it back.
TEST_F(CameraTest, MainCameraIsTheFirstEnabledTaggedCameraInFindOrder)
{
    LoadEmptyScene();
    EXPECT_EQ(Render::Camera::Main(), nullptr);
    auto& untagged = MakeCamera({}, {}, "Untagged");
    EXPECT_EQ(Render::Camera::Main(), nullptr);
    auto& first = MakeCamera({}, {}, "First");
    first.Object().SetTag("MainCamera");
    auto& second = MakeCamera({}, {}, "Second");
    second.Object().SetTag("MainCamera");
    EXPECT_EQ(Render::Camera::Main(), &first);

    first.SetEnabled(false);
    EXPECT_EQ(Render::Camera::Main(), &second);
    first.SetEnabled(true);
    EXPECT_EQ(Render::Camera::Main(), &first);
    first.Object().SetActive(false);
    EXPECT_EQ(Render::Camera::Main(), &second);
    // Enabling order does not matter: find order does.
    first.Object().SetActive(true);
    EXPECT_EQ(Render::Camera::Main(), &first);
    (void)untagged;
}

// Creation order differs from depth order on purpose, so the list cannot be right by accident. The
// lowest depth comes first, and the middle camera keeps its default depth, which has to fall
// between -1 and 5.
TEST_F(CameraTest, CamerasDrawInDepthOrder)
{
    LoadEmptyScene();
    auto& overlay = MakeCamera({}, {}, "Overlay");
    overlay.SetDepth(5);
    auto& back = MakeCamera({}, {}, "Back");
    back.SetDepth(-1);
    auto& middle = MakeCamera({}, {}, "Middle");
    const auto all = Render::Camera::AllEnabled();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], &back);
    EXPECT_EQ(all[1], &middle);
    EXPECT_EQ(all[2], &overlay);
}
