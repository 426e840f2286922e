/*
 * Checks where UI rects end up for given anchors, pivots, offsets and insets, how those values
 * hold when the parent resizes or changes, and when a size change is announced. The layout tests
 * build a root rect of known size, add children through the fixture's helpers and compare the
 * result with numbers worked out by hand. The canvas tests set the screen size instead, so the
 * layout has to run, through UpdateAllNow or Step, before they read anything.
 */
#include "UiTestSupport.h"

#include "platform/engine/AppCallbacks.h"
#include "platform/ui/UiComponent.h"

using namespace Engine;
using Engine::Math::Rect;
using Engine::Math::Vector2;
using Engine::UI::UiRect;

namespace
{
// A failure is reported at the line inside the helper, so `what` has to say which table row or
// step was being checked.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-4) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-4) << what;
}

void ExpectVec(const Math::Vector3& actual, Vector2 expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
}

// Counts OnRectSizeChanged calls.
class SizeWatcher : public UI::UiComponent
{
  public:
    int calls = 0;

  protected:
    void OnRectSizeChanged() override { ++calls; }
};
} // namespace

class UiRectTest : public UiTest
{
};

// Each row follows the same sums: size = anchor span + sizeOffset, local position = the pivot's
// point between the anchors + anchorOffset, and the rect starts at -pivot * size. For "top bar"
// the span is 200 x 0, so the size is 160 x 30 and the position (0, 50) + (0, -10) = (0, 40).
TEST_F(UiRectTest, AnchorsPivotAndOffsetsPlaceTheRectInItsParent)
{
    struct Case
    {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, anchorOffset, sizeOffset;
        // Measured from the child's own pivot, so a pivot of (1, 1) gives a negative x and y.
        // `localPosition` is measured from the parent's centre.
        Rect rect;
        Vector2 localPosition;
    };
    // The parent is 200 x 100 around its centre: its rect is (-100, -50, 200, 100).
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 20}, {-25, -10, 50, 20}, {0, 0}},
        {"bottom-left", {0, 0}, {0, 0}, {0, 0}, {10, 5}, {50, 20}, {0, 0, 50, 20}, {-90, -45}},
        {"top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -5}, {30, 30}, {-30, -30, 30, 30}, {90, 45}},
        {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-100, -50, 200, 100}, {0, 0}},
        {"stretch inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {5, 0}, {-20, -10}, {-90, -45, 180, 90}, {5, 0}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-40, 30}, {-80, -30, 160, 30}, {0, 40}},
        {"middle band", {0.25f, 0.5f}, {0.75f, 0.5f}, {0, 1}, {0, 0}, {0, 40}, {0, -40, 100, 40}, {-50, 0}},
    };
    auto& root = World::SceneObject::Create("Root");
    AsRect(root).SetSizeOffset({200, 100});
    for (const Case& c : cases)
    {
        auto& child = MakeRect(root, c.name);
        UiRect& rect = AsRect(child);
        rect.SetAnchors(c.anchorMin, c.anchorMax);
        rect.SetPivot(c.pivot);
        rect.SetSizeOffset(c.sizeOffset);
        rect.SetAnchorOffset(c.anchorOffset);
        ExpectRect(rect.Rect(), c.rect, c.name);
        ExpectVec(rect.LocalPosition(), c.localPosition, c.name);
        EXPECT_EQ(rect.AnchorOffset(), c.anchorOffset) << c.name;

        // Insets are the corners' offsets from their anchors and round-trip.
        const Vector2 insetMin = rect.InsetMin();
        const Vector2 insetMax = rect.InsetMax();
        // Writing back the values just read must change nothing, although each setter moves one
        // corner on its own. For "stretch inset" they are (15, 5) and (-5, -5): the left edge sits
        // at -100 + 15 = -85 and the right edge at 100 - 5 = 95.
        rect.SetInsetMin(insetMin);
        rect.SetInsetMax(insetMax);
        ExpectRect(rect.Rect(), c.rect, std::string(c.name) + " insets");
    }
}

TEST_F(UiRectTest, InsetsAndStretchToFill)
{
    auto& root = World::SceneObject::Create("Root");
    AsRect(root).SetSizeOffset({200, 100});
    UiRect& rect = AsRect(MakeRect(root, "Child"));
    rect.StretchToFill();
    ExpectRect(rect.Rect(), {-100, -50, 200, 100}, "filled");
    // The corners move to (-90, -30) and (70, 10), which makes the size 160 x 40 and the centre
    // (-10, -10). The size offset is the difference of the insets: (-30 - 10, -40 - 20) = (-40,
    // -60).
    rect.SetInsetMin({10, 20});
    rect.SetInsetMax({-30, -40});
    ExpectRect(rect.Rect(), {-80, -20, 160, 40}, "inset");
    ExpectVec(rect.LocalPosition(), {-10, -10}, "inset centre");
    EXPECT_EQ(rect.SizeOffset(), Vector2(-40, -60));
    // The anchors now span half the parent, 100, and the size offset stays at -40, hence a width
    // of 60.
    rect.SetAnchorMaxX(0.5f);
    EXPECT_NEAR(rect.Rect().width, 60.0f, 1e-4);
}

TEST_F(UiRectTest, ChildrenKeepTheirAnchorOffsetWhenTheParentResizes)
{
    auto& root = World::SceneObject::Create("Root");
    UiRect& parent = AsRect(root);
    parent.SetSizeOffset({200, 100});
    UiRect& corner = AsRect(MakeRect(root, "Corner", {50, 20}));
    corner.SetAnchors({0, 0}, {0, 0});
    corner.SetPivot({0, 0});
    corner.SetAnchorOffset({10, 5});
    UiRect& fill = AsRect(MakeRect(root, "Fill"));
    fill.StretchToFill();
    UiRect& grandchild = AsRect(MakeRect(fill.Object(), "Inner", {10, 10}));
    grandchild.SetAnchors({1, 1}, {1, 1});

    // Only the root is changed; its descendants must follow without a call of their own. The
    // corner's anchor goes to (-200, -100), and the kept offset (10, 5) puts it at (-190, -95).
    // The grandchild hangs from the top right of `fill`, so it moves only if the resize is passed
    // down two levels.
    parent.SetSizeOffset({400, 200});
    ExpectVec(corner.LocalPosition(), {-190, -95}, "corner");
    ExpectRect(fill.Rect(), {-200, -100, 400, 200}, "fill");
    ExpectVec(grandchild.LocalPosition(), {200, 100}, "grandchild");

    // Moving the transform moves the anchor offset.
    corner.SetLocalPosition({0, 0, 0});
    // The anchor is at (-200, -100), so the parent's centre is (200, 100) away from it.
    EXPECT_EQ(corner.AnchorOffset(), Vector2(200, 100));
}

TEST_F(UiRectTest, WorldCornersFollowRotationAndScale)
{
    auto& root = World::SceneObject::Create("Root");
    UiRect& parent = AsRect(root);
    parent.SetSizeOffset({200, 100});
    parent.SetLocalPosition({500, 600, 0});
    parent.SetLocalScale({2, 2, 1});
    parent.SetLocalEulerAngles({0, 0, 90});
    // The result is in world space: scaled, then rotated, then moved by the position (500, 600).
    // Index 0 is the bottom-left corner and index 2 the top-right one, where (100, 50) becomes
    // (200, 100), turns into (-100, 200) and lands at (400, 800).
    const auto corners = parent.WorldCorners();
    // Bottom-left (-100, -50) scaled x2 and turned 90 degrees: (100, -200) from the centre.
    EXPECT_NEAR(corners[0].x, 600, 1e-3);
    EXPECT_NEAR(corners[0].y, 400, 1e-3);
    EXPECT_NEAR(corners[2].x, 400, 1e-3);
    EXPECT_NEAR(corners[2].y, 800, 1e-3);
}

TEST_F(UiRectTest, ReparentingKeepsTheAnchorOffsetOrTheWorldPosition)
{
    auto& a = World::SceneObject::Create("A");
    AsRect(a).SetSizeOffset({200, 100});
    auto& b = World::SceneObject::Create("B");
    AsRect(b).SetSizeOffset({400, 300});
    AsRect(b).SetLocalPosition({1000, 0, 0});

    UiRect& kept = AsRect(MakeRect(a, "Kept", {10, 10}));
    kept.SetAnchors({0, 0}, {0, 0});
    kept.SetAnchorOffset({5, 5});
    // With false the anchor offset is kept and the place follows the new parent: the bottom-left
    // anchor of `b` is (-200, -150), and adding (5, 5) gives (-195, -145).
    kept.SetParent(&AsRect(b), false);
    EXPECT_EQ(kept.AnchorOffset(), Vector2(5, 5));
    ExpectVec(kept.LocalPosition(), {-195, -145}, "local kept");

    UiRect& world = AsRect(MakeRect(a, "World", {10, 10}));
    world.SetAnchors({0, 0}, {0, 0});
    world.SetAnchorOffset({5, 5});
    const auto before = world.Position();
    // With true the world position is kept instead, so the local values have to absorb the new
    // parent's size and position.
    world.SetParent(&AsRect(b), true);
    EXPECT_NEAR(world.Position().x, before.x, 1e-3);
    EXPECT_NEAR(world.Position().y, before.y, 1e-3);
}

TEST_F(UiRectTest, CanvasScalerFactors)
{
    struct Case
    {
        int width, height;
        UI::CanvasScaleMode mode;
        float match;
        float expected;
    };
    // At 2160 x 1920 the width is 2 times the reference and the height 1 times. A match of 0 takes
    // the width, 1 takes the height, and 0.5 gives their geometric mean, the square root of 2.
    const Case cases[] = {
        {1080, 1920, UI::CanvasScaleMode::ScaleWithScreenSize, 0.0f, 1.0f},
        {540, 960, UI::CanvasScaleMode::ScaleWithScreenSize, 0.0f, 0.5f},
        {2160, 1920, UI::CanvasScaleMode::ScaleWithScreenSize, 0.0f, 2.0f},
        {2160, 1920, UI::CanvasScaleMode::ScaleWithScreenSize, 1.0f, 1.0f},
        {2160, 1920, UI::CanvasScaleMode::ScaleWithScreenSize, 0.5f, 1.41421356f},
        {1080, 2400, UI::CanvasScaleMode::ScaleWithScreenSize, 1.0f, 1.25f},
        {720, 1280, UI::CanvasScaleMode::ConstantPixelSize, 0.0f, 2.0f},
    };
    auto& object = MakeCanvas();
    auto* scaler = object.GetComponent<UI::CanvasScaler>();
    auto* canvas = object.GetComponent<UI::Canvas>();
    // This factor counts in ConstantPixelSize mode alone: the last row expects 2, while the first
    // row still expects 1 with the same setting.
    scaler->SetScaleFactor(2.0f);
    for (const Case& c : cases)
    {
        World::Screen::SetSize(c.width, c.height);
        scaler->SetScaleMode(c.mode);
        scaler->SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(scaler->FactorFor(static_cast<float>(c.width), static_cast<float>(c.height)), c.expected, 1e-5)
            << c.width << "x" << c.height << " match " << c.match;
        // Brings the canvas rect up to date without stepping a frame. Its size is then the screen
        // size divided by the factor: 540 x 960 at 0.5 gives 1080 x 1920.
        UI::Canvas::UpdateAllNow();
        const UiRect& rect = canvas->Rect();
        EXPECT_NEAR(rect.Size().x, c.width / c.expected, 1e-2);
        EXPECT_NEAR(rect.Size().y, c.height / c.expected, 1e-2);
        // Overlay canvases: world positions are screen pixels.
        const auto corners = rect.WorldCorners();
        EXPECT_NEAR(corners[0].x, 0.0f, 1e-2);
        EXPECT_NEAR(corners[2].x, static_cast<float>(c.width), 1e-2);
        EXPECT_NEAR(corners[2].y, static_cast<float>(c.height), 1e-2);
    }
}

TEST_F(UiRectTest, SizeChangesAreAnnouncedOnceAfterFirstLayoutAndOnResize)
{
    auto& canvas = MakeCanvas();
    auto& panel = MakeRect(canvas, "Panel");
    AsRect(panel).StretchToFill();
    auto* watcher = panel.AddComponent<SizeWatcher>();
    auto& fixed = MakeRect(canvas, "Fixed", {50, 50});
    auto* fixedWatcher = fixed.AddComponent<SizeWatcher>();
    // The first layout gives each watcher a single call, however many setters ran before it. The
    // three idle frames that follow must add none.
    Step();
    EXPECT_EQ(watcher->calls, 1);
    EXPECT_EQ(fixedWatcher->calls, 1);
    Step(3);
    EXPECT_EQ(watcher->calls, 1);

    // The stretched panel follows the canvas, while the fixed one stays 50 x 50 and must not be
    // told of anything.
    World::Screen::SetSize(1080, 2400);
    Step();
    EXPECT_EQ(watcher->calls, 2);
    EXPECT_EQ(fixedWatcher->calls, 1);
    AsRect(fixed).SetSizeOffset({60, 50});
    Step();
    EXPECT_EQ(fixedWatcher->calls, 2);
}
