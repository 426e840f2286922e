/*
 * Checks what the UI puts on screen: the order, bounds and colours of drawn quads, mask clipping,
 * grid and linear layout, label sizes and overflow, and labels placed in the world. Most tests
 * build canvases and rects, call Step to run a canvas update and then compare the frame's draw
 * list or the rects' sizes with figures worked out by hand. QuadBoxes turns the vertex list into
 * screen bounds, so the checks do not depend on the corner order within a quad. Canvas coordinates
 * grow upwards from the lower left, while immediate GUI rectangles are measured down from the top.
 */
#include "UiTestSupport.h"

#include "platform/engine/Destroy.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Gui.h"
#include "platform/ui/HorizontalLayout.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LayoutHints.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/VerticalLayout.h"

using namespace Engine;
using Engine::Math::Vector2;

namespace
{
struct Box
{
    float x0, y0, x1, y1;
};

// The screen bounds of every quad of the list, in draw order.
std::vector<Box> QuadBoxes(const UI::UiDrawList& list)
{
    std::vector<Box> boxes;
    const auto& v = list.Vertices();
    // Each quad takes four consecutive vertices. Testing q + 3 against the size skips an
    // incomplete tail and, unlike subtracting from an unsigned size, stays correct for an empty
    // list.
    for (std::size_t q = 0; q + 3 < v.size(); q += 4)
    {
        // Starting from the quad's first vertex, rather than from zero, keeps the origin out of
        // the bounds.
        Box b{v[q].position.x, v[q].position.y, v[q].position.x, v[q].position.y};
        for (std::size_t k = q; k < q + 4; ++k)
        {
            b.x0 = std::min(b.x0, v[k].position.x);
            b.y0 = std::min(b.y0, v[k].position.y);
            b.x1 = std::max(b.x1, v[k].position.x);
            b.y1 = std::max(b.y1, v[k].position.y);
        }
        boxes.push_back(b);
    }
    return boxes;
}

class GuiUser : public World::Component
{
  protected:
    void OnImmediateGui() override
    {
        UI::Gui::Box({10, 10, 100, 50}, "Hi");
        // The GUI colour is shared state that outlasts this call, so it is put back after the red
        // texture. The test later expects to read white.
        const Math::Color saved = UI::Gui::Color();
        UI::Gui::SetColor({1, 0, 0, 1});
        UI::Gui::DrawTexture({0, 0, 20, 20}, nullptr);
        UI::Gui::SetColor(saved);
    }
};
} // namespace

class DrawAndLayoutTest : public UiTest
{
};

TEST_F(DrawAndLayoutTest, DrawListPlacesQuadsOnScreenInCanvasOrder)
{
    auto& back = MakeCanvas("Back", 0);
    auto& front = MakeCanvas("Front", 1);
    // The front widget is made first, so the expected order can come only from the canvases'
    // sorting orders and not from creation.
    auto& top = MakeWidget(front, "Top", {540, 960});
    top.SetColor({0, 1, 0, 1});
    auto& bottom = MakeWidget(back, "Bottom", {540, 960}, {400, 200});
    bottom.SetColor({1, 0, 0, 1});
    Step();
    const UI::UiDrawList& list = UI::UiSystem::FrameDrawList();
    auto boxes = QuadBoxes(list);
    ASSERT_EQ(boxes.size(), 2u);
    // The back quad is 400 x 200 around (540, 960), so its left edge is 540 - 200 = 340 and its
    // top 960 + 100 = 1060. The front one is 200 x 100, giving 440 and 910.
    EXPECT_FLOAT_EQ(boxes[0].x0, 340.0f);
    EXPECT_FLOAT_EQ(boxes[0].y1, 1060.0f);
    EXPECT_FLOAT_EQ(boxes[1].x0, 440.0f);
    EXPECT_FLOAT_EQ(boxes[1].y0, 910.0f);
    // Vertex 4 is the first vertex of the second quad, which belongs to the front canvas.
    EXPECT_EQ(list.Vertices()[4].color, (Math::Color32{0, 255, 0, 255}));

    // A smaller screen scales the reference canvas down; group alpha multiplies; a disabled canvas draws nothing.
    World::Screen::SetSize(540, 960);
    front.AddComponent<UI::UiGroup>()->SetAlpha(0.5f);
    Step();
    // The reference taken earlier is read again after each Step, so this relies on the frame list
    // being refilled in place.
    boxes = QuadBoxes(list);
    ASSERT_EQ(boxes.size(), 2u);
    // Half the screen size halves the coordinates: 440 becomes 220 and the top edge of 1010
    // becomes 505.
    EXPECT_FLOAT_EQ(boxes[1].x0, 220.0f);
    EXPECT_FLOAT_EQ(boxes[1].y1, 505.0f);
    // An alpha of 0.5 times 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(list.Vertices()[4].color.a, 128);
    back.GetComponent<UI::Canvas>()->SetEnabled(false);
    Step();
    EXPECT_EQ(QuadBoxes(list).size(), 1u);
}

TEST_F(DrawAndLayoutTest, MasksClipTheirChildrenAndMayHideTheirOwnGraphic)
{
    auto& es = MakeEventSystem();
    auto& canvas = MakeCanvas();
    auto& viewport = MakeWidget(canvas, "Viewport", {540, 960}, {200, 200});
    auto* mask = viewport.Object().AddComponent<UI::Mask>();
    // The position counts from the viewport's lower left corner at (440, 860), so the child is
    // centred on (540, 960). At 400 x 400 it reaches from 340 to 740 and sticks out of the
    // 200-wide mask on both sides.
    auto& child = MakeWidget(viewport.Object(), "Child", {100, 100}, {400, 400});
    (void)child;
    Step();
    const UI::UiDrawList& list = UI::UiSystem::FrameDrawList();
    // The viewport's own graphic is drawn unclipped and its child clipped, and that change of clip
    // state splits the list into two commands.
    ASSERT_EQ(list.Commands().size(), 2u);
    EXPECT_FALSE(list.Commands()[0].clipEnabled);
    ASSERT_TRUE(list.Commands()[1].clipEnabled);
    EXPECT_FLOAT_EQ(list.Commands()[1].clipRect.x, 440.0f);
    EXPECT_FLOAT_EQ(list.Commands()[1].clipRect.width, 200.0f);

    // Clipped-out points do not hit the child.
    auto hits = es.RaycastAll({450, 960});
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().object->Name(), "Child");
    // x = 700 lies inside the child's rectangle, which ends at 740, but outside the mask, which
    // ends at 640.
    hits = es.RaycastAll({700, 960});
    EXPECT_TRUE(hits.empty());

    mask->SetShowMaskImage(false);
    Step();
    // Hiding the mask's graphic drops the viewport's quad and leaves the child's.
    EXPECT_EQ(QuadBoxes(list).size(), 1u);
    EXPECT_EQ(es.RaycastAll({540, 960}).front().object->Name(), "Child");
}

TEST_F(DrawAndLayoutTest, ImmediateGuiDrawsAfterTheCanvasesFromTheTopLeft)
{
    auto& canvas = MakeCanvas();
    MakeWidget(canvas, "Panel", {540, 960});
    World::SceneObject::Create("Overlay").AddComponent<GuiUser>();
    Step();
    const auto boxes = QuadBoxes(UI::UiSystem::FrameDrawList());
    ASSERT_GE(boxes.size(), 4u);
    EXPECT_FLOAT_EQ(boxes[0].x0, 440.0f) << "canvas first";
    EXPECT_FLOAT_EQ(boxes[1].x0, 10.0f);
    // The box starts 10 below the top edge and is 50 high, so in upward coordinates it runs from
    // 1860 to 1910.
    EXPECT_FLOAT_EQ(boxes[1].y0, 1920.0f - 60.0f);
    EXPECT_FLOAT_EQ(boxes[1].y1, 1920.0f - 10.0f);
    const auto& v = UI::UiSystem::FrameDrawList().Vertices();
    // The texture is the last thing GuiUser draws, so the final vertex carries its red.
    EXPECT_EQ(v[v.size() - 1].color, (Math::Color32{255, 0, 0, 255}));
    EXPECT_EQ(UI::Gui::Color(), Math::Color::White());
}

TEST_F(DrawAndLayoutTest, GridLayoutFillsCellsFromItsStartCorner)
{
    struct Case
    {
        const char* name;
        UI::GridCorner corner;
        UI::GridAxis axis;
        UI::GridConstraint constraint;
        int child;
        Vector2 centre;
    };
    // Centres are relative to the middle of the 400 x 400 root, and cells repeat every 110. A
    // flexible grid fits three columns (3 x 100 + 2 x 10 = 320), so child 4 sits in column 1 of
    // row 1: x = -150 + 110 = -40, y = 150 - 110 = 40. With two columns it moves to row 2, where y
    // = 150 - 220 = -70. Starting from another corner mirrors the order within the occupied block,
    // not within the whole root: from the upper right, child 0 takes the third column at x = 70.
    const Case cases[] = {
        {"flexible, first",
         UI::GridCorner::UpperLeft,
         UI::GridAxis::Horizontal,
         UI::GridConstraint::Flexible,
         0,
         {-150, 150}},
        {"flexible, second row",
         UI::GridCorner::UpperLeft,
         UI::GridAxis::Horizontal,
         UI::GridConstraint::Flexible,
         4,
         {-40, 40}},
        {"two columns",
         UI::GridCorner::UpperLeft,
         UI::GridAxis::Horizontal,
         UI::GridConstraint::FixedColumnCount,
         4,
         {-150, -70}},
        {"upper right",
         UI::GridCorner::UpperRight,
         UI::GridAxis::Horizontal,
         UI::GridConstraint::Flexible,
         0,
         {70, 150}},
        {"vertical from lower left",
         UI::GridCorner::LowerLeft,
         UI::GridAxis::Vertical,
         UI::GridConstraint::Flexible,
         3,
         {-40, -70}},
    };
    for (const Case& c : cases)
    {
        auto& root = World::SceneObject::Create("Grid");
        AsRect(root).SetSizeOffset({400, 400});
        auto* grid = root.AddComponent<UI::GridLayout>();
        grid->SetCellSize({100, 100});
        grid->SetSpacing({10, 10});
        grid->SetStartCorner(c.corner);
        grid->SetStartAxis(c.axis);
        grid->SetConstraint(c.constraint);
        // Set in all the cases, though it matters just for the fixed column count; the flexible
        // cases still get three columns.
        grid->SetConstraintCount(2);
        std::vector<World::SceneObject*> children;
        for (int i = 0; i < 5; ++i)
            children.push_back(&MakeRect(root, "Cell" + std::to_string(i), {10, 10}));
        auto& ignored = MakeRect(root, "Ignored", {10, 10});
        // This sixth child must neither take a cell nor be resized, so it keeps its 10 x 10.
        ignored.AddComponent<UI::LayoutHints>()->SetIgnoreLayout(true);
        // Lays the grid out at once, so no canvas or Step is needed here.
        UI::Layout::RebuildNow(AsRect(root));
        UI::UiRect& cell = AsRect(*children[static_cast<std::size_t>(c.child)]);
        EXPECT_NEAR(cell.LocalPosition().x, c.centre.x, 1e-3) << c.name;
        EXPECT_NEAR(cell.LocalPosition().y, c.centre.y, 1e-3) << c.name;
        EXPECT_EQ(cell.Size(), Vector2(100, 100)) << c.name;
        EXPECT_EQ(AsRect(ignored).Size(), Vector2(10, 10)) << c.name;
        World::DestroyNow(root);
    }
}

TEST_F(DrawAndLayoutTest, LinearLayoutSharesSpaceByPreferredAndFlexibleSizes)
{
    auto& canvas = MakeCanvas();
    auto& row = MakeRect(canvas, "Row", {400, 100});
    auto* layout = row.AddComponent<UI::HorizontalLayout>();
    layout->SetPadding({10, 10, 10, 10});
    layout->SetSpacing(10);
    layout->SetControlChildWidth(true);
    layout->SetControlChildHeight(true);
    layout->SetForceExpandWidth(false);
    // The -1 leaves the preferred width unset: the third child adds nothing to the preferred total
    // and lives on the flexible share.
    const float preferred[] = {50, 100, -1};
    std::vector<UI::UiRect*> children;
    for (int i = 0; i < 3; ++i)
    {
        auto& child = MakeRect(row, "C" + std::to_string(i), {5, 5});
        auto* hints = child.AddComponent<UI::LayoutHints>();
        hints->SetPreferredWidth(preferred[i]);
        if (i == 2)
            hints->SetFlexibleWidth(1);
        children.push_back(&AsRect(child));
    }
    Step();
    // The padding leaves 380 of the 400 and two gaps leave 360. The preferred 50 and 100 come off
    // that, and the one flexible child gets the remaining 210. Children are placed from -190: the
    // first is centred at -190 + 25 = -165, the second at -130 + 50 = -80 and the third at -20 +
    // 105 = 85.
    const float widths[] = {50, 100, 210};
    const float centres[] = {-165, -80, 85};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(children[static_cast<std::size_t>(i)]->Size().x, widths[i], 1e-3) << i;
        EXPECT_NEAR(children[static_cast<std::size_t>(i)]->Size().y, 80, 1e-3) << i;
        EXPECT_NEAR(children[static_cast<std::size_t>(i)]->LocalPosition().x, centres[i], 1e-3) << i;
        EXPECT_NEAR(children[static_cast<std::size_t>(i)]->LocalPosition().y, 0, 1e-3) << i;
    }
    // Padding of 20, two gaps of 10 and the widths 50 and 100 add up to 190; the flexible share is
    // not part of it.
    EXPECT_FLOAT_EQ(layout->PreferredSize(0), 190.0f);

    // Deactivating a child rebuilds the row at the next canvas update.
    children[0]->Object().SetActive(false);
    Step();
    // With the first child gone, neither its width nor its gap is kept, so the second starts right
    // after the padding.
    EXPECT_NEAR(children[1]->LocalPosition().x, -200 + 10 + 50, 1e-3);
}

TEST_F(DrawAndLayoutTest, LabelsReportPreferredSizesAndLinkedOverflowContinues)
{
    auto& canvas = MakeCanvas();
    auto& plainObject = MakeRect(canvas, "Plain", {1000, 100});
    auto* plain = plainObject.AddComponent<UI::TextLabel>();
    plain->SetFontSize(20);
    plain->SetText("Short");
    const float shortWidth = plain->PreferredWidth();
    plain->SetText("Short <b>and</b> longer");
    EXPECT_GT(plain->PreferredWidth(), shortWidth);
    EXPECT_GT(plain->PreferredHeight(), 20.0f);

    auto& firstObject = MakeRect(canvas, "First", {1000, 60});
    auto* first = firstObject.AddComponent<UI::RichTextLabel>();
    auto& secondObject = MakeRect(canvas, "Second", {1000, 400});
    auto* second = secondObject.AddComponent<UI::RichTextLabel>();
    first->SetFontSize(20);
    second->SetFontSize(20);
    second->SetText("own text");
    first->SetOverflowMode(UI::TextOverflowMode::Linked);
    first->SetLinkedLabel(second);
    first->SetText("one<br>two<br>three<br>four");
    first->LayoutNow();
    EXPECT_TRUE(first->IsTextOverflowing());
    // The 60-high label has room for two of the four lines at this font size, and the linked label
    // takes the other two.
    EXPECT_EQ(first->LineCount(), 2);
    ASSERT_EQ(second->LineCount(), 2);
    // The linked label numbers its characters within the first label's text, so its first line
    // starts exactly where the first label stopped.
    EXPECT_EQ(second->TextInfo().lines[0].firstCharacter, first->FirstOverflowCharacter());
    EXPECT_FALSE(second->IsTextOverflowing());

    first->SetText("fits");
    first->LayoutNow();
    EXPECT_FALSE(first->IsTextOverflowing());
    // While linked, the second label shows the overflow alone. With nothing overflowing it is
    // empty, although it still keeps a text of its own.
    EXPECT_EQ(second->CharacterCount(), 0);
    first->SetLinkedLabel(nullptr);
    EXPECT_EQ(second->CharacterCount(), 8) << "back to its own text";
}

TEST_F(DrawAndLayoutTest, WorldSpaceLabelsBuildWorldQuadsAtATenthOfAUnitPerPoint)
{
    auto& object = World::SceneObject::Create("Spine");
    auto* label = object.AddComponent<UI::RichTextLabel>();
    AsRect(object).SetSizeOffset({20, 5});
    object.Transform().SetPosition({3, 1, 2});
    label->SetFontSize(10);
    label->SetText("IV");
    label->SetAlignment(UI::TextAlignment::MiddleCenter);
    // No canvas stands above this label, so it counts as a world label and has to be drawn through
    // BuildWorldQuads.
    EXPECT_TRUE(label->IsWorldSpace());
    UI::UiDrawList out;
    label->BuildWorldQuads(out, 50.0f);
    ASSERT_FALSE(out.Commands().empty());
    EXPECT_EQ(out.Commands()[0].space, UI::UiDrawSpace::World);
    float minY = 1e9f;
    float maxY = -1e9f;
    for (const auto& v : out.Vertices())
    {
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
        EXPECT_FLOAT_EQ(v.position.z, 2.0f);
    }
    // Capitals of a 10-point font: about 0.73 of an em, an em being one local unit.
    EXPECT_GT(maxY - minY, 0.6f);
    EXPECT_LT(maxY - minY, 1.0f);
    // Middle alignment centres the glyphs on the object's y of 1; the tolerance allows for
    // capitals not being centred within their line.
    EXPECT_NEAR((minY + maxY) / 2, 1.0f, 0.3f);
    Step();
    EXPECT_TRUE(UI::UiSystem::FrameDrawList().Empty()) << "not drawn by the canvases";
}
