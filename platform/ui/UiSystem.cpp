/*
 * Runs the UI's share of each frame through four hooks: event systems, the canvas update, the draw
 * list and the release of painted pixels. The canvas update places the roots, rebuilds dirty
 * layouts and then announces changed rect sizes. For drawing, canvases are sorted into units, and
 * a collector walks each unit's hierarchy, handing alpha and clip down to the children. The
 * collected items then become coloured quads in one shared frame list. Nothing here runs by itself
 * until Install has added the hooks.
 */
#include "platform/ui/UiSystem.h"

#include "platform/engine/AppCallbacks.h"
#include "platform/engine/Find.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Gui.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/PointerModule.h"
#include "platform/ui/RectClip.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiTexture.h"
#include "platform/ui/UiTweenComponentTargets.h"
#include "platform/ui/detail/UiTypes.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI
{

namespace
{
// An id of 0 means the hook was not added yet; HookAlive answers false for it without a lookup.
struct Hooks
{
    World::FrameHookId events = 0;
    World::FrameHookId layout = 0;
    World::FrameHookId render = 0;
    World::FrameHookId release = 0;
};

Hooks& TheHooks()
{
    static Hooks hooks;
    return hooks;
}

// The list is allocated once and not deleted, so references to it stay valid until the process
// ends, whatever the order of static destruction.
UiDrawList& TheFrameList()
{
    static auto* list = new UiDrawList();
    return *list;
}

// A stored id alone proves nothing, because hooks can be removed elsewhere; the id has to be among
// the current ones.
bool HookAlive(World::FrameHookId id)
{
    if (id == 0)
        return false;
    const auto ids = World::FrameHooks::Ids();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The rank is the first sort key in SortedUnits, and rank 0 also tells Visit to set up no screen
// clip.
int ModeRank(const Canvas& root)
{
    switch (root.EffectiveRenderMode())
    {
    case CanvasRenderMode::WorldSpace:
        return 0;
    case CanvasRenderMode::ScreenCamera:
        return 1;
    case CanvasRenderMode::ScreenOverlay:
        return 2;
    }
    return 2;
}

// A canvas whose graphics are drawn as one run: a root, or a nested canvas with its own sorting.
// The walk starts at canvas, while root supplies the render mode. The find field is the index in
// the FindAll result and breaks ties.
struct Unit
{
    Canvas* canvas;
    Canvas* root;
    int rank;
    int layer;
    int order;
    int find;
};

// Gives the axis-aligned box around the four projected corners, so a rotated rect gets a box
// larger than itself: a 100 x 100 square turned by 45 degrees yields about 141 x 141.
Math::Rect ScreenBounds(const UiRect& rect, const Canvas& root)
{
    const auto corners = rect.WorldCorners();
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        const Math::Vector2 p = UiSystem::CanvasToScreen(root, corners[static_cast<std::size_t>(k)]);
        // The first corner sets all four limits. Starting from the zeros instead would stretch the
        // box to the screen origin.
        x0 = k == 0 ? p.x : std::min(x0, p.x);
        y0 = k == 0 ? p.y : std::min(y0, p.y);
        x1 = k == 0 ? p.x : std::max(x1, p.x);
        y1 = k == 0 ? p.y : std::max(y1, p.y);
    }
    return Math::Rect::MinMaxRect(x0, y0, x1, y1);
}

Math::Rect Intersect(const Math::Rect& a, const Math::Rect& b)
{
    const float x0 = std::max(a.XMin(), b.XMin());
    const float y0 = std::max(a.YMin(), b.YMin());
    // The far edge is kept from falling below the near one, so rects that do not meet give an
    // empty rect. Spans 0..10 and 20..30 give x0 = 20 and min(10, 30) = 10, which is raised to 20:
    // width 0.
    const float x1 = std::max(x0, std::min(a.XMax(), b.XMax()));
    const float y1 = std::max(y0, std::min(a.YMax(), b.YMax()));
    return Math::Rect::MinMaxRect(x0, y0, x1, y1);
}

class Collector
{
  public:
    explicit Collector(std::vector<UiDrawItem>& out) : _out(out) {}

    void RunUnit(const Unit& unit)
    {
        World::SceneObject& start = unit.canvas->Object();
        // A unit may start deep inside a tree, so the alpha of the groups above is fetched here.
        // It is taken from the parent because Visit multiplies in the start object's own groups;
        // taking it from the start would count them twice.
        float alpha = 1.0f;
        if (World::Transform* parent = start.Transform().Parent())
            alpha = UiGroup::CombinedAlpha(parent->Object());
        _unit = &unit;
        Visit(start, alpha, false, {}, unit.canvas);
    }

  private:
    // Alpha, clip and nearest canvas are passed by value, so what one child changes reaches its
    // own descendants but not its siblings.
    void Visit(World::SceneObject& object, float alpha, bool clipped, Math::Rect clip, Canvas* nearest)
    {
        if (!object.ActiveInHierarchy())
            return;
        if (Canvas* canvas = object.GetComponent<Canvas>())
        {
            // A nested canvas with its own sorting has a unit of its own; walking into it here
            // would collect its graphics twice.
            if (canvas != _unit->canvas && canvas->OwnSorting())
                return;
            // A disabled canvas hides its whole subtree, not just the graphics on its own object.
            if (!canvas->Enabled())
                return;
            nearest = canvas;
        }
        float groupAlpha = 1.0f;
        bool ignoreParents = false;
        for (UiGroup* group : object.GetComponents<UiGroup>())
        {
            if (!group->Enabled())
                continue;
            groupAlpha *= group->Alpha();
            ignoreParents = ignoreParents || group->IgnoreParentGroups();
        }
        // Groups on the same object multiply, and one that ignores its parents drops the inherited
        // value for all of them. With 0.5 inherited and 0.4 here the result is 0.2, or 0.4 when
        // parents are ignored.
        alpha = ignoreParents ? groupAlpha : alpha * groupAlpha;

        bool hidesOwnGraphic = false;
        const Mask* mask = object.GetComponent<Mask>();
        const RectClip* rectClip = object.GetComponent<RectClip>();
        const bool clips = (mask != nullptr && mask->Enabled()) || (rectClip != nullptr && rectClip->Enabled());
        if (mask != nullptr && mask->Enabled() && !mask->ShowMaskImage())
            hidesOwnGraphic = true;

        for (Graphic* graphic : object.GetComponents<Graphic>())
        {
            if (!graphic->Enabled())
                continue;
            UiDrawItem item;
            item.graphic = graphic;
            item.canvas = nearest;
            item.root = _unit->root;
            item.visible = !hidesOwnGraphic;
            item.alpha = alpha;
            // A mask's own graphic is not clipped by its own rect.
            item.clipped = clipped;
            item.clip = clip;
            // The output vector is shared by all units of a collection, so this index counts on
            // across canvases.
            item.order = static_cast<int>(_out.size());
            _out.push_back(item);
        }
        // The clip is narrowed after the object's own graphics were added, so it applies to the
        // children only. World-space units have no screen rect to clip to. The object's transform
        // must be a UiRect for the cast.
        if (clips && _unit->rank != 0)
        {
            const Math::Rect bounds = ScreenBounds(static_cast<const UiRect&>(object.Transform()), *_unit->root);
            clip = clipped ? Intersect(clip, bounds) : bounds;
            clipped = true;
        }
        World::Transform& t = object.Transform();
        for (int i = 0; i < t.ChildCount(); ++i)
            Visit(t.GetChild(i).Object(), alpha, clipped, clip, nearest);
    }

    std::vector<UiDrawItem>& _out;
    const Unit* _unit = nullptr;
};

std::vector<Unit> SortedUnits()
{
    std::vector<Unit> units;
    if (Canvas::LiveCount() == 0)
        return units;
    const std::vector<Canvas*> canvases = World::FindAll<Canvas>();
    for (std::size_t i = 0; i < canvases.size(); ++i)
    {
        Canvas* canvas = canvases[i];
        // Other nested canvases are reached by the walk of the unit that contains them.
        if (!canvas->IsRoot() && !canvas->OwnSorting())
            continue;
        if (!canvas->IsEffectivelyEnabled())
            continue;
        Canvas& root = canvas->RootCanvas();
        units.push_back(
            {canvas, &root, ModeRank(root), canvas->SortingLayer(), canvas->SortingOrder(), static_cast<int>(i)});
    }
    // Rank outweighs the canvas's own numbers: an overlay canvas with order -5 still comes after a
    // world canvas with order 10. The find index makes the order of equal canvases definite.
    std::stable_sort(units.begin(), units.end(),
                     [](const Unit& a, const Unit& b)
                     {
                         if (a.rank != b.rank)
                             return a.rank < b.rank;
                         if (a.layer != b.layer)
                             return a.layer < b.layer;
                         if (a.order != b.order)
                             return a.order < b.order;
                         return a.find < b.find;
                     });
    return units;
}

// Parents are told before their children. Inactive subtrees are skipped with their record
// untouched, so a size that changed meanwhile is announced on the first update after they become
// active.
void NotifySizes(World::SceneObject& object)
{
    if (!object.ActiveInHierarchy())
        return;
    if (auto* rect = dynamic_cast<UiRect*>(&object.Transform()))
    {
        const Math::Vector2 size = rect->Size();
        auto& notified = rect->NotifiedSize();
        if (!notified || !(notified->x == size.x && notified->y == size.y))
        {
            // The record is written before the callbacks, so a canvas update started inside a
            // handler does not announce the same size again. A rect without a record is announced
            // whatever its size.
            notified = size;
            for (World::Component* component : object.Components())
                if (component->IsActiveAndEnabled())
                    World::AppCallbacks::SendRectSizeChanged(*component);
        }
    }
    World::Transform& t = object.Transform();
    for (int i = 0; i < t.ChildCount(); ++i)
        NotifySizes(t.GetChild(i).Object());
}
} // namespace

// Each hook is checked separately, so a repeated call adds only those that are gone and does not
// run a step twice per frame.
void UiSystem::Install()
{
    detail::RegisterUiTypes();
    UiTweenComponentTargets::Register();
    Hooks& hooks = TheHooks();
    if (!HookAlive(hooks.events))
        hooks.events = World::FrameHooks::Add(World::FramePhase::UiEvents, [] { detail::RunEventSystems(); });
    if (!HookAlive(hooks.layout))
        hooks.layout = World::FrameHooks::Add(World::FramePhase::UiLayout, [] { UpdateCanvases(); });
    // BuildDrawList clears the shared list, so it has to run before the immediate-mode GUI adds
    // its quads.
    if (!HookAlive(hooks.render))
        hooks.render = World::FrameHooks::Add(
            World::FramePhase::Render, [] { BuildDrawList(TheFrameList()); }, -1000);
    // By the end of a frame the renderer has uploaded what it drew: the pictures painted for it need no CPU copy.
    if (!HookAlive(hooks.release))
        hooks.release =
            World::FrameHooks::Add(World::FramePhase::EndOfFrame, [] { UiTexture::ReleasePaintedPixels(); });
}

// The passes are separate on purpose: every root is placed before any layout is rebuilt, and all
// layouts are done before sizes are announced, so a handler does not see another canvas half
// updated.
void UiSystem::UpdateCanvases()
{
    // Selectables are refreshed even when there is no canvas to update.
    if (Canvas::LiveCount() == 0)
    {
        Selectable::RefreshAll();
        return;
    }
    const std::vector<Canvas*> canvases = World::FindAll<Canvas>();
    for (Canvas* canvas : canvases)
        if (canvas->IsRoot())
            canvas->PlaceRoot();
    for (Canvas* canvas : canvases)
        if (canvas->IsRoot())
            LayoutGroup::RebuildDirtyBelow(canvas->Object());
    for (Canvas* canvas : canvases)
        if (canvas->IsRoot())
            NotifySizes(canvas->Object());
    Selectable::RefreshAll();
}

std::vector<UiDrawItem> UiSystem::CollectDrawItems()
{
    std::vector<UiDrawItem> items;
    Collector collector(items);
    for (const Unit& unit : SortedUnits())
        collector.RunUnit(unit);
    return items;
}

// Depth is dropped in both cases. A root that reports ScreenCamera must have a camera.
Math::Vector2 UiSystem::CanvasToScreen(const Canvas& root, const Math::Vector3& world)
{
    if (root.EffectiveRenderMode() == CanvasRenderMode::ScreenCamera)
    {
        const Math::Vector3 screen = root.Camera()->WorldToScreen(world);
        return {screen.x, screen.y};
    }
    return {world.x, world.y};
}

// Only the x scale counts, and its sign is ignored so mirrored graphics get a positive density. In
// camera mode the root's own scale is divided out: scale factor 1.5, graphic scale 0.02 and root
// scale 0.01 give 3. A root scale of 0 skips the division.
float UiSystem::PixelsPerUnit(const Graphic& graphic, const Canvas& root)
{
    const float graphicScale = std::fabs(graphic.Transform().LossyScale().x);
    switch (root.EffectiveRenderMode())
    {
    case CanvasRenderMode::ScreenOverlay:
        return graphicScale;
    case CanvasRenderMode::ScreenCamera:
    {
        const float rootScale = std::fabs(root.Transform().LossyScale().x);
        return rootScale > 0.0f ? root.ScaleFactor() * graphicScale / rootScale : graphicScale;
    }
    case CanvasRenderMode::WorldSpace:
        return root.PixelsPerUnit() * graphicScale;
    }
    return graphicScale;
}

void UiSystem::BuildDrawList(UiDrawList& out)
{
    out.Clear();
    UiMesh mesh;
    for (const UiDrawItem& item : CollectDrawItems())
    {
        if (!item.visible || item.alpha <= 0.0f)
            continue;
        Graphic& graphic = *item.graphic;
        // One mesh serves all graphics; without the clear, the previous graphic's quads would be
        // drawn again.
        mesh.quads.clear();
        UiMeshContext context;
        context.pixelsPerUnit = PixelsPerUnit(graphic, *item.root);
        graphic.BuildMesh(mesh, context);
        if (mesh.quads.empty())
            continue;
        const bool world = item.root->EffectiveRenderMode() == CanvasRenderMode::WorldSpace;
        const Math::Matrix4x4& toWorld = graphic.Transform().LocalToWorldMatrix();
        Math::Color tint = graphic.Tint();
        // Group alpha scales the tint's alpha only: 0.8 under a group alpha of 0.5 becomes 0.4.
        tint.a *= item.alpha;
        for (const UiQuad& quad : mesh.quads)
        {
            // The test follows the conversion to bytes, so quads too faint to show in 8 bits are
            // dropped as well.
            const Math::Color32 color(quad.color * tint);
            if (color.a == 0)
                continue;
            UiVertex corners[4];
            for (int k = 0; k < 4; ++k)
            {
                // Mesh corners lie in the graphic's local plane at z = 0. World canvases keep the
                // transformed depth, while screen canvases are flattened to z = 0.
                const Math::Vector3 p = toWorld.MultiplyPoint3x4({quad.corners[k].x, quad.corners[k].y, 0.0f});
                if (world)
                {
                    corners[k].position = p;
                }
                else
                {
                    const Math::Vector2 s = CanvasToScreen(*item.root, p);
                    corners[k].position = {s.x, s.y, 0.0f};
                }
                corners[k].uv = quad.uvs[k];
                corners[k].color = color;
            }
            // Clip rects are in screen pixels, so they are not applied to quads given in world
            // space.
            out.AddQuad(corners, quad.texture, item.clipped && !world, item.clip,
                        world ? UiDrawSpace::World : UiDrawSpace::Screen);
        }
    }
}

void UiSystem::ResetForTests()
{
    PointerModule::SetKeysCaptured(false);
    TextEditing::ResetForTests();
    Clipboard::ResetForTests();
    Gui::ResetForTests();
    // The list is emptied rather than replaced, so references from FrameDrawList stay valid.
    TheFrameList().Clear();
}

UiDrawList& UiSystem::FrameDrawList()
{
    return TheFrameList();
}

} // namespace Engine::UI
