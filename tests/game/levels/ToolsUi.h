/*
 * Builds small widget trees for the tests, with one scene object per widget and the components it
 * needs. Canvas makes a root, and the other builders hang their object below the given parent, so
 * call order is also child order. The references returned are borrowed from the scene objects.
 * Buttons, dropdowns and inputs create label children of their own, which a search for labels
 * below a panel will meet as well.
 */
#pragma once

#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichDropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRect.h"

#include <string>
#include <vector>

// Widgets built by hand, as a designer's template would hold them.
namespace ToolsUi
{

using Engine::World::SceneObject;

inline SceneObject& Canvas(const std::string& name = "Canvas")
{
    auto& object = SceneObject::Create(name);
    object.AddComponent<Engine::UI::Canvas>();
    return object;
}

// Returns the object and not its image, so that callers can add components and further children to
// it.
inline SceneObject& Panel(SceneObject& parent, const std::string& name)
{
    auto& object = SceneObject::Create(name, parent);
    object.AddComponent<Engine::UI::Image>();
    return object;
}

inline Engine::UI::TextLabel& Label(SceneObject& parent, const std::string& name, const std::string& text = "")
{
    auto& object = SceneObject::Create(name, parent);
    auto* label = object.AddComponent<Engine::UI::TextLabel>();
    label->SetText(text);
    return *label;
}

inline Engine::UI::Button& Button(SceneObject& parent, const std::string& name)
{
    auto& object = SceneObject::Create(name, parent);
    object.AddComponent<Engine::UI::Image>();
    auto* button = object.AddComponent<Engine::UI::Button>();
    // The child is always named "Label" and shows the button's name as its text, so look a button
    // up by its own object's name.
    Label(object, "Label", name);
    return *button;
}

inline Engine::UI::Dropdown& Dropdown(SceneObject& parent, const std::string& name)
{
    auto& object = SceneObject::Create(name, parent);
    object.AddComponent<Engine::UI::Image>();
    auto* dropdown = object.AddComponent<Engine::UI::Dropdown>();
    // The caption is a child label created together with the dropdown. It comes before any label
    // added to the panel later, which matters to code that takes the first label it finds.
    dropdown->SetCaptionText(&Label(object, "Label"));
    return *dropdown;
}

inline Engine::UI::RichDropdown& RichDropdown(SceneObject& parent, const std::string& name)
{
    auto& object = SceneObject::Create(name, parent);
    object.AddComponent<Engine::UI::Image>();
    return *object.AddComponent<Engine::UI::RichDropdown>();
}

inline Engine::UI::Toggle& Toggle(SceneObject& parent, const std::string& name, bool on = false)
{
    auto& object = SceneObject::Create(name, parent);
    object.AddComponent<Engine::UI::Image>();
    auto* toggle = object.AddComponent<Engine::UI::Toggle>();
    toggle->SetOnSilently(on);
    return *toggle;
}

inline Engine::UI::TextInput& Input(SceneObject& parent, const std::string& name, const std::string& text = "")
{
    auto& object = SceneObject::Create(name, parent);
    object.AddComponent<Engine::UI::Image>();
    auto* input = object.AddComponent<Engine::UI::TextInput>();
    auto& textLabel = Label(object, "Text");
    auto& placeholder = Label(object, "Placeholder");
    // Both labels are linked before the text is set, so the input already has its text component
    // when the initial text arrives.
    input->SetTextComponent(&textLabel);
    input->SetPlaceholder(&placeholder);
    input->SetTextSilently(text);
    return *input;
}

inline Engine::UI::Slider& Slider(SceneObject& parent, const std::string& name)
{
    auto& object = SceneObject::Create(name, parent);
    object.AddComponent<Engine::UI::Image>();
    return *object.AddComponent<Engine::UI::Slider>();
}

// Copies the texts in option order, so a test can compare the whole list in one check. A dropdown
// without options gives an empty vector.
inline std::vector<std::string> OptionTexts(const Engine::UI::DropdownBase& dropdown)
{
    std::vector<std::string> texts;
    for (const auto& option : dropdown.Options())
        texts.push_back(option.text);
    return texts;
}

} // namespace ToolsUi
