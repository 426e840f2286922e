#pragma once

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"

#include <string>
#include <vector>

namespace Engine::World
{
class SceneObject;
}

namespace Engine::UI
{
class Button;
class Dropdown;
class DropdownBase;
class Font;
class Slider;
class TextInput;
class TextLabel;
class Toggle;
enum class InputContentType;
enum class TextAlignment;
} // namespace Engine::UI

namespace QLX::Playground
{

// The handful of widget factories the playground builds its developer UI from when a scene lacks authored pieces.
// They share one plain style (white text on dark translucent panels, green buttons) so the generated tools read as
// one set. Every factory parents the new object under `parent`, keeping local values. Positions are anchored
// positions in canvas units.
class PlaygroundWidgets
{
  public:
    using SceneObject = Engine::World::SceneObject;
    using Vector2 = Engine::Math::Vector2;
    using Color = Engine::Math::Color;

    // The font every generated text uses, loaded once for the process.
    static Engine::UI::Font& BuiltinFont();

    // A screen-space overlay canvas scaling with the screen against 1080 x 1920, matching height, with a raycaster;
    // missing pieces only are added to an object that already has some.
    static void EnsureCanvas(SceneObject& object);

    // A label anchored and pivoted top-left at (20, y), 320 x height, white, wrapping horizontally.
    static Engine::UI::TextLabel& HudText(SceneObject& parent, const std::string& name, const std::string& text,
                                          float y, float height, float fontSize, Engine::UI::TextAlignment alignment);
    // A centred white label stretched over the parent.
    static Engine::UI::TextLabel& CentredText(SceneObject& parent, const std::string& name, const std::string& text,
                                              float fontSize);
    // A 280 x 32 middle-left label, font 24, anchored top-left at `position`.
    static Engine::UI::TextLabel& ConfiguratorLabel(SceneObject& parent, const std::string& name,
                                                    const std::string& text, Vector2 position);
    // A middle-left label, font 22, stretched with 10 left and 25 right of inset.
    static Engine::UI::TextLabel& DropdownLabel(SceneObject& parent, const std::string& name, const std::string& text);
    // A dark field with an empty "Text" and a faint "Placeholder" (the field's name when `placeholder` is empty),
    // anchored top-left at `position`, 260 x 40 unless a size is given.
    static Engine::UI::TextInput& InputField(SceneObject& parent, const std::string& name, Vector2 position,
                                             Vector2 size, Engine::UI::InputContentType contentType,
                                             const std::string& placeholder);
    static Engine::UI::TextInput& InputField(SceneObject& parent, const std::string& name, Vector2 position,
                                             Engine::UI::InputContentType contentType, const std::string& placeholder);
    // A 200 x 40 toggle, on, with a white "Background" box holding a green "Checkmark" and a "Label".
    static Engine::UI::Toggle& Toggle(SceneObject& parent, const std::string& name, const std::string& label,
                                      Vector2 position);
    // A 400 x 80 green button anchored and pivoted bottom-centre with a centred "Label", font 36.
    static Engine::UI::Button& Button(SceneObject& parent, const std::string& name, const std::string& label,
                                      Vector2 position);
    static Engine::UI::Button& SizedButton(SceneObject& parent, const std::string& name, Vector2 position, Vector2 size,
                                           const std::string& label);
    // A 260 x 40 dark dropdown anchored top-left with its "Caption" and the hidden list "Template"; value 0.
    static Engine::UI::Dropdown& Dropdown(SceneObject& parent, const std::string& name, Vector2 position);
    // A dropdown listing the integers min to max.
    static Engine::UI::Dropdown& SmallDropdown(SceneObject& parent, const std::string& name, Vector2 position, int min,
                                               int max);
    // A configurator label named name + "Label" at `position` and a 260 x 30 slider 30 below it, with the given
    // range and value, and beside the slider a label named name + "Value" that the configurator keeps up to date.
    static Engine::UI::Slider& Slider(SceneObject& parent, const std::string& name, const std::string& label,
                                      Vector2 position, float min, float max, float value);
    // Replaces the options by the texts; value 0, caption refreshed.
    static void Populate(Engine::UI::DropdownBase& dropdown, const std::vector<std::string>& texts);

    // A plain image object anchored and pivoted at `anchor`.
    static SceneObject& Panel(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 position,
                              Vector2 size, Color color);
};

} // namespace QLX::Playground
