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
class TextLabel;

// Small building blocks for overlays made in code (the purchase dialog, the placeholder ad).

// A child rect anchored at one point of the parent (both anchors at `anchor`), `offset` pixels from it.
World::SceneObject& Place(World::SceneObject& parent, const std::string& name, Math::Vector2 anchor,
                          Math::Vector2 offset, Math::Vector2 size);
// A centred, plain-text label that does not take raycasts.
TextLabel& AddLabel(World::SceneObject& object, const std::string& text, float fontSize, bool bold, Math::Color color);
// A coloured button with a bold centred caption filling it.
Button& AddButton(World::SceneObject& parent, const std::string& name, const std::string& text, Math::Vector2 anchor,
                  Math::Vector2 offset, Math::Vector2 size, Math::Color fill, float fontSize, Math::Color textColor);
// A persistent screen-overlay canvas scaled against the 1080x1920 reference, with a raycaster and, if the scene has
// none, an event system of its own.
World::SceneObject& CreateOverlayRoot(const std::string& name, int sortingOrder);
// A full-screen image under everything else that dims the scene and keeps taps from reaching it.
void AddBlocker(World::SceneObject& root, Math::Color color);
// Without an event system nothing could press the overlay's buttons; a scene's own one takes precedence. Worth
// calling again every frame: the one relied on may have gone with its scene or another overlay.
void EnsureEventSystem(World::SceneObject& root);

} // namespace Engine::UI
