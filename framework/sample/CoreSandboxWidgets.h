/*
 * Declares builder functions that each create a named child under a given parent and return a
 * reference to the object or its main component. Callers keep that reference to wire events or
 * change the look further, and do not delete it. Only references appear here, so forward
 * declarations suffice, and callers include a widget's header to use its members.
 */
#pragma once

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"

#include <string>

namespace Engine::World
{
class SceneObject;
}
namespace Engine::UI
{
class Button;
class Dropdown;
class Image;
class Slider;
class TextInput;
class TextLabel;
class Toggle;
} // namespace Engine::UI

namespace DIVovoziDozo::Samples::Widgets
{

// The sample's look, built in code. Positions are the centre of the widget in pixels from the bottom-left corner of
// the parent (the 1080 x 1920 reference canvas).
extern const Engine::Math::Color kPaper;
// Used for text on the light backgrounds of the dropdown and input field, where the default kCream
// of Label would be hard to read.
extern const Engine::Math::Color kInk;
extern const Engine::Math::Color kWalnut;
extern const Engine::Math::Color kButton;
extern const Engine::Math::Color kButtonAlt;
extern const Engine::Math::Color kCream;

Engine::World::SceneObject& Place(Engine::World::SceneObject& parent, const std::string& name,
                                  Engine::Math::Vector2 centre, Engine::Math::Vector2 size);
Engine::UI::Image& Panel(Engine::World::SceneObject& parent, const std::string& name, Engine::Math::Vector2 centre,
                         Engine::Math::Vector2 size, Engine::Math::Color color);
// Text is centred unless left is true. Reaching that flag means passing the colour as well, since
// defaults fill in from the right.
Engine::UI::TextLabel& Label(Engine::World::SceneObject& parent, const std::string& name, const std::string& text,
                             Engine::Math::Vector2 centre, Engine::Math::Vector2 size, float fontSize,
                             Engine::Math::Color color = kCream, bool left = false);
Engine::UI::Button& Button(Engine::World::SceneObject& parent, const std::string& name, const std::string& text,
                           Engine::Math::Vector2 centre, Engine::Math::Vector2 size,
                           Engine::Math::Color color = kButton, float fontSize = 36.0f);
Engine::UI::Dropdown& Dropdown(Engine::World::SceneObject& parent, const std::string& name,
                               Engine::Math::Vector2 centre, Engine::Math::Vector2 size);
Engine::UI::TextInput& Input(Engine::World::SceneObject& parent, const std::string& name,
                             const std::string& placeholder, Engine::Math::Vector2 centre, Engine::Math::Vector2 size);
// Takes no range or starting value: the result runs from 0 to 1 and starts at 1, so callers set
// anything else afterwards.
Engine::UI::Slider& Slider(Engine::World::SceneObject& parent, const std::string& name, Engine::Math::Vector2 centre,
                           Engine::Math::Vector2 size);
// Starts off. Give it a width well above its height, as the tick box takes a square of that height
// on the left.
Engine::UI::Toggle& Toggle(Engine::World::SceneObject& parent, const std::string& name, const std::string& text,
                           Engine::Math::Vector2 centre, Engine::Math::Vector2 size);

} // namespace DIVovoziDozo::Samples::Widgets
