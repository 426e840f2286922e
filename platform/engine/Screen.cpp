/*
 * Keeps the drawable size in two process-wide integers that start at the defaults and change
 * together, so a rejected SetSize leaves both untouched.
 */
#include "platform/engine/Screen.h"

namespace Engine::World
{
namespace
{
int g_width = Screen::kDefaultWidth;
int g_height = Screen::kDefaultHeight;
} // namespace

int Screen::Width()
{
    return g_width;
}

int Screen::Height()
{
    return g_height;
}

void Screen::SetSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    g_width = width;
    g_height = height;
}

void Screen::ResetForTests()
{
    g_width = kDefaultWidth;
    g_height = kDefaultHeight;
}

} // namespace Engine::World
