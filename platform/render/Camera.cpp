/*
 * Converts points between world, view and screen space for a camera and keeps track of which
 * cameras are enabled. Enabling and disabling update a shared registry, which the lookups read
 * first, walking the world only when several cameras compete. View space has the camera at the
 * origin looking along positive z, and screen positions are in pixels with a view depth as z.
 * WorldToScreen and ScreenToView apply the same scaling in opposite directions, so a change to one
 * needs the matching change in the other.
 */
#include "platform/render/Camera.h"

#include "platform/core/Fields.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/math/Scalar.h"
#include "platform/render/detail/DrawRegistry.h"

#include <algorithm>
#include <cmath>

namespace Engine::Render
{

namespace
{
// Below this a division by the depth would blow up; such points sit on the camera plane.
constexpr float kMinDepth = 1e-7f;

// Keeps the sign, so a point just behind the camera stays behind: -1e-9 becomes -1e-7, while 0 and
// NaN become 1e-7.
float SafeDepth(float z)
{
    if (std::abs(z) >= kMinDepth)
        return z;
    return z < 0.0f ? -kMinDepth : kMinDepth;
}
} // namespace

Camera::~Camera()
{
    // Repeated here besides OnDisable, since a pointer left in the registry would dangle.
    detail::RemoveLive(detail::DrawRegistry::Get().cameras, this);
}

void Camera::OnEnable()
{
    detail::AddLive(detail::DrawRegistry::Get().cameras, this);
}

void Camera::OnDisable()
{
    detail::RemoveLive(detail::DrawRegistry::Get().cameras, this);
}

// Returns a copy of the list, lowest depth first, so callers may enable or disable cameras while
// going through it. The pointers are not owned.
std::vector<Camera*> Camera::AllEnabled()
{
    const auto& live = detail::DrawRegistry::Get().cameras;
    std::vector<Camera*> cameras;
    if (live.size() <= 1)
    {
        cameras = live;
    }
    else
    {
        // Several cameras: ties in depth go by find order, which only a walk of the world knows.
        for (Camera* c : World::FindAll<Camera>())
            if (c->IsActiveAndEnabled())
                cameras.push_back(c);
    }
    // The sort must be stable to keep find order among equals: depths A=1, B=0, C=1 give B, A, C.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->_depth < b->_depth; });
    return cameras;
}

Camera* Camera::Main()
{
    const auto& live = detail::DrawRegistry::Get().cameras;
    int tagged = 0;
    Camera* only = nullptr;
    for (Camera* c : live)
        if (c->Object().HasTag(kMainCameraTag))
        {
            ++tagged;
            only = c;
        }
    // With no tagged camera this returns null; with one, the costly walk is avoided.
    if (tagged <= 1)
        return only;
    // Several are tagged, so the first enabled one in find order wins.
    for (Camera* c : World::FindAll<Camera>())
        if (c->IsActiveAndEnabled() && c->Object().HasTag(kMainCameraTag))
            return c;
    return nullptr;
}

void Camera::SetFieldOfView(float degrees)
{
    // The tangent of half the angle is 0 at 0 degrees and grows without bound towards 180, so both
    // ends are kept out.
    _fieldOfView = std::clamp(degrees, 0.01f, 179.0f);
}

int Camera::PixelWidth() const
{
    return World::Screen::Width();
}

int Camera::PixelHeight() const
{
    return World::Screen::Height();
}

float Camera::Aspect() const
{
    // The casts matter: 1920 / 1080 is 1 in integers but about 1.78 in floats.
    return static_cast<float>(World::Screen::Width()) / static_cast<float>(World::Screen::Height());
}

Math::Matrix4x4 Camera::CameraToWorldMatrix() const
{
    const World::Transform& t = Transform();
    // Unit scale leaves out the object's own scale, so view depths are world distances.
    return Math::Matrix4x4::TRS(t.Position(), t.Rotation(), Math::Vector3::One());
}

Math::Matrix4x4 Camera::WorldToCameraMatrix() const
{
    return CameraToWorldMatrix().Inverse();
}

// Maps the near plane to -1 and the far plane to 1. With n=1 and f=3 the perspective depth row is
// 2 and -3: z=1 gives (2-3)/1 = -1, and z=3 gives (6-3)/3 = 1.
Math::Matrix4x4 Camera::ProjectionMatrix() const
{
    const float n = _nearClip;
    const float f = _farClip;
    // Equal clip planes would divide by zero, so a tiny range stands in.
    const float range = f - n != 0.0f ? f - n : 1e-6f;
    Math::Matrix4x4 p;
    if (_orthographic)
    {
        // This is half the visible height: a view y equal to it lands on the top edge.
        const float h = _orthographicSize != 0.0f ? _orthographicSize : 1e-6f;
        p(0, 0) = 1.0f / (h * Aspect());
        p(1, 1) = 1.0f / h;
        p(2, 2) = 2.0f / range;
        p(2, 3) = -(f + n) / range;
        p(3, 3) = 1.0f;
        return p;
    }
    // At 90 degrees the half-angle tangent is 1, so the focal factor is 1; at 60 degrees it is
    // about 1.73, which magnifies more.
    const float focal = 1.0f / std::tan(_fieldOfView * Math::Deg2Rad * 0.5f);
    p(0, 0) = focal / Aspect();
    p(1, 1) = focal;
    p(2, 2) = (f + n) / range;
    p(2, 3) = -2.0f * f * n / range;
    // Puts the view depth into w, so the later divide shrinks distant points.
    p(3, 2) = 1.0f;
    return p;
}

// With a 90 degree view on a 200x100 screen, the view point (0, 5, 10) has ny = 5/10 = 0.5 and
// gives (100, 75, 10). Results are not clamped to the screen, and a negative z means the point is
// behind the camera.
Math::Vector3 Camera::WorldToScreen(const Math::Vector3& world) const
{
    const Math::Vector3 v = WorldToCameraMatrix().MultiplyPoint3x4(world);
    const float w = static_cast<float>(PixelWidth());
    const float h = static_cast<float>(PixelHeight());
    float nx = 0.0f;
    float ny = 0.0f;
    if (_orthographic)
    {
        nx = v.x / (_orthographicSize * Aspect());
        ny = v.y / _orthographicSize;
    }
    else
    {
        const float focal = 1.0f / std::tan(_fieldOfView * Math::Deg2Rad * 0.5f);
        const float z = SafeDepth(v.z);
        nx = focal / Aspect() * v.x / z;
        ny = focal * v.y / z;
    }
    return {(nx * 0.5f + 0.5f) * w, (ny * 0.5f + 0.5f) * h, v.z};
}

// Takes pixels back to -1..1 and scales by the view size at that depth: (100, 75) at depth 10 in
// the WorldToScreen example returns (0, 5, 10). In perspective, depth 0 turns every pixel into the
// camera position.
Math::Vector3 Camera::ScreenToView(float x, float y, float depth) const
{
    const float nx = x / static_cast<float>(PixelWidth()) * 2.0f - 1.0f;
    const float ny = y / static_cast<float>(PixelHeight()) * 2.0f - 1.0f;
    if (_orthographic)
        return {nx * _orthographicSize * Aspect(), ny * _orthographicSize, depth};
    const float halfHeight = std::tan(_fieldOfView * Math::Deg2Rad * 0.5f);
    return {nx * halfHeight * Aspect() * depth, ny * halfHeight * depth, depth};
}

// The z of the input is a view depth, as WorldToScreen returns it, not a 0..1 buffer value.
Math::Vector3 Camera::ScreenToWorld(const Math::Vector3& screen) const
{
    return CameraToWorldMatrix().MultiplyPoint3x4(ScreenToView(screen.x, screen.y, screen.z));
}

Math::Ray Camera::ScreenRay(const Math::Vector2& screen) const
{
    const Math::Matrix4x4 toWorld = CameraToWorldMatrix();
    const Math::Vector3 origin = toWorld.MultiplyPoint3x4(ScreenToView(screen.x, screen.y, _nearClip));
    // Orthographic rays are parallel; only their origin depends on the pixel.
    if (_orthographic)
        return Math::Ray(origin, Transform().Forward());
    // A second point one unit deeper on the same pixel gives the direction. Using the camera
    // position instead would fail for a near clip of 0, where the origin is that position.
    const Math::Vector3 far = toWorld.MultiplyPoint3x4(ScreenToView(screen.x, screen.y, _nearClip + 1.0f));
    return Math::Ray(origin, far - origin);
}

const Core::FieldList& Camera::Fields()
{
    using F = Core::FieldFlags;
    constexpr F kBoth = F::Authored | F::Named;
    // Built once, on the first call. The names are separate strings, so renaming a member does not
    // rename its entry.
    static const Core::FieldList list = Core::FieldList::Of<Camera>()
                                            .Add("_fieldOfView", &Camera::_fieldOfView, kBoth)
                                            .Add("_orthographic", &Camera::_orthographic, kBoth)
                                            .Add("_orthographicSize", &Camera::_orthographicSize, kBoth)
                                            .Add("_nearClip", &Camera::_nearClip, kBoth)
                                            .Add("_farClip", &Camera::_farClip, kBoth)
                                            .Add("_clearColor", &Camera::_clearColor, kBoth)
                                            .Add("_clearFlags", &Camera::_clearFlags, kBoth)
                                            .Add("_depth", &Camera::_depth, kBoth)
                                            .Add("_cullingMask", &Camera::_cullingMask, kBoth);
    return list;
}

} // namespace Engine::Render
