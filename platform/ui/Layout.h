#pragma once

namespace Engine::UI
{

class UiRect;

// Immediate layout of a rect's subtree: the layout groups on it and below, parents first.
class Layout
{
  public:
    static void RebuildNow(UiRect& rect);
};

} // namespace Engine::UI
