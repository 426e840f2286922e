#pragma once

#include <string>
#include <vector>

namespace QLX::Tutorials
{

// The tutorial pictures, drawn in code the first time one is loaded: a shelf with a few books that shows a rule
// (grouped by colour, symbols or a mosaic; ordered by volume, height, letter or target number; both together),
// the swap, a locked book, three groups on a shelf, and the three boosters. Each is a sprite resource under
// "Tutorial/Pictures/".
class TutorialPictures
{
  public:
    static constexpr const char* Folder = "Tutorial/Pictures/";
    static constexpr int Width = 360;
    static constexpr int Height = 260;

    // Registers every picture with the resources (cheap: nothing is drawn before a load).
    static void RegisterBuiltIns();
    // The resource names of every picture, for tests and the catalog check.
    static std::vector<std::string> Names();
};

} // namespace QLX::Tutorials
