#pragma once

#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <vector>

namespace Engine::UI
{

class Canvas;
class Graphic;
class UiDrawList;

// One graphic in the frame's UI draw order, with what its ancestors do to it.
struct UiDrawItem
{
    Graphic* graphic = nullptr;
    // The nearest canvas (raycasters answer for the graphics of their own canvas) and the root of its tree.
    Canvas* canvas = nullptr;
    Canvas* root = nullptr;
    // False for a mask's own graphic with ShowMaskImage off: not drawn, still hit.
    bool visible = true;
    // Product of the group alphas above.
    float alpha = 1.0f;
    // Scissor from the masks and rect clips above, in screen pixels.
    bool clipped = false;
    Math::Rect clip;
    // Position in draw order (later = on top).
    int order = 0;
};

// The UI's frame work: the canvas update (root placement, layout groups, size notifications), the draw order and
// the frame's draw list. Install registers the UI types and its frame steps.
class UiSystem
{
  public:
    // Type registrations, the font and style-sheet resources, and the hooks: UiEvents (event system of Current),
    // UiLayout (canvas update) and Render (draw list, before the immediate-mode pass). Idempotent.
    static void Install();

    // Frame step 13 (also Canvas::UpdateAllNow).
    static void UpdateCanvases();
    // Every graphic under an enabled canvas in draw order: root canvases (and nested ones with their own sorting)
    // by render mode (world, camera, overlay), sorting layer, sorting order, find order; hierarchy pre-order inside.
    static std::vector<UiDrawItem> CollectDrawItems();
    // Canvases as draw quads into `out` (cleared first).
    static void BuildDrawList(UiDrawList& out);
    // This frame's list: the canvases (built at the start of the render step), then the immediate-mode GUI.
    static UiDrawList& FrameDrawList();

    // A world point of a canvas tree as screen pixels (overlay: the point itself; camera: through its camera).
    static Math::Vector2 CanvasToScreen(const Canvas& root, const Math::Vector3& world);
    // Screen pixels per local unit of a graphic's transform on its canvas.
    static float PixelsPerUnit(const Graphic& graphic, const Canvas& root);

    // Per-test reset of the UI's global state: captured keys, the text-editing queue, the clipboard, the
    // immediate-mode tint and the frame's draw list (hooks and registrations stay; call Install again after a
    // test host removed hooks).
    static void ResetForTests();
};

} // namespace Engine::UI
