/*
 * Works out how canvases nest and fits root canvases to the screen. Walks up the transform parents
 * find the root, the canvas that decides sorting, and any disabled canvas above; the results are
 * not cached, so a changed hierarchy counts from the next call. PlaceRoot combines these answers
 * with the root's scaler to set size, scale, rotation and position. A separate counter tracks live
 * canvases.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/UiSystem.h"

#include <cmath>

namespace Engine::UI
{

namespace
{
// Starts at the parent, so a canvas does not find itself. Objects without a canvas in between are
// passed over.
Canvas* ParentCanvas(const Canvas& canvas)
{
    for (World::Transform* t = canvas.Transform().Parent(); t != nullptr; t = t->Parent())
        if (auto* c = t->Object().GetComponent<Canvas>())
            return c;
    return nullptr;
}

bool Differs(const Math::Vector2& a, const Math::Vector2& b)
{
    return a.x != b.x || a.y != b.y;
}
} // namespace

bool Canvas::IsRoot() const
{
    return ParentCanvas(*this) == nullptr;
}

Canvas& Canvas::RootCanvas() const
{
    const Canvas* c = this;
    while (Canvas* parent = ParentCanvas(*c))
        c = parent;
    return const_cast<Canvas&>(*c);
}

Canvas& Canvas::SortingCanvas() const
{
    const Canvas* c = this;
    while (!c->_ownSorting)
    {
        Canvas* parent = ParentCanvas(*c);
        if (parent == nullptr)
            break;
        c = parent;
    }
    return const_cast<Canvas&>(*c);
}

float Canvas::ScaleFactor() const
{
    // Scalers on nested canvases have no say here: only the root's is read, and a disabled one
    // counts as missing.
    const Canvas& root = RootCanvas();
    if (root._renderMode == CanvasRenderMode::WorldSpace)
        return 1.0f;
    const auto* scaler = root.GetComponent<CanvasScaler>();
    if (scaler == nullptr || !scaler->Enabled())
        return 1.0f;
    return scaler->FactorFor(static_cast<float>(World::Screen::Width()), static_cast<float>(World::Screen::Height()));
}

bool Canvas::IsEffectivelyEnabled() const
{
    for (const Canvas* c = this; c != nullptr; c = ParentCanvas(*c))
        if (!c->Enabled())
            return false;
    return true;
}

CanvasRenderMode Canvas::EffectiveRenderMode() const
{
    const Canvas& root = RootCanvas();
    // This fallback is what lets PlaceRoot dereference Camera() once the effective mode is
    // ScreenCamera.
    if (root._renderMode == CanvasRenderMode::ScreenCamera && root.Camera() == nullptr)
        return CanvasRenderMode::ScreenOverlay;
    return root._renderMode;
}

void Canvas::UpdateAllNow()
{
    UiSystem::UpdateCanvases();
}

void Canvas::PlaceRoot()
{
    if (!IsRoot() || _renderMode == CanvasRenderMode::WorldSpace)
        return;
    const float width = static_cast<float>(World::Screen::Width());
    const float height = static_cast<float>(World::Screen::Height());
    const float scale = ScaleFactor();
    UiRect& rect = Rect();
    // Dividing by the scale makes the rect fill the screen once the scale is applied: a 540 x 960
    // screen at scale 0.5 gives a 1080 x 1920 rect.
    const Math::Vector2 size{width / scale, height / scale};
    // The setters run only on a difference, so placing again on an unchanged screen leaves the
    // rect alone.
    if (Differs(rect.AnchorMin(), {0.0f, 0.0f}) || Differs(rect.AnchorMax(), {0.0f, 0.0f}))
        rect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    if (Differs(rect.Pivot(), {0.5f, 0.5f}))
        rect.SetPivot({0.5f, 0.5f});
    if (Differs(rect.SizeOffset(), size))
        rect.SetSizeOffset(size);

    Math::Vector3 position{width * 0.5f, height * 0.5f, 0.0f};
    Math::Quaternion rotation = Math::Quaternion::Identity();
    float worldScale = scale;
    if (EffectiveRenderMode() == CanvasRenderMode::ScreenCamera)
    {
        IUiCamera& camera = *Camera();
        const Math::Vector3 bottom = camera.ScreenToWorld({width * 0.5f, 0.0f, _planeDistance});
        const Math::Vector3 top = camera.ScreenToWorld({width * 0.5f, height, _planeDistance});
        position = camera.ScreenToWorld({width * 0.5f, height * 0.5f, _planeDistance});
        rotation = camera.CameraTransform().Rotation();
        // The visible world height at the plane distance, divided by the pixel height, gives world
        // units per pixel; times scale, it gives world units per canvas unit. A height of 10 over
        // 1000 pixels at scale 2 gives 0.02.
        worldScale = Math::Vector3::Distance(bottom, top) / height * scale;
    }
    World::Transform& t = Transform();
    const Math::Vector3 parentScale = t.Parent() != nullptr ? t.Parent()->LossyScale() : Math::Vector3::One();
    // A root canvas can still sit under a scaled plain object, so the parent's scale is divided
    // out: a target of 2 under a parent of 4 needs 0.5 locally. A parent scale of zero leaves the
    // value undivided.
    auto divide = [](float a, float b) { return b != 0.0f ? a / b : a; };
    const Math::Vector3 local{divide(worldScale, parentScale.x), divide(worldScale, parentScale.y),
                              divide(worldScale, parentScale.z)};
    if (!(t.LocalScale() == local))
        t.SetLocalScale(local);
    if (!(t.Rotation() == rotation))
        t.SetRotation(rotation);
    // Differences up to 0.0001 are ignored, so rounding in the computed position does not move the
    // canvas.
    if (Math::Vector3::Distance(t.Position(), position) > 1e-4f)
        t.SetPosition(position);
}

namespace
{
int g_liveCanvases = 0;
} // namespace

int Canvas::LiveCount()
{
    return g_liveCanvases;
}

Canvas::~Canvas()
{
    // Only a canvas that went through OnCreate was counted, so one destroyed before that must not
    // lower the count.
    if (_counted)
        --g_liveCanvases;
}

void Canvas::OnCreate()
{
    if (!_counted)
    {
        _counted = true;
        ++g_liveCanvases;
    }
}

void Canvas::OnEnable()
{
    PlaceRoot();
}

const Core::FieldList& Canvas::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<Canvas>()
                                            .Add("_renderMode", &Canvas::_renderMode, Core::FieldFlags::Authored)
                                            .Add("_camera", &Canvas::_camera, Core::FieldFlags::Authored)
                                            .Add("_planeDistance", &Canvas::_planeDistance, Core::FieldFlags::Authored)
                                            .Add("_ownSorting", &Canvas::_ownSorting, Core::FieldFlags::Authored)
                                            .Add("_sortingOrder", &Canvas::_sortingOrder, Core::FieldFlags::Authored)
                                            .Add("_sortingLayer", &Canvas::_sortingLayer, Core::FieldFlags::Authored)
                                            .Add("_pixelsPerUnit", &Canvas::_pixelsPerUnit, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
