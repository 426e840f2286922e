#include "platform/render/RenderWindow.h"

#include <gtest/gtest.h>

using Engine::Render::RenderWindow;

TEST(LetterboxTest, ThePortraitRectangleIsTheLargestThatFitsCentred)
{
    struct Case
    {
        int width;
        int height;
        int x;
        int y;
        int w;
        int h;
    };
    const Case kCases[] = {
        {1080, 1920, 0, 0, 1080, 1920},   // exactly the reference
        {540, 960, 0, 0, 540, 960},       // same proportions, smaller
        {1920, 1080, 656, 0, 608, 1080},  // landscape: bars left and right
        {1080, 2400, 0, 240, 1080, 1920}, // taller phone: bars top and bottom
        {1000, 1000, 218, 0, 563, 1000},  // square
        {0, 0, 0, 0, 1, 1},               // a minimised window never gives an empty screen
    };
    const float aspect = 1080.0f / 1920.0f;
    for (const Case& c : kCases)
    {
        int x = -1;
        int y = -1;
        int w = -1;
        int h = -1;
        RenderWindow::Letterbox(c.width, c.height, aspect, x, y, w, h);
        EXPECT_EQ(x, c.x) << c.width << "x" << c.height;
        EXPECT_EQ(y, c.y) << c.width << "x" << c.height;
        EXPECT_EQ(w, c.w) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.h) << c.width << "x" << c.height;
    }
}
