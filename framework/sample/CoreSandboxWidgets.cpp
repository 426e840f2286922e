/*
 * Builds the sample's widgets as scene objects in code. The public builders start from Place,
 * which fixes a child by its centre and size, then add images, labels and the control component.
 * Parts that should follow their parent's size go through Fill or FillLabel instead. Composite
 * controls create their child parts and then hand the control pointers to them, so the tree and
 * the wiring have to change together. Several builders share a name with a widget type, which is
 * why those types are written with their full namespace.
 */
#include "framework/sample/CoreSandboxWidgets.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRect.h"

namespace DIVovoziDozo::Samples::Widgets
{

using Engine::Math::Color;
using Engine::Math::Vector2;
using Engine::World::SceneObject;

// The header declares these colours extern, which gives them external linkage; a namespace-scope
// const would otherwise be private to this file. Static initialisers in other files should not
// read them unless Color is constant-initialised, as the order between files is not fixed.
const Color kPaper{0.96f, 0.90f, 0.78f, 1.0f};
const Color kInk{0.23f, 0.14f, 0.09f, 1.0f};
// Has the same numbers as kInk but is a separate constant, so changing one leaves the other as it
// was.
const Color kWalnut{0.23f, 0.14f, 0.09f, 1.0f};
const Color kButton{0.49f, 0.23f, 0.23f, 1.0f};
const Color kButtonAlt{0.20f, 0.38f, 0.33f, 1.0f};
const Color kCream{1.0f, 0.95f, 0.86f, 1.0f};

namespace
{

// Returns the rectangle so that callers can adjust it after the stretch, as FillLabel does with
// its margin.
Engine::UI::UiRect& Fill(SceneObject& object)
{
    Engine::UI::UiRect& rect = Engine::UI::UiRect::Ensure(object);
    rect.StretchToFill();
    return rect;
}

Engine::UI::TextLabel& FillLabel(SceneObject& parent, const std::string& name, const std::string& text, float fontSize,
                                 Color color, Engine::UI::TextAlignment alignment)
{
    SceneObject& object = SceneObject::Create(name, parent);
    auto* label = object.AddComponent<Engine::UI::TextLabel>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetColor(color);
    label->SetAlignment(alignment);
    // The label covers its parent control, so it must let pointer hits through to the control
    // beneath.
    label->SetTakesRaycasts(false);
    Engine::UI::UiRect& rect = Fill(object);
    // With stretched anchors the size offset is added to the parent's size, so this narrows the
    // label by 24. On a button 300 wide the label is 276 wide, with its height unchanged.
    rect.SetSizeOffset({-24.0f, 0.0f});
    return *label;
}

} // namespace

// Both anchors sit on the parent's bottom-left corner, so the size offset is the real size, and
// the middle pivot makes the anchor offset the centre. A centre of {540, 960} with size {200, 100}
// covers x 440 to 640 and y 910 to 1010. Children placed inside the result count from its own
// corner, not from the canvas.
SceneObject& Place(SceneObject& parent, const std::string& name, Vector2 centre, Vector2 size)
{
    SceneObject& object = SceneObject::Create(name, parent);
    Engine::UI::UiRect& rect = Engine::UI::UiRect::Ensure(object);
    rect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetAnchorOffset(centre);
    rect.SetSizeOffset(size);
    return object;
}

Engine::UI::Image& Panel(SceneObject& parent, const std::string& name, Vector2 centre, Vector2 size, Color color)
{
    auto* image = Place(parent, name, centre, size).AddComponent<Engine::UI::Image>();
    image->SetColor(color);
    return *image;
}

// Unlike FillLabel, this uses the given rectangle in full, without a side margin, and does not
// follow later changes to the parent's size.
Engine::UI::TextLabel& Label(SceneObject& parent, const std::string& name, const std::string& text, Vector2 centre,
                             Vector2 size, float fontSize, Color color, bool left)
{
    SceneObject& object = Place(parent, name, centre, size);
    auto* label = object.AddComponent<Engine::UI::TextLabel>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetColor(color);
    label->SetAlignment(left ? Engine::UI::TextAlignment::MiddleLeft : Engine::UI::TextAlignment::MiddleCenter);
    label->SetTakesRaycasts(false);
    return *label;
}

// The colour applies to the background only; the caption is kCream whatever is passed, so pick a
// background that contrasts with it.
Engine::UI::Button& Button(SceneObject& parent, const std::string& name, const std::string& text, Vector2 centre,
                           Vector2 size, Color color, float fontSize)
{
    SceneObject& object = Place(parent, name, centre, size);
    object.AddComponent<Engine::UI::Image>()->SetColor(color);
    auto* button = object.AddComponent<Engine::UI::Button>();
    FillLabel(object, "Text", text, fontSize, kCream, Engine::UI::TextAlignment::MiddleCenter);
    return *button;
}

Engine::UI::Dropdown& Dropdown(SceneObject& parent, const std::string& name, Vector2 centre, Vector2 size)
{
    SceneObject& object = Place(parent, name, centre, size);
    object.AddComponent<Engine::UI::Image>()->SetColor(kPaper);
    auto* dropdown = object.AddComponent<Engine::UI::Dropdown>();
    dropdown->SetCaptionText(&FillLabel(object, "Label", "", 36.0f, kInk, Engine::UI::TextAlignment::MiddleLeft));

    // The list shown on a click: a scroll view hanging under the dropdown with one item template.
    SceneObject& templ = SceneObject::Create("Template", object);
    templ.AddComponent<Engine::UI::Image>()->SetColor({0.90f, 0.84f, 0.72f, 1.0f});
    auto* scroll = templ.AddComponent<Engine::UI::ScrollView>();
    Engine::UI::UiRect& templRect = Engine::UI::UiRect::Ensure(templ);
    // Anchored along the dropdown's bottom edge with the pivot at its own top, so the list grows
    // downwards at the dropdown's width. If the dropdown's bottom is at y 920, the 400-high list
    // reaches down to 520.
    templRect.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    templRect.SetPivot({0.5f, 1.0f});
    templRect.SetSizeOffset({0.0f, 400.0f});
    templRect.SetAnchorOffset({0.0f, 0.0f});
    SceneObject& viewport = SceneObject::Create("Viewport", templ);
    viewport.AddComponent<Engine::UI::Image>();
    // The mask takes its shape from the image on the same object, so the image must exist even
    // though it is not drawn.
    viewport.AddComponent<Engine::UI::Mask>()->SetShowMaskImage(false);
    Fill(viewport);
    SceneObject& content = SceneObject::Create("Content", viewport);
    Engine::UI::UiRect& contentRect = Engine::UI::UiRect::Ensure(content);
    // Pinned to the top of the viewport and as wide as it. The height of 80 matches the single
    // template item, and at that height five rows fit in the 400-high list.
    contentRect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    contentRect.SetPivot({0.5f, 1.0f});
    contentRect.SetSizeOffset({0.0f, 80.0f});
    contentRect.SetAnchorOffset({0.0f, 0.0f});
    scroll->SetViewport(&Engine::UI::UiRect::Ensure(viewport));
    scroll->SetContent(&contentRect);
    SceneObject& item = SceneObject::Create("Item", content);
    item.AddComponent<Engine::UI::Image>()->SetColor({0.98f, 0.94f, 0.86f, 1.0f});
    item.AddComponent<Engine::UI::Toggle>();
    Engine::UI::UiRect& itemRect = Engine::UI::UiRect::Ensure(item);
    itemRect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    itemRect.SetPivot({0.5f, 1.0f});
    itemRect.SetSizeOffset({0.0f, 80.0f});
    itemRect.SetAnchorOffset({0.0f, 0.0f});
    dropdown->SetItemText(&FillLabel(item, "Item Label", "", 34.0f, kInk, Engine::UI::TextAlignment::MiddleLeft));
    dropdown->SetTemplate(&templRect);
    // Switched off last, once everything is wired, so the template stays hidden until the dropdown
    // is opened.
    templ.SetActive(false);
    return *dropdown;
}

// The hint and the typed text are two labels filling the same rectangle with the same font size
// and margin, so both start at the same left position.
Engine::UI::TextInput& Input(SceneObject& parent, const std::string& name, const std::string& placeholder,
                             Vector2 centre, Vector2 size)
{
    SceneObject& object = Place(parent, name, centre, size);
    object.AddComponent<Engine::UI::Image>()->SetColor({0.98f, 0.96f, 0.92f, 1.0f});
    auto* input = object.AddComponent<Engine::UI::TextInput>();
    Engine::UI::TextLabel& hint = FillLabel(object, "Placeholder", placeholder, 34.0f, {0.5f, 0.45f, 0.4f, 1.0f},
                                            Engine::UI::TextAlignment::MiddleLeft);
    input->SetPlaceholder(&hint);
    input->SetTextComponent(&FillLabel(object, "Text", "", 34.0f, kInk, Engine::UI::TextAlignment::MiddleLeft));
    return *input;
}

Engine::UI::Slider& Slider(SceneObject& parent, const std::string& name, Vector2 centre, Vector2 size)
{
    SceneObject& object = Place(parent, name, centre, size);
    SceneObject& track = SceneObject::Create("Background", object);
    track.AddComponent<Engine::UI::Image>()->SetColor({1.0f, 1.0f, 1.0f, 0.25f});
    Fill(track);
    SceneObject& fillArea = SceneObject::Create("Fill Area", object);
    Fill(fillArea);
    SceneObject& fill = SceneObject::Create("Fill", fillArea);
    fill.AddComponent<Engine::UI::Image>()->SetColor({0.96f, 0.74f, 0.36f, 1.0f});
    // The fill is stretched over its area and handed to the slider as the part that shows the
    // value; there is no separate handle object.
    Engine::UI::UiRect& fillRect = Fill(fill);
    auto* slider = object.AddComponent<Engine::UI::Slider>();
    slider->SetFillRect(&fillRect);
    // The range is set before the value, so 1.0 is applied against the final limits and the slider
    // starts at its top end.
    slider->SetMin(0.0f);
    slider->SetMax(1.0f);
    slider->SetValueSilently(1.0f);
    return *slider;
}

// Sizes derive from the height. For {400, 100} the box is 70 wide, centred at {50, 50}, and the
// label runs from x 100 to 400. The width must exceed the height, or the label has no room.
Engine::UI::Toggle& Toggle(SceneObject& parent, const std::string& name, const std::string& text, Vector2 centre,
                           Vector2 size)
{
    SceneObject& object = Place(parent, name, centre, size);
    auto* background = object.AddComponent<Engine::UI::Image>();
    background->SetColor({0.0f, 0.0f, 0.0f, 0.25f});
    auto* toggle = object.AddComponent<Engine::UI::Toggle>();
    SceneObject& box = Place(object, "Box", {size.y * 0.5f, size.y * 0.5f}, {size.y * 0.7f, size.y * 0.7f});
    box.AddComponent<Engine::UI::Image>()->SetColor(kPaper);
    // Placed inside the box, so the centre is half of the box's side: for a height of 100 the box
    // is 70, the centre 35 and the mark 45 wide.
    SceneObject& check = Place(box, "Checkmark", {size.y * 0.35f, size.y * 0.35f}, {size.y * 0.45f, size.y * 0.45f});
    auto* mark = check.AddComponent<Engine::UI::Image>();
    mark->SetColor(kButton);
    toggle->SetCheckGraphic(mark);
    Engine::UI::TextLabel& label = Label(object, "Label", text, {size.x * 0.5f + size.y * 0.5f, size.y * 0.5f},
                                         {size.x - size.y, size.y}, 32.0f, kCream, true);
    (void)label;
    // Set after the check graphic is attached, so the toggle already knows its mark when it is
    // given the off state.
    toggle->SetOnSilently(false);
    return *toggle;
}

} // namespace DIVovoziDozo::Samples::Widgets
