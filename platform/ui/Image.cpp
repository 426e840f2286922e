/*
 * Builds the geometry of an image that shows a sprite whole or partly filled, optionally at the
 * sprite's own aspect ratio. BuildMesh takes its rectangle from DrawRect and emits one quad for
 * simple or full images, a cropped quad for horizontal and vertical fills, or leaves the work to
 * BuildRadial, which makes a triangle fan around a pivot. Positions and texture coordinates are
 * cut in the same proportion, so a partial fill uncovers the picture instead of squeezing it.
 * Without a sprite the same shapes are drawn untextured.
 */
#include "platform/ui/Image.h"

#include "platform/core/Fields.h"
#include "platform/math/Scalar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Engine::UI
{

namespace
{
// Where the ray from p at angle a (degrees) leaves the rect; p lies inside or on it.
Math::Vector2 RayExit(const Math::Rect& r, const Math::Vector2& p, float degrees)
{
    const float dx = std::cos(degrees * Math::Deg2Rad);
    const float dy = std::sin(degrees * Math::Deg2Rad);
    // t is the distance to the nearest side the ray faces. From the centre of a 100 by 50
    // rectangle at 0 degrees it is 50, the middle of the right side. Direction components near
    // zero are skipped, since cosine and sine in floats rarely hit exactly zero and dividing by
    // them would give huge distances.
    float t = std::numeric_limits<float>::max();
    if (dx > 1e-6f)
        t = std::min(t, (r.x + r.width - p.x) / dx);
    if (dx < -1e-6f)
        t = std::min(t, (r.x - p.x) / dx);
    if (dy > 1e-6f)
        t = std::min(t, (r.y + r.height - p.y) / dy);
    if (dy < -1e-6f)
        t = std::min(t, (r.y - p.y) / dy);
    if (t == std::numeric_limits<float>::max())
        t = 0.0f;
    return {p.x + dx * t, p.y + dy * t};
}

Math::Vector2 UvAt(const Math::Rect& rect, const Math::Rect& uv, const Math::Vector2& p)
{
    // A rectangle without width or height maps to the lower texture edge instead of dividing by
    // zero.
    const float fx = rect.width != 0.0f ? (p.x - rect.x) / rect.width : 0.0f;
    const float fy = rect.height != 0.0f ? (p.y - rect.y) / rect.height : 0.0f;
    return {uv.x + uv.width * fx, uv.y + uv.height * fy};
}

// Angle from `from` going in sweep's direction to `to`, in [0, 360).
float SweptTo(float from, float to, float direction)
{
    // Clockwise (direction -1) from 90 to 0 gives 90, while from 90 to 180 gives -90. fmod keeps
    // the negative sign, so a full turn is added to make 270.
    float d = (to - from) * direction;
    d = std::fmod(d, 360.0f);
    if (d < 0.0f)
        d += 360.0f;
    return d;
}
} // namespace

void Image::SetFill(float fill)
{
    _fill = Math::Clamp01(fill);
}

Math::Rect Image::DrawRect() const
{
    Math::Rect rect = Rect().Rect();
    const Sprite* sprite = _sprite.Get();
    if (!_preserveAspect || sprite == nullptr || sprite->Rect().height <= 0.0f || rect.height <= 0.0f)
        return rect;
    const float spriteRatio = sprite->Rect().width / sprite->Rect().height;
    const float rectRatio = rect.width / rect.height;
    const Math::Vector2 pivot = Rect().Pivot();
    // A sprite wider in proportion than the rectangle keeps the full width and loses height. A 200
    // by 100 sprite in a 100 by 100 rectangle gets height 50, and the pivot shares out the 50 left
    // over: pivot y 0.5 moves the image up by 25.
    if (spriteRatio > rectRatio)
    {
        const float height = rect.width / spriteRatio;
        rect.y += (rect.height - height) * pivot.y;
        rect.height = height;
    }
    else
    {
        const float width = rect.height * spriteRatio;
        rect.x += (rect.width - width) * pivot.x;
        rect.width = width;
    }
    return rect;
}

void Image::BuildMesh(UiMesh& mesh, const UiMeshContext& context)
{
    (void)context;
    const Sprite* sprite = _sprite.Get();
    const UiTexture* texture = sprite != nullptr ? sprite->Texture() : nullptr;
    const Math::Rect uv = sprite != nullptr ? sprite->UvRect() : Math::Rect{0.0f, 0.0f, 1.0f, 1.0f};
    const Math::Rect rect = DrawRect();
    if (_type == ImageType::Simple || _fill >= 1.0f)
    {
        mesh.AddRect(rect, uv, Color(), texture);
        return;
    }
    if (_fill <= 0.0f)
        return;
    if (_fillMethod == FillMethod::Horizontal)
    {
        Math::Rect part = rect;
        part.width = rect.width * _fill;
        // Filling from the right moves the rectangle and the texture window together: a fill of
        // 0.25 on a width of 200 draws 50 units starting at x + 150. Other origin values fill from
        // the left.
        if (_fillOrigin == static_cast<int>(FillOriginHorizontal::Right))
            part.x = rect.x + rect.width - part.width;
        Math::Rect partUv = uv;
        partUv.width = uv.width * _fill;
        if (_fillOrigin == static_cast<int>(FillOriginHorizontal::Right))
            partUv.x = uv.x + uv.width - partUv.width;
        mesh.AddRect(part, partUv, Color(), texture);
        return;
    }
    if (_fillMethod == FillMethod::Vertical)
    {
        Math::Rect part = rect;
        part.height = rect.height * _fill;
        if (_fillOrigin == static_cast<int>(FillOriginVertical::Top))
            part.y = rect.y + rect.height - part.height;
        Math::Rect partUv = uv;
        partUv.height = uv.height * _fill;
        if (_fillOrigin == static_cast<int>(FillOriginVertical::Top))
            partUv.y = uv.y + uv.height - partUv.height;
        mesh.AddRect(part, partUv, Color(), texture);
        return;
    }
    BuildRadial(mesh, rect, uv, texture);
}

void Image::BuildRadial(UiMesh& mesh, const Math::Rect& rect, const Math::Rect& uv, const UiTexture* texture) const
{
    const float x0 = rect.x;
    const float y0 = rect.y;
    const float x1 = rect.x + rect.width;
    const float y1 = rect.y + rect.height;
    const float cx = (x0 + x1) * 0.5f;
    const float cy = (y0 + y1) * 0.5f;
    Math::Vector2 pivot{cx, cy};
    float inward = 0.0f;
    float half = 180.0f;
    // The origin is a plain integer whose meaning depends on the fill method; clamping keeps it
    // inside the four-entry tables below.
    const int origin = std::clamp(_fillOrigin, 0, 3);
    if (_fillMethod == FillMethod::Radial90)
    {
        // The pivot is a corner, in the order bottom-left, top-left, top-right, bottom-right, and
        // each direction points diagonally into the rectangle with 45 degrees to either side.
        const Math::Vector2 corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        const float directions[4] = {45.0f, -45.0f, -135.0f, 135.0f};
        pivot = corners[origin];
        inward = directions[origin];
        half = 45.0f;
    }
    else if (_fillMethod == FillMethod::Radial180)
    {
        // The pivot is the middle of the bottom, left, top or right edge, looking straight across
        // with 90 degrees to either side.
        const Math::Vector2 edges[4] = {{cx, y0}, {x0, cy}, {cx, y1}, {x1, cy}};
        const float directions[4] = {90.0f, 0.0f, -90.0f, 180.0f};
        pivot = edges[origin];
        inward = directions[origin];
        half = 90.0f;
    }
    else
    {
        // The pivot stays at the centre and the origin picks where the sweep begins: down, right,
        // up, left. Unlike the edge table above, index 1 is right here and 3 is left.
        const float directions[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
        inward = directions[origin];
        half = 180.0f;
    }
    // Clockwise fills turn towards decreasing angles (y up).
    const float direction = _fillClockwise ? -1.0f : 1.0f;
    // A full turn begins at the chosen direction itself. The narrower fans begin half their angle
    // before it: a clockwise Radial90 from the bottom-left starts at 45 + 45 = 90 degrees and
    // reaches 0 when full.
    float start = inward;
    if (_fillMethod != FillMethod::Radial360)
        start = inward - direction * half;
    const float sweep = 2.0f * half * _fill;

    // Collects the outline from the start ray to the end ray. Rectangle corners passed on the way
    // must be included, or a triangle would cut straight across them.
    std::vector<Math::Vector2> boundary;
    boundary.push_back(RayExit(rect, pivot, start));
    struct CornerAt
    {
        float swept;
        Math::Vector2 point;
    };
    std::vector<CornerAt> passed;
    for (const Math::Vector2& corner :
         {Math::Vector2{x0, y0}, Math::Vector2{x0, y1}, Math::Vector2{x1, y1}, Math::Vector2{x1, y0}})
    {
        const Math::Vector2 d = corner - pivot;
        // In a Radial90 fill the pivot is itself a corner, which has no angle as seen from the
        // pivot.
        if (d.SqrMagnitude() < 1e-12f)
            continue;
        const float angle = std::atan2(d.y, d.x) * Math::Rad2Deg;
        const float swept = SweptTo(start, angle, direction);
        // Corners lying on the first or last ray are left out, because RayExit already supplies
        // those points and a repeat would add an empty triangle.
        if (swept > 1e-4f && swept < sweep - 1e-4f)
            passed.push_back({swept, corner});
    }
    // The loop visits corners in a fixed order, but the fan needs them in sweep order. On a
    // square, a clockwise Radial360 from the top at half fill passes the top-right corner at 45
    // degrees and the bottom-right at 135.
    std::sort(passed.begin(), passed.end(), [](const CornerAt& a, const CornerAt& b) { return a.swept < b.swept; });
    for (const CornerAt& c : passed)
        boundary.push_back(c.point);
    boundary.push_back(RayExit(rect, pivot, start + direction * sweep));

    const Math::Vector2 pivotUv = UvAt(rect, uv, pivot);
    // Each neighbouring pair of outline points forms a triangle with the pivot, so four points
    // make three triangles. Their winding follows the fill direction.
    for (std::size_t i = 0; i + 1 < boundary.size(); ++i)
    {
        const Math::Vector2 points[3] = {pivot, boundary[i], boundary[i + 1]};
        const Math::Vector2 uvs[3] = {pivotUv, UvAt(rect, uv, boundary[i]), UvAt(rect, uv, boundary[i + 1])};
        mesh.AddTriangle(points, uvs, Color(), texture);
    }
}

float Image::PreferredWidth() const
{
    const Sprite* sprite = _sprite.Get();
    // Asks for the sprite's own width; -1 tells layout groups there is no preference.
    return sprite != nullptr ? sprite->Rect().width : -1.0f;
}

float Image::PreferredHeight() const
{
    const Sprite* sprite = _sprite.Get();
    return sprite != nullptr ? sprite->Rect().height : -1.0f;
}

const Core::FieldList& Image::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<Image>()
            .Include<Graphic>()
            .Add("_sprite", &Image::_sprite, Core::FieldFlags::Authored)
            .Add("_type", &Image::_type, Core::FieldFlags::Authored)
            .Add("_fillMethod", &Image::_fillMethod, Core::FieldFlags::Authored)
            .Add("_fillOrigin", &Image::_fillOrigin, Core::FieldFlags::Authored)
            .Add("_fillClockwise", &Image::_fillClockwise, Core::FieldFlags::Authored)
            .Add("_fill", &Image::_fill, Core::FieldFlags::Authored | Core::FieldFlags::Named)
            .Add("_preserveAspect", &Image::_preserveAspect, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
