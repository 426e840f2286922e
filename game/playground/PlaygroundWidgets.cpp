/*
 * Builds the playground tools' UI controls in code, with one look for all of them. The factories
 * create a child object under the given parent, place it with Anchored or Stretched, add images
 * and labels, and hand those parts to the control component they return. Labels share StyledLabel
 * and its font; dropdowns also get a list template, and Populate fills their options. Callers
 * place controls by offsets from a corner or edge of the parent, which should sit under a canvas
 * such as EnsureCanvas prepares.
 */
#include "game/playground/PlaygroundWidgets.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

namespace QLX::Playground
{

using Engine::Math::Color;
using Engine::Math::Vector2;
using Engine::UI::TextAlignment;
using Engine::UI::UiRect;
using Engine::World::SceneObject;

namespace
{
const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Color kField(0.15f, 0.15f, 0.15f, 1.0f);
const Color kPlaceholder(1.0f, 1.0f, 1.0f, 0.3f);
const Color kButton(0.0f, 0.6f, 0.4f, 1.0f);
const Color kCheck(0.0f, 0.7f, 0.4f, 1.0f);
const Color kTrack(0.3f, 0.3f, 0.3f, 1.0f);
const Color kList(0.1f, 0.1f, 0.1f, 0.95f);
// Used as anchor and pivot together. The y axis points up, so a position of (20, -40) puts a
// control's top left corner 20 in from the parent's left edge and 40 below its top.
const Vector2 kTopLeft(0.0f, 1.0f);

// Both anchors take the same point, so the size is absolute and does not follow the parent. The
// position is the distance from the anchor to the pivot: anchor and pivot (1, 0.5), x of -6 and a
// width of 20 cover the strip from 26 to 6 units left of the parent's right edge.
UiRect& Anchored(SceneObject& object, Vector2 anchor, Vector2 pivot, Vector2 position, Vector2 size)
{
    auto& rect = UiRect::Ensure(object);
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot(pivot);
    rect.SetSizeOffset(size);
    rect.SetAnchorOffset(position);
    return rect;
}

// Follows the parent's size, less the insets, which callers give as positive distances: insetMin
// for left and bottom, insetMax for right and top. Insets of {10, 0} and {25, 0} in a parent 260
// wide leave a width of 225.
UiRect& Stretched(SceneObject& object, Vector2 insetMin = {}, Vector2 insetMax = {})
{
    auto& rect = UiRect::Ensure(object);
    rect.StretchToFill();
    rect.SetInsetMin(insetMin);
    // The upper corner's offset counts rightwards and upwards from the parent's corner, so an
    // inset has to be negative here; a positive value would push the rect outside.
    rect.SetInsetMax(Vector2(-insetMax.x, -insetMax.y));
    return rect;
}

// Long text wraps at the box's width and runs on past its lower edge instead of being cut off.
// Callers that need a single line change the horizontal overflow on the returned label, as
// ConfiguratorLabel and SizedButton do.
Engine::UI::TextLabel& StyledLabel(SceneObject& object, const std::string& text, float fontSize,
                                   TextAlignment alignment, Color color = kWhite)
{
    auto* label = object.AddComponent<Engine::UI::TextLabel>();
    label->SetFont(&PlaygroundWidgets::BuiltinFont());
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetAlignment(alignment);
    label->SetColor(color);
    label->SetHorizontalOverflow(Engine::UI::HorizontalWrapMode::Wrap);
    label->SetVerticalOverflow(Engine::UI::VerticalWrapMode::Overflow);
    // Option names and file names are shown as written.
    label->SetRichText(false);
    // Labels lie over their buttons and fields; letting the pointer through keeps them from taking
    // the hits meant for the graphic behind.
    label->SetTakesRaycasts(false);
    return *label;
}

// Sets nothing but the colour. Where an image must not catch the pointer, as with the slider's
// fill, the caller switches raycasts off on the result.
Engine::UI::Image& AddImage(SceneObject& object, Color color)
{
    auto* image = object.AddComponent<Engine::UI::Image>();
    image->SetColor(color);
    return *image;
}

// The hidden list a dropdown copies when it opens: a scroll view over a masked viewport with one item.
void BuildDropdownTemplate(SceneObject& dropdownObject, Engine::UI::Dropdown& dropdown)
{
    auto& templ = SceneObject::Create("Template", dropdownObject);
    auto& templRect = UiRect::Ensure(templ);
    // Anchored along the dropdown's bottom edge with the pivot at the top, so the list extends
    // downwards. The width offset of 0 means exactly as wide as the dropdown; the height is a
    // fixed 150.
    templRect.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    templRect.SetPivot({0.5f, 1.0f});
    templRect.SetSizeOffset({0.0f, 150.0f});
    templRect.SetAnchorOffset({0.0f, -40.0f});
    AddImage(templ, kList);
    auto* scroll = templ.AddComponent<Engine::UI::ScrollView>();
    // Without inertia the list stops where the drag leaves it.
    scroll->SetInertia(false);

    auto& viewport = SceneObject::Create("Viewport", templ);
    Stretched(viewport);
    // The mask clips by the graphic on its own object, so the viewport needs an image even though
    // none is to be seen.
    AddImage(viewport, Color(1.0f, 1.0f, 1.0f, 0.0f));
    viewport.AddComponent<Engine::UI::Mask>()->SetShowMaskImage(false);

    auto& content = SceneObject::Create("Content", viewport);
    auto& contentRect = UiRect::Ensure(content);
    // Pinned to the viewport's top with the pivot there too, so added height goes downwards and
    // the first option stays at the top. The height of 30 is that of the single item.
    contentRect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    contentRect.SetPivot({0.5f, 1.0f});
    contentRect.SetSizeOffset({0.0f, 30.0f});
    contentRect.SetAnchorOffset({0.0f, 0.0f});
    scroll->SetViewport(&UiRect::Ensure(viewport));
    scroll->SetContent(&contentRect);

    auto& item = SceneObject::Create("Item", content);
    auto& itemRect = UiRect::Ensure(item);
    itemRect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    itemRect.SetPivot({0.5f, 1.0f});
    itemRect.SetSizeOffset({0.0f, 30.0f});
    itemRect.SetAnchorOffset({0.0f, 0.0f});
    // A faint background across the whole row serves as the toggle's target graphic, so the row
    // can be hit anywhere and not just on its text.
    auto& itemBackground = AddImage(item, Color(1.0f, 1.0f, 1.0f, 0.06f));
    auto* toggle = item.AddComponent<Engine::UI::Toggle>();
    toggle->SetTargetGraphic(&itemBackground);
    auto& labelObject = SceneObject::Create("Item Label", item);
    Stretched(labelObject, {10.0f, 0.0f}, {25.0f, 0.0f});
    auto& itemLabel = StyledLabel(labelObject, "Option", 22.0f, TextAlignment::MiddleLeft);
    // The mark beside the current option; the option texts themselves always show, or a list would show only the
    // option already chosen.
    auto& mark = SceneObject::Create("Item Checkmark", item);
    // Centred 12 from the row's right edge and 12 wide, the mark covers 6 to 18 units from that
    // edge, inside the 25 that the label leaves free.
    Anchored(mark, {1.0f, 0.5f}, {0.5f, 0.5f}, {-12.0f, 0.0f}, {12.0f, 12.0f});
    toggle->SetCheckGraphic(&AddImage(mark, kCheck));
    dropdown.SetItemText(&itemLabel);
    dropdown.SetTemplate(&templRect);
    templ.SetActive(false);
}
} // namespace

// Bound on the first call, not at program start, so the engine's default font is first asked for
// when a label is built.
Engine::UI::Font& PlaygroundWidgets::BuiltinFont()
{
    // The engine keeps its default family for the whole run; the tools hold on to the one they were built with.
    static Engine::UI::Font& font = Engine::UI::Font::Default();
    return font;
}

// Each part is tested on its own and added only if missing. A second call therefore adds nothing,
// and a canvas or scaler already on the object keeps its settings.
void PlaygroundWidgets::EnsureCanvas(SceneObject& object)
{
    UiRect::Ensure(object);
    if (object.GetComponent<Engine::UI::Canvas>() == nullptr)
        object.AddComponent<Engine::UI::Canvas>()->SetRenderMode(Engine::UI::CanvasRenderMode::ScreenOverlay);
    if (object.GetComponent<Engine::UI::CanvasScaler>() == nullptr)
    {
        auto* scaler = object.AddComponent<Engine::UI::CanvasScaler>();
        scaler->SetScaleMode(Engine::UI::CanvasScaleMode::ScaleWithScreenSize);
        scaler->SetReferenceResolution(Vector2(1080.0f, 1920.0f));
        // A match of 1 scales by height alone: a 1080 by 2400 screen gets a scale of 1.25 and a
        // canvas 864 wide and 1920 high. Vertical layout holds on every screen, while the width
        // available varies.
        scaler->SetMatchWidthOrHeight(1.0f);
    }
    // Without a raycaster the canvas would still draw its controls, but they would get no pointer
    // hits.
    if (object.GetComponent<Engine::UI::UiRaycaster>() == nullptr)
        object.AddComponent<Engine::UI::UiRaycaster>();
}

Engine::UI::TextLabel& PlaygroundWidgets::HudText(SceneObject& parent, const std::string& name, const std::string& text,
                                                  float y, float height, float fontSize, TextAlignment alignment)
{
    auto& object = SceneObject::Create(name, parent);
    Anchored(object, kTopLeft, kTopLeft, {20.0f, y}, {320.0f, height});
    return StyledLabel(object, text, fontSize, alignment);
}

// The label fills the parent, so the text is centred in it and wraps at the parent's width.
Engine::UI::TextLabel& PlaygroundWidgets::CentredText(SceneObject& parent, const std::string& name,
                                                      const std::string& text, float fontSize)
{
    auto& object = SceneObject::Create(name, parent);
    Stretched(object);
    return StyledLabel(object, text, fontSize, TextAlignment::MiddleCenter);
}

Engine::UI::TextLabel& PlaygroundWidgets::ConfiguratorLabel(SceneObject& parent, const std::string& name,
                                                            const std::string& text, Vector2 position)
{
    auto& object = SceneObject::Create(name, parent);
    Anchored(object, kTopLeft, kTopLeft, position, {280.0f, 32.0f});
    auto& label = StyledLabel(object, text, 24.0f, TextAlignment::MiddleLeft);
    // One line, running on past the box rather than folding onto the control below it.
    label.SetHorizontalOverflow(Engine::UI::HorizontalWrapMode::Overflow);
    return label;
}

// Serves input fields and buttons as well as dropdown captions. The insets match those of the item
// label in the list template, so a caption and the options below it start at the same x.
Engine::UI::TextLabel& PlaygroundWidgets::DropdownLabel(SceneObject& parent, const std::string& name,
                                                        const std::string& text)
{
    auto& object = SceneObject::Create(name, parent);
    Stretched(object, {10.0f, 0.0f}, {25.0f, 0.0f});
    return StyledLabel(object, text, 22.0f, TextAlignment::MiddleLeft);
}

Engine::UI::TextInput& PlaygroundWidgets::InputField(SceneObject& parent, const std::string& name, Vector2 position,
                                                     Vector2 size, Engine::UI::InputContentType contentType,
                                                     const std::string& placeholder)
{
    auto& object = SceneObject::Create(name, parent);
    Anchored(object, kTopLeft, kTopLeft, position, size);
    auto& background = AddImage(object, kField);
    auto* field = object.AddComponent<Engine::UI::TextInput>();
    field->SetTargetGraphic(&background);
    field->SetContentType(contentType);
    // Text and hint are two labels with the same insets, one over the other, so typing starts
    // where the hint stood.
    auto& text = DropdownLabel(object, "Text", "");
    // An empty placeholder falls back to the object's name, so a field never lacks a hint unless
    // both are empty.
    auto& hint = DropdownLabel(object, "Placeholder", placeholder.empty() ? name : placeholder);
    hint.SetColor(kPlaceholder);
    field->SetTextComponent(&text);
    field->SetPlaceholder(&hint);
    return *field;
}

Engine::UI::TextInput& PlaygroundWidgets::InputField(SceneObject& parent, const std::string& name, Vector2 position,
                                                     Engine::UI::InputContentType contentType,
                                                     const std::string& placeholder)
{
    // The same size as a dropdown, so fields and dropdowns line up in one column.
    return InputField(parent, name, position, {260.0f, 40.0f}, contentType, placeholder);
}

Engine::UI::Toggle& PlaygroundWidgets::Toggle(SceneObject& parent, const std::string& name, const std::string& label,
                                              Vector2 position)
{
    auto& object = SceneObject::Create(name, parent);
    Anchored(object, kTopLeft, kTopLeft, position, {200.0f, 40.0f});
    auto* toggle = object.AddComponent<Engine::UI::Toggle>();
    auto& box = SceneObject::Create("Background", object);
    Anchored(box, {0.0f, 0.5f}, {0.0f, 0.5f}, {10.0f, 0.0f}, {24.0f, 24.0f});
    auto& boxImage = AddImage(box, kWhite);
    auto& check = SceneObject::Create("Checkmark", box);
    Anchored(check, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {16.0f, 16.0f});
    auto& checkImage = AddImage(check, kCheck);
    // The mark lies over the box and must let the pointer through to it. The label does so too and
    // the outer object has no graphic of its own, which leaves the box as the part that takes the
    // click.
    checkImage.SetTakesRaycasts(false);
    auto& text = ConfiguratorLabel(object, "Label", label, {50.0f, 0.0f});
    // ConfiguratorLabel pins its text to the top left; moving anchor and pivot to the left centre
    // puts it on the box's middle line. The box covers x 10 to 34, so a start at 50 leaves a gap
    // of 16.
    auto& textRect = UiRect::Ensure(text.Object());
    textRect.SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
    textRect.SetPivot({0.0f, 0.5f});
    textRect.SetAnchorOffset({50.0f, 0.0f});
    toggle->SetTargetGraphic(&boxImage);
    toggle->SetCheckGraphic(&checkImage);
    // Toggles start on, set silently so that building one does not report a change. A caller that
    // wants it off has to say so.
    toggle->SetOnSilently(true);
    return *toggle;
}

Engine::UI::Button& PlaygroundWidgets::Button(SceneObject& parent, const std::string& name, const std::string& label,
                                              Vector2 position)
{
    return SizedButton(parent, name, position, {400.0f, 80.0f}, label);
}

// Unlike the fields and dropdowns, buttons hang from the parent's bottom centre. Here y counts up
// from the bottom edge: a y of 40 puts the button's lower edge 40 above it, and an x of 0 centres
// it.
Engine::UI::Button& PlaygroundWidgets::SizedButton(SceneObject& parent, const std::string& name, Vector2 position,
                                                   Vector2 size, const std::string& label)
{
    auto& object = SceneObject::Create(name, parent);
    Anchored(object, {0.5f, 0.0f}, {0.5f, 0.0f}, position, size);
    auto& background = AddImage(object, kButton);
    auto* button = object.AddComponent<Engine::UI::Button>();
    button->SetTargetGraphic(&background);
    // Borrows the dropdown label and then overrides its alignment, size and wrapping, so a long
    // caption stays on one line and may run past the button's edges.
    auto& text = DropdownLabel(object, "Label", label);
    text.SetAlignment(TextAlignment::MiddleCenter);
    text.SetFontSize(36.0f);
    text.SetHorizontalOverflow(Engine::UI::HorizontalWrapMode::Overflow);
    return *button;
}

Engine::UI::Dropdown& PlaygroundWidgets::Dropdown(SceneObject& parent, const std::string& name, Vector2 position)
{
    auto& object = SceneObject::Create(name, parent);
    Anchored(object, kTopLeft, kTopLeft, position, {260.0f, 40.0f});
    auto& background = AddImage(object, kField);
    auto* dropdown = object.AddComponent<Engine::UI::Dropdown>();
    dropdown->SetTargetGraphic(&background);
    dropdown->SetCaptionText(&DropdownLabel(object, "Caption", "Value"));
    // The arrow tells a dropdown from a text field at a glance.
    auto& arrow = SceneObject::Create("Arrow", object);
    Anchored(arrow, {1.0f, 0.5f}, {1.0f, 0.5f}, {-6.0f, 0.0f}, {20.0f, 40.0f});
    StyledLabel(arrow, "\xE2\x96\xBC", 16.0f, TextAlignment::MiddleCenter, Color(1.0f, 1.0f, 1.0f, 0.7f));
    BuildDropdownTemplate(object, *dropdown);
    dropdown->SetValueSilently(0);
    return *dropdown;
}

// Both ends are included: min 2 and max 5 give "2", "3", "4" and "5". The dropdown's value is an
// index, so the number chosen is min plus that index, and index 1 means 3 here. A min above max
// leaves the list empty.
Engine::UI::Dropdown& PlaygroundWidgets::SmallDropdown(SceneObject& parent, const std::string& name, Vector2 position,
                                                       int min, int max)
{
    auto& dropdown = Dropdown(parent, name, position);
    std::vector<std::string> texts;
    for (int value = min; value <= max; ++value)
        texts.push_back(std::to_string(value));
    Populate(dropdown, texts);
    return dropdown;
}

// The position is that of the label; the slider goes 30 lower. For the name "Books" three siblings
// appear under the parent: "BooksLabel", "Books" and "BooksValue". Only the slider is returned, so
// a caller reaches the value text by its name.
Engine::UI::Slider& PlaygroundWidgets::Slider(SceneObject& parent, const std::string& name, const std::string& label,
                                              Vector2 position, float min, float max, float value)
{
    ConfiguratorLabel(parent, name + "Label", label, position);
    const Vector2 at(position.x, position.y - 30.0f);
    auto& object = SceneObject::Create(name, parent);
    Anchored(object, kTopLeft, kTopLeft, at, {260.0f, 30.0f});
    auto* slider = object.AddComponent<Engine::UI::Slider>();

    // A thin track with a green fill and a white handle: the look of the toolkit's default slider.
    auto& track = SceneObject::Create("Background", object);
    // Insets of 11 above and below leave a bar 8 high in the slider's 30. The fill area uses the
    // same insets, so the fill covers the track exactly.
    Stretched(track, {0.0f, 11.0f}, {0.0f, 11.0f});
    AddImage(track, kTrack);
    auto& fillArea = SceneObject::Create("Fill Area", object);
    Stretched(fillArea, {0.0f, 11.0f}, {0.0f, 11.0f});
    auto& fill = SceneObject::Create("Fill", fillArea);
    auto& fillRect = Stretched(fill);
    AddImage(fill, kCheck).SetTakesRaycasts(false);
    auto& handleArea = SceneObject::Create("Handle Slide Area", object);
    // The inset of 10 is half the handle's width, so at either end of the range the handle's outer
    // edge meets the slider's end instead of sticking out.
    Stretched(handleArea, {10.0f, 0.0f}, {10.0f, 0.0f});
    auto& handle = SceneObject::Create("Handle", handleArea);
    auto& handleRect = UiRect::Ensure(handle);
    // Stretched between the area's bottom and top, so a height offset of 0 makes the handle as
    // tall as the slider. Its place along the track is the slider's to set.
    handleRect.SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    handleRect.SetPivot({0.5f, 0.5f});
    handleRect.SetSizeOffset({20.0f, 0.0f});
    handleRect.SetAnchorOffset({0.0f, 0.0f});
    auto& handleImage = AddImage(handle, kWhite);
    slider->SetTargetGraphic(&handleImage);
    slider->SetFillRect(&fillRect);
    slider->SetHandleRect(&handleRect);
    // The range goes in before the value, so the value is set against these limits and not the
    // component's defaults.
    slider->SetMin(min);
    slider->SetMax(max);
    slider->SetValueSilently(value);

    // The value beside the slider's right end, in the gap before the next column.
    auto& valueObject = SceneObject::Create(name + "Value", parent);
    // The slider is 260 wide, so 266 leaves a gap of 6: with the slider at x 20 it ends at 280 and
    // the value text covers 286 to 346. The text starts empty, for the caller to fill.
    Anchored(valueObject, kTopLeft, kTopLeft, {at.x + 266.0f, at.y}, {60.0f, 30.0f});
    StyledLabel(valueObject, "", 20.0f, TextAlignment::MiddleLeft);
    return *slider;
}

// Replaces the options instead of adding to them and always goes back to the first, so a caller
// that wants to keep a selection must set it again afterwards. The caption is refreshed last, once
// the new options and index are in place.
void PlaygroundWidgets::Populate(Engine::UI::DropdownBase& dropdown, const std::vector<std::string>& texts)
{
    dropdown.ClearOptions();
    dropdown.AddOptions(texts);
    dropdown.SetValueSilently(0);
    dropdown.RefreshCaption();
}

// The anchor doubles as the pivot, so a panel is placed by its matching corner: anchor (1, 1) and
// position (-20, -20) keep its top right corner 20 in from the parent's right and top edges.
SceneObject& PlaygroundWidgets::Panel(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 position,
                                      Vector2 size, Color color)
{
    auto& object = SceneObject::Create(name, parent);
    Anchored(object, anchor, anchor, position, size);
    AddImage(object, color);
    return object;
}

} // namespace QLX::Playground
