#pragma once

namespace QLX::Playground
{

// Joins the home and the room both ways: the home's room hooks look up the loaded room level selector, variant
// switcher, variants and shelf nodes, and the room's home hooks reach the loaded home screen.
class HomeRoomLink
{
  public:
    static void Install();
};

} // namespace QLX::Playground
