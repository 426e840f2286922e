#pragma once

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/ui/GuiStyle.h"

#include <string>

namespace Engine::UI
{

class UiTexture;

// The immediate-mode GUI for OnImmediateGui: rects in screen pixels from the top-left, drawn after the canvases in
// the order of the calls. Color tints everything drawn after it is set (callers save and restore it). The skin:
// labels white, top-left, no wrap; boxes dark translucent with the text centred at the top; buttons a solid box
// with the text in the middle that answers true on the frame the mouse button or primary touch is released inside.
class Gui
{
  public:
    static void Box(const Math::Rect& rect, const std::string& text = {});
    static void Box(const Math::Rect& rect, const std::string& text, const GuiStyle& style);
    static void Label(const Math::Rect& rect, const std::string& text);
    static void Label(const Math::Rect& rect, const std::string& text, const GuiStyle& style);
    // Null draws white.
    static void DrawTexture(const Math::Rect& rect, const UiTexture* texture);
    static bool Button(const Math::Rect& rect, const std::string& text);
    static bool Button(const Math::Rect& rect, const std::string& text, const GuiStyle& style);

    static Math::Color Color();
    static void SetColor(const Math::Color& color);

    static GuiStyle LabelStyle();
    static GuiStyle BoxStyle();
    static GuiStyle ButtonStyle();

    static void ResetForTests();
};

} // namespace Engine::UI
