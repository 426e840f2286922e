/*
 * Scrolls a content rect vertically inside a view by dragging, wheel, inertia or a set fraction.
 * Positions are compared along y in the view's local space, and movement goes through
 * MoveContent(), which converts it to the content's anchor offset. User input is followed by a
 * clamp to the view and a change check. The late update measures speed during a drag, spends it as
 * a glide afterwards and keeps the content within its limits.
 */
#include "platform/ui/ScrollView.h"

#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/math/Scalar.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UiUtility.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI
{

UiRect& ScrollView::ViewRect() const
{
    UiRect* viewport = _viewport.Get();
    return viewport != nullptr ? *viewport : Rect();
}

// Converts the content's four corners into view space, so its own scale or rotation is accounted
// for. False, with the outputs untouched, when there is no content.
bool ScrollView::Bounds(float& contentMin, float& contentMax, float& viewMin, float& viewMax) const
{
    const UiRect* content = _content.Get();
    if (content == nullptr)
        return false;
    const UiRect& view = ViewRect();
    const auto corners = content->WorldCorners();
    contentMin = contentMax = view.WorldToLocalPoint(corners[0]).y;
    for (const auto& corner : corners)
    {
        const float y = view.WorldToLocalPoint(corner).y;
        contentMin = std::min(contentMin, y);
        contentMax = std::max(contentMax, y);
    }
    const Math::Rect r = view.Rect();
    viewMin = r.y;
    viewMax = r.y + r.height;
    return true;
}

// Returns the move that brings the content back within its limits, 0 when it is there already.
// With a view of 0 to 100, content at -150 to 50 gives 50, and content at 30 to 230 gives -30.
float ScrollView::ClampOffset() const
{
    float cMin = 0.0f;
    float cMax = 0.0f;
    float vMin = 0.0f;
    float vMax = 0.0f;
    if (!Bounds(cMin, cMax, vMin, vMax))
        return 0.0f;
    // Content shorter than the view stays at the top.
    if (cMax - cMin <= vMax - vMin)
        return vMax - cMax;
    if (cMax < vMax)
        return vMax - cMax;
    if (cMin > vMin)
        return vMin - cMin;
    return 0.0f;
}

// dy is in view units, while the anchor offset is in the parent's. Converting two points and
// subtracting them cancels the translation and keeps scale and rotation: under a parent scaled
// twice as large as the view, 10 becomes 5.
void ScrollView::MoveContent(float dy)
{
    UiRect* content = _content.Get();
    if (content == nullptr || dy == 0.0f)
        return;
    const UiRect& view = ViewRect();
    World::Transform* parent = content->Parent();
    Math::Vector3 a = view.LocalToWorldPoint({0.0f, 0.0f, 0.0f});
    Math::Vector3 b = view.LocalToWorldPoint({0.0f, dy, 0.0f});
    if (parent != nullptr)
    {
        a = parent->WorldToLocalPoint(a);
        b = parent->WorldToLocalPoint(b);
    }
    Math::Vector2 offset = content->AnchorOffset();
    offset.x += b.x - a.x;
    offset.y += b.y - a.y;
    content->SetAnchorOffset(offset);
}

// 1 is the top and 0 the bottom. With a view of 0 to 100 and content 300 high, the range is 200,
// so a content bottom at -50 gives 0.25. Content that fits, or none, counts as the top.
float ScrollView::VerticalFraction() const
{
    float cMin = 0.0f;
    float cMax = 0.0f;
    float vMin = 0.0f;
    float vMax = 0.0f;
    if (!Bounds(cMin, cMax, vMin, vMax))
        return 1.0f;
    const float range = (cMax - cMin) - (vMax - vMin);
    if (range <= 0.0f)
        return 1.0f;
    return Math::Clamp01((vMin - cMin) / range);
}

void ScrollView::SetVerticalFraction(float fraction)
{
    float cMin = 0.0f;
    float cMax = 0.0f;
    float vMin = 0.0f;
    float vMax = 0.0f;
    if (!Bounds(cMin, cMax, vMin, vMax))
        return;
    const float range = (cMax - cMin) - (vMax - vMin);
    if (range <= 0.0f)
        return;
    // The inverse of VerticalFraction(): 0.25 of a range of 200 puts the content's bottom 50 below
    // the view's.
    const float desiredMin = vMin - Math::Clamp01(fraction) * range;
    MoveContent(desiredMin - cMin);
    // Any glide under way would carry the content off the position just set.
    _velocity = 0.0f;
    NotifyIfMoved();
}

void ScrollView::NotifyIfMoved()
{
    const float fraction = VerticalFraction();
    if (fraction != _lastFraction)
    {
        // A negative last fraction marks a view just enabled: the first check records the position
        // without telling listeners.
        const bool first = _lastFraction < 0.0f;
        _lastFraction = fraction;
        if (!first)
            _onValueChanged.Invoke(fraction);
    }
}

// Pressing stops a glide at once, before any drag begins.
void ScrollView::OnInitializePotentialDrag(PointerEventData& data)
{
    if (data.button == PointerButton::Left)
        _velocity = 0.0f;
}

void ScrollView::OnBeginDrag(PointerEventData& data)
{
    if (data.button != PointerButton::Left || _content.Get() == nullptr)
        return;
    Math::Vector2 local;
    const UiRect& view = ViewRect();
    if (!UiUtility::ScreenToLocal(view, data.position, UiUtility::CameraFor(view), local))
        return;
    _pointerStart = local.y;
    float cMin = 0.0f;
    float cMax = 0.0f;
    float vMin = 0.0f;
    float vMax = 0.0f;
    Bounds(cMin, cMax, vMin, vMax);
    // Pointer and content top are both kept in view space, so OnDrag() can simply add their
    // difference.
    _contentStart = cMax;
    _lastContentY = cMax;
    _dragging = true;
}

void ScrollView::OnDrag(PointerEventData& data)
{
    if (!_dragging || data.button != PointerButton::Left)
        return;
    Math::Vector2 local;
    const UiRect& view = ViewRect();
    if (!UiUtility::ScreenToLocal(view, data.position, UiUtility::CameraFor(view), local))
        return;
    float cMin = 0.0f;
    float cMax = 0.0f;
    float vMin = 0.0f;
    float vMax = 0.0f;
    Bounds(cMin, cMax, vMin, vMax);
    // Measured from the start of the drag, not from the last event, so clamping and rounding do
    // not add up. With the content top at 100 and the pointer at 40 on start, a pointer at 70 asks
    // for a top of 130.
    const float target = _contentStart + (local.y - _pointerStart);
    MoveContent(target - cMax);
    MoveContent(ClampOffset());
    NotifyIfMoved();
}

// The velocity is left as it is, for OnLateUpdate() to glide on.
void ScrollView::OnEndDrag(PointerEventData& data)
{
    if (data.button == PointerButton::Left)
        _dragging = false;
}

void ScrollView::OnScroll(PointerEventData& data)
{
    // The stronger axis wins, so a sideways wheel scrolls too; on a tie the vertical one counts.
    float delta = data.scrollDelta.y;
    if (std::fabs(data.scrollDelta.x) > std::fabs(delta))
        delta = data.scrollDelta.x;
    // Wheel up shows what is above: the content moves down.
    MoveContent(-delta * _scrollSensitivity);
    MoveContent(ClampOffset());
    _velocity = 0.0f;
    NotifyIfMoved();
}

void ScrollView::OnEnable()
{
    _dragging = false;
    _velocity = 0.0f;
    _lastFraction = -1.0f;
}

void ScrollView::OnLateUpdate()
{
    if (_content.Get() == nullptr)
        return;
    const float dt = World::Time::UnscaledDelta();
    float cMin = 0.0f;
    float cMax = 0.0f;
    float vMin = 0.0f;
    float vMax = 0.0f;
    Bounds(cMin, cMax, vMin, vMax);
    if (_dragging)
    {
        if (dt > 0.0f)
        {
            const float measured = (cMax - _lastContentY) / dt;
            // Blends the measured speed in gradually, so one uneven frame does not decide the
            // glide: a frame of 0.02 s moves the velocity a fifth of the way.
            _velocity = Math::Lerp(_velocity, measured, dt * 10.0f);
        }
    }
    else if (_inertia && _velocity != 0.0f && dt > 0.0f)
    {
        // The power of dt makes the slowdown independent of frame rate: at a rate of 0.1, a
        // velocity of 1000 is 100 after one second, however many frames that took.
        _velocity *= std::pow(_decelerationRate, dt);
        // Decay alone would only creep towards zero, so a speed below 1 unit per second ends the
        // glide.
        if (std::fabs(_velocity) < 1.0f)
            _velocity = 0.0f;
        MoveContent(_velocity * dt);
        const float offset = ClampOffset();
        if (offset != 0.0f)
        {
            MoveContent(offset);
            // The glide ran into a limit; keeping the speed would push against it every frame.
            _velocity = 0.0f;
        }
    }
    else if (!_inertia)
    {
        _velocity = 0.0f;
    }
    // Also runs with no motion, because content or view may have changed size since the last
    // frame.
    if (!_dragging)
        MoveContent(ClampOffset());
    // Measured again after the moves, so the next frame's speed starts from where the content
    // really ended up.
    Bounds(cMin, cMax, vMin, vMax);
    _lastContentY = cMax;
    NotifyIfMoved();
}

const Core::FieldList& ScrollView::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<ScrollView>()
            .Add("_content", &ScrollView::_content, Core::FieldFlags::Authored)
            .Add("_viewport", &ScrollView::_viewport, Core::FieldFlags::Authored)
            .Add("_inertia", &ScrollView::_inertia, Core::FieldFlags::Authored)
            .Add("_decelerationRate", &ScrollView::_decelerationRate, Core::FieldFlags::Authored)
            .Add("_scrollSensitivity", &ScrollView::_scrollSensitivity, Core::FieldFlags::Authored)
            .Add("_onValueChanged", &ScrollView::_onValueChanged, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
