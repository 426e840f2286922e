/*
 * Checks planes, rectangles, boxes and colours against small hand-computed values, mostly from
 * tables of cases. The focus is on the edges: which boundary points count as inside, what an
 * output holds after a failed call, and how values are clamped and rounded. Rect leaves out its
 * far edges while Bounds includes its faces.
 */
#include "platform/core/Format.h"
#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/Color32.h"
#include "platform/math/Plane.h"
#include "platform/math/Ray.h"
#include "platform/math/Rect.h"

#include <gtest/gtest.h>

using namespace Engine::Math;

TEST(Plane, RaycastFromEitherSideAndParallelRays)
{
    Plane ground(Vector3::Up(), Vector3(0, 1, 0)); // y = 1
    struct Case
    {
        Ray ray;
        bool hit;
        float t;
    };
    // The distance is measured along the normalised direction. From height 5 down to the plane at
    // 1 it is 4, although the direction given has length 2.
    const Case cases[] = {
        {Ray(Vector3(0, 5, 0), Vector3(0, -2, 0)), true, 4.0f},  // direction normalised
        {Ray(Vector3(0, -1, 0), Vector3(0, 1, 0)), true, 2.0f},  // from below
        {Ray(Vector3(0, 5, 0), Vector3(0, 1, 0)), false, -4.0f}, // pointing away: t still reported
        {Ray(Vector3(0, 5, 0), Vector3(1, 0, 0)), false, 0.0f},  // parallel
        {Ray(Vector3(0, 1, 0), Vector3(0, -1, 0)), false, 0.0f}, // starting on the plane: t = 0 is no hit
    };
    for (const auto& c : cases)
    {
        // The odd start value shows that Raycast writes the distance even when it returns false: 0
        // for the parallel ray, -4 for the one pointing away.
        float t = 123.0f;
        EXPECT_EQ(ground.Raycast(c.ray, t), c.hit);
        EXPECT_NEAR(t, c.t, 1e-5f);
    }
    Ray slanted(Vector3(0, 3, 0), Vector3(1, -1, 0));
    float t = 0;
    ASSERT_TRUE(ground.Raycast(slanted, t));
    // The ray has to drop from 3 to 1. Each unit along the diagonal lowers it by about 0.707, so t
    // is about 2.83 and x has moved by 2 as well.
    EXPECT_EQ(slanted.GetPoint(t), Vector3(2, 1, 0));
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint(Vector3(5, 4, 5)), 3.0f);
    EXPECT_EQ(ground.Normal(), Vector3::Up());
}

TEST(Rect, ContainsIsHalfOpenAndOverlapsExcludesEdges)
{
    Rect rect(10, 20, 30, 40);
    struct Case
    {
        Vector2 point;
        bool inside;
    };
    // The rectangle runs from 10 to 40 in x and from 20 to 60 in y. The corner (10, 20) is inside,
    // while x = 40 and y = 60 are already outside.
    const Case cases[] = {
        {{10, 20}, true},  {{39.999f, 59.999f}, true}, {{40, 30}, false},
        {{20, 60}, false}, {{9.999f, 30}, false},      {{25, 19.999f}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rect.Contains(c.point), c.inside) << c.point.x << "," << c.point.y;
    EXPECT_EQ(rect.XMax(), 40.0f);
    EXPECT_EQ(rect.Center(), Vector2(25, 40));
    // The two share a square of one unit, from (39, 59) to (40, 60).
    EXPECT_TRUE(rect.Overlaps(Rect(39, 59, 10, 10)));
    EXPECT_FALSE(rect.Overlaps(Rect(40, 20, 10, 10))); // only an edge in common
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));
}

TEST(Bounds, SizeMinMaxEncapsulateAndTests)
{
    Bounds box(Vector3(0, 0, 0), Vector3(2, 4, 6));
    // The constructor takes a centre and a full size; the box stores half the size.
    EXPECT_EQ(box.extents, Vector3(1, 2, 3));
    EXPECT_EQ(box.Size(), Vector3(2, 4, 6));
    EXPECT_EQ(box.Min(), Vector3(-1, -2, -3));
    box.Encapsulate(Vector3(5, 0, 0));
    EXPECT_EQ(box.Min(), Vector3(-1, -2, -3));
    EXPECT_EQ(box.Max(), Vector3(5, 2, 3));
    // This box is centred at height 10 and is 1 high, so its top at 10.5 becomes the new maximum.
    box.Encapsulate(Bounds(Vector3(0, 10, 0), Vector3(1, 1, 1)));
    EXPECT_EQ(box.Max(), Vector3(5, 10.5f, 3));
    EXPECT_TRUE(box.Contains(Vector3(5, 10.5f, 3)));
    EXPECT_FALSE(box.Contains(Vector3(5.1f, 0, 0)));
    Bounds other = Bounds::FromMinMax(Vector3(5, 0, 0), Vector3(6, 1, 1));
    EXPECT_TRUE(box.Intersects(other)); // touching faces
    EXPECT_FALSE(box.Intersects(Bounds::FromMinMax(Vector3(5.5f, 0, 0), Vector3(6, 1, 1))));
    Bounds grown(Vector3::Zero(), Vector3(1, 1, 1));
    // The amount is added to the whole size, half on either side, so a size of 1 becomes 2.
    grown.Expand(1.0f);
    EXPECT_EQ(grown.Size(), Vector3(2, 2, 2));
}

TEST(Color, HexParsingAndBytes)
{
    struct Case
    {
        const char* text;
        bool ok;
        Color32 bytes;
    };
    // A colour needs the '#' and exactly six or eight hex digits, in either case. With six digits
    // the alpha is 255.
    const Case cases[] = {
        {"#FF8000", true, {255, 128, 0, 255}},
        {"#ff800080", true, {255, 128, 0, 128}},
        {"#000000", true, {0, 0, 0, 255}},
        {"FF8000", false, {}},
        {"#FF800", false, {}},
        {"#GG8000", false, {}},
        {"", false, {}},
        {"#FF8000801", false, {}},
    };
    for (const auto& c : cases)
    {
        // Starting from red shows that a failed parse leaves the caller's colour as it was.
        Color color = Color::Red();
        EXPECT_EQ(Color::TryParseHex(c.text, color), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(Color32(color), c.bytes) << c.text;
        }
        else
        {
            EXPECT_EQ(color, Color::Red()) << c.text;
        }
    }
    // 0.5 * 255 is 127.5, which rounds up to 128, or 80 in hex. The alpha is left out of the text.
    EXPECT_EQ(Color(1, 0.5f, 0, 1).ToHexRGB(), "FF8000");
    // Channels outside 0 to 1 are clamped before the conversion, so 2 becomes 255 and -1 becomes 0
    // instead of wrapping around.
    EXPECT_EQ(Color32(Color(2, -1, 0.5f, 1)), Color32(255, 0, 128, 255));
    EXPECT_EQ(Engine::Core::Format("{0}", Color(1, 0.5f, 0, 1)), "RGBA(1.000, 0.500, 0.000, 1.000)");
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
}
