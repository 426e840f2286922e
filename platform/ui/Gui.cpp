/*
 * Draws immediate-mode widgets by adding quads to the frame's draw list during the call itself.
 * Boxes and labels run through Fill and then Text; a button draws a box and then checks this
 * frame's pointer releases, keeping no state of its own between frames. Rectangles arrive measured
 * from the top-left and are flipped before quads are built. One shared tint multiplies the colours
 * of fills and glyphs alike.
 */
#include "platform/ui/Gui.h"

#include "platform/engine/Screen.h"
#include "platform/input/Mouse.h"
#include "platform/input/Touchscreen.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiSystem.h"

namespace Engine::UI
{

namespace
{
// Returns a reference to the one shared tint, so SetColor and ResetForTests write through it.
// Being a local static, it is built on first use.
Math::Color& Tint()
{
    static Math::Color tint = Math::Color::White();
    return tint;
}

// Top-left pixels to the draw list's bottom-left pixels.
Math::Rect Flip(const Math::Rect& rect)
{
    // The result's y is the lower edge measured from the bottom: on a screen 1080 high, y 10 and
    // height 30 become 1080 - 10 - 30 = 1040.
    const float height = static_cast<float>(World::Screen::Height());
    return {rect.x, height - rect.y - rect.height, rect.width, rect.height};
}

void Fill(const Math::Rect& rect, const Math::Color& color, const UiTexture* texture,
          const Math::Rect& uv = {0.0f, 0.0f, 1.0f, 1.0f})
{
    const Math::Color32 c(color * Tint());
    // Tested after the tint is applied, so a label's clear background adds no quad, and neither
    // does any fill under a tint with zero alpha.
    if (c.a == 0)
        return;
    const Math::Rect r = Flip(rect);
    UiVertex corners[4];
    const float x0 = r.x;
    const float y0 = r.y;
    const float x1 = r.x + r.width;
    const float y1 = r.y + r.height;
    // Corners run bottom-left, top-left, top-right, bottom-right, with v growing upwards along
    // with y. Text pairs its glyph coordinates in the same order.
    corners[0] = {{x0, y0, 0.0f}, {uv.x, uv.y}, c};
    corners[1] = {{x0, y1, 0.0f}, {uv.x, uv.y + uv.height}, c};
    corners[2] = {{x1, y1, 0.0f}, {uv.x + uv.width, uv.y + uv.height}, c};
    corners[3] = {{x1, y0, 0.0f}, {uv.x + uv.width, uv.y}, c};
    UiSystem::FrameDrawList().AddQuad(corners, texture);
}

void Text(const Math::Rect& rect, const std::string& text, const GuiStyle& style)
{
    if (text.empty())
        return;
    RichTextContext context;
    // No tags are enabled, so the whole string takes its size, colour and weight from the style.
    context.tags = RichTextTags::None;
    context.size = style.fontSize;
    context.color = style.textColor;
    context.bold = style.bold;
    const auto chars = ParseRichText(text, context);
    const Math::Rect r = Flip(rect);
    TextLayoutSettings settings;
    // Padding comes off both sides. A width of 6 with padding 4 would leave -2, which is raised to
    // 0 so the layout never gets a negative size.
    settings.rect = {r.x + style.padding, r.y + style.padding, std::max(0.0f, r.width - 2.0f * style.padding),
                     std::max(0.0f, r.height - 2.0f * style.padding)};
    settings.alignment = style.alignment;
    settings.wrap = style.wordWrap;
    settings.overflow = TextOverflowMode::Overflow;
    const TextLayoutResult layout = LayoutText(chars, settings);
    UiDrawList& list = UiSystem::FrameDrawList();
    // The layout ran on the flipped rectangle, so glyph corners are already in draw list
    // coordinates and need no second flip.
    for (const TextGlyphQuad& glyph : layout.quads)
    {
        const Math::Color32 c(glyph.color * Tint());
        UiVertex corners[4];
        const Math::Vector2 uvs[4] = {{glyph.uvMin.x, glyph.uvMin.y},
                                      {glyph.uvMin.x, glyph.uvMax.y},
                                      {glyph.uvMax.x, glyph.uvMax.y},
                                      {glyph.uvMax.x, glyph.uvMin.y}};
        for (int k = 0; k < 4; ++k)
            corners[k] = {{glyph.corners[k].x, glyph.corners[k].y, 0.0f}, uvs[k], c};
        list.AddQuad(corners, glyph.texture);
    }
}

bool ReleasedInside(const Math::Rect& rect)
{
    const float height = static_cast<float>(World::Screen::Height());
    // Pointer positions count y from the bottom while the rectangle counts from the top, so y is
    // turned over before the test.
    auto inside = [&](Math::Vector2 p) { return rect.Contains({p.x, height - p.y}); };
    // Either device may be absent, so each is checked for null. The test looks at where the
    // release happens, not at where the press began.
    if (Input::Mouse* mouse = Input::Mouse::Current())
        if (mouse->LeftButton().WasReleasedThisFrame() && inside(mouse->Position().ReadValue()))
            return true;
    if (Input::Touchscreen* touchscreen = Input::Touchscreen::Current())
    {
        Input::TouchControl& touch = touchscreen->PrimaryTouch();
        if (touch.Press().WasReleasedThisFrame() && inside(touch.Position().ReadValue()))
            return true;
    }
    return false;
}
} // namespace

const Core::FieldList& GuiStyle::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<GuiStyle>()
                                            .Add("fontSize", &GuiStyle::fontSize, Core::FieldFlags::Authored)
                                            .Add("bold", &GuiStyle::bold, Core::FieldFlags::Authored)
                                            .Add("wordWrap", &GuiStyle::wordWrap, Core::FieldFlags::Authored)
                                            .Add("alignment", &GuiStyle::alignment, Core::FieldFlags::Authored)
                                            .Add("textColor", &GuiStyle::textColor, Core::FieldFlags::Authored)
                                            .Add("background", &GuiStyle::background, Core::FieldFlags::Authored)
                                            .Add("padding", &GuiStyle::padding, Core::FieldFlags::Authored);
    return list;
}

GuiStyle Gui::LabelStyle()
{
    return GuiStyle{};
}

GuiStyle Gui::BoxStyle()
{
    // Starts from the GuiStyle defaults, so font size 14, padding 4 and white text carry over; the
    // button style does the same.
    GuiStyle style;
    style.alignment = TextAlignment::UpperCenter;
    style.background = {0.0f, 0.0f, 0.0f, 0.6f};
    return style;
}

GuiStyle Gui::ButtonStyle()
{
    GuiStyle style;
    style.alignment = TextAlignment::MiddleCenter;
    style.background = {0.25f, 0.25f, 0.25f, 0.9f};
    return style;
}

void Gui::Box(const Math::Rect& rect, const std::string& text)
{
    Box(rect, text, BoxStyle());
}

void Gui::Box(const Math::Rect& rect, const std::string& text, const GuiStyle& style)
{
    // The background goes into the list before the text, so the text is drawn over it.
    Fill(rect, style.background, nullptr);
    Text(rect, text, style);
}

void Gui::Label(const Math::Rect& rect, const std::string& text)
{
    Label(rect, text, LabelStyle());
}

void Gui::Label(const Math::Rect& rect, const std::string& text, const GuiStyle& style)
{
    Fill(rect, style.background, nullptr);
    Text(rect, text, style);
}

void Gui::DrawTexture(const Math::Rect& rect, const UiTexture* texture)
{
    // White leaves the texture's own colours alone, apart from the shared tint.
    Fill(rect, Math::Color::White(), texture);
}

bool Gui::Button(const Math::Rect& rect, const std::string& text)
{
    return Button(rect, text, ButtonStyle());
}

bool Gui::Button(const Math::Rect& rect, const std::string& text, const GuiStyle& style)
{
    // Drawing and hit testing share one call, so a button has to be called in each frame in which
    // it should show or react.
    Box(rect, text, style);
    return ReleasedInside(rect);
}

Math::Color Gui::Color()
{
    return Tint();
}

void Gui::SetColor(const Math::Color& color)
{
    // Stays in force until the next call; nothing here resets it between frames.
    Tint() = color;
}

void Gui::ResetForTests()
{
    Tint() = Math::Color::White();
}

} // namespace Engine::UI
