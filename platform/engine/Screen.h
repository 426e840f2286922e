#pragma once

namespace Engine::World
{

// The drawable area in pixels. The window sets it from its size; headless runs use the configured size
// (1080 x 1920 unless --screen or a test host says otherwise).
class Screen
{
  public:
    static int Width();
    static int Height();
    // Non-positive sizes are ignored.
    static void SetSize(int width, int height);
    static void ResetForTests();

    static constexpr int kDefaultWidth = 1080;
    static constexpr int kDefaultHeight = 1920;
};

} // namespace Engine::World
