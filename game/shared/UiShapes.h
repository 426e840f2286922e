#pragma once

#include "game/shared/GamePalette.h"

#include "platform/assets/AssetRef.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/ui/TextLayout.h"

#include <string>

namespace Engine::World
{
class SceneObject;
}
namespace Engine::UI
{
class Button;
class Image;
class RichTextLabel;
class Sprite;
class TextLabel;
} // namespace Engine::UI

// The few shapes every screen of the game is built from, so that a panel, its shadow, a label and a button look
// and behave alike on the home, the level, the map and the end screen. Positions are in the 1080x1920 reference
// space of the canvas; every new object is placed in its parent by anchor, offset and size.
namespace QLX::Playground::UiShapes
{

using SpriteRef = Engine::Assets::AssetRef<Engine::UI::Sprite>;

inline constexpr int kPanelRadius = 24;
inline constexpr int kShadowBlur = 14;

// The sprite in that colour on the object, taking raycasts only when asked.
Engine::UI::Image& AddImage(Engine::World::SceneObject& object, const SpriteRef& sprite,
                            const Engine::Math::Color& color, bool raycasts = false);

// The soft shadow a panel of this size casts: a sibling drawn before it, 6 px lower.
Engine::UI::Image& AddShadow(Engine::World::SceneObject& parent, const std::string& name, Engine::Math::Vector2 anchor,
                             Engine::Math::Vector2 offset, Engine::Math::Vector2 size, int radius = kPanelRadius);

// A rounded panel with its shadow, named name + "Shadow".
Engine::World::SceneObject& AddPanel(Engine::World::SceneObject& parent, const std::string& name,
                                     Engine::Math::Vector2 anchor, Engine::Math::Vector2 offset,
                                     Engine::Math::Vector2 size, const Engine::Math::Color& color = Palette::kCream,
                                     int radius = kPanelRadius, bool raycasts = false);

// A plain-text label in an object of its own.
Engine::UI::TextLabel& AddPlacedLabel(Engine::World::SceneObject& parent, const std::string& name,
                                      Engine::Math::Vector2 anchor, Engine::Math::Vector2 offset,
                                      Engine::Math::Vector2 size, const std::string& text, float fontSize, bool bold,
                                      const Engine::Math::Color& color,
                                      Engine::UI::TextAlignment alignment = Engine::UI::TextAlignment::MiddleCenter);

// A rich-text label on one line (names and figures do not wrap) that takes no raycasts.
Engine::UI::RichTextLabel& AddRichLabel(Engine::World::SceneObject& parent, const std::string& name,
                                        Engine::Math::Vector2 anchor, Engine::Math::Vector2 offset,
                                        Engine::Math::Vector2 size, const std::string& text, float fontSize, bool bold,
                                        const Engine::Math::Color& color,
                                        Engine::UI::TextAlignment alignment = Engine::UI::TextAlignment::MiddleCenter);

// A button whose face is a rounded panel in `fill`, with a bold caption filling it.
Engine::UI::Button& AddPanelButton(Engine::World::SceneObject& parent, const std::string& name,
                                   const std::string& caption, Engine::Math::Vector2 anchor,
                                   Engine::Math::Vector2 offset, Engine::Math::Vector2 size,
                                   const Engine::Math::Color& fill, float fontSize,
                                   const Engine::Math::Color& captionColor, int radius = kPanelRadius);

} // namespace QLX::Playground::UiShapes
