/*
 * Builds ready-made interface pieces: each helper creates a child object in the given parent, or
 * takes an existing one, and sets up the component that draws it. Panels, shadows and button faces
 * get their sprites from ShadedArt, made for the size of the piece, while the colour is set on the
 * image. The returned reference lets the caller go on adjusting the new piece.
 */
#include "game/shared/UiShapes.h"

#include "game/shared/ShadedArt.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiBuild.h"

namespace QLX::Playground::UiShapes
{

using Engine::Math::Color;
using Engine::Math::Vector2;
using Engine::UI::Image;
using Engine::UI::Place;
using Engine::World::SceneObject;

Image& AddImage(SceneObject& object, const SpriteRef& sprite, const Color& color, bool raycasts)
{
    auto* image = object.AddComponent<Image>();
    image->SetSprite(sprite);
    image->SetColor(color);
    image->SetTakesRaycasts(raycasts);
    return *image;
}

Image& AddShadow(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 offset, Vector2 size, int radius)
{
    // The art is made in whole pixels: a size of 200.7 by 80.2 asks for 200 by 80, while the
    // placed object keeps its fractions.
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    // The blur is added once for each side, so a 400 by 200 panel gets a 428 by 228 shadow object.
    auto& object = Place(parent, name, anchor, offset + Vector2(0.0f, -6.0f),
                         size + Vector2(2.0f * kShadowBlur, 2.0f * kShadowBlur));
    // Raycasts stay off by default, so the shadow's wider rectangle takes no touches meant for its
    // neighbours.
    return AddImage(object, ShadedArt::Shadow(w, h, radius, kShadowBlur), Palette::kShadow);
}

SceneObject& AddPanel(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 offset, Vector2 size,
                      const Color& color, int radius, bool raycasts)
{
    // The shadow must be added first to lie behind the panel. It is a sibling, not a child, so
    // code that later moves, hides or removes the returned panel has to handle the shadow
    // separately.
    AddShadow(parent, name + "Shadow", anchor, offset, size, radius);
    auto& object = Place(parent, name, anchor, offset, size);
    AddImage(object, ShadedArt::Panel(static_cast<int>(size.x), static_cast<int>(size.y), radius), color, raycasts);
    return object;
}

Engine::UI::TextLabel& AddPlacedLabel(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 offset,
                                      Vector2 size, const std::string& text, float fontSize, bool bold,
                                      const Color& color, Engine::UI::TextAlignment alignment)
{
    auto& object = Place(parent, name, anchor, offset, size);
    auto& label = Engine::UI::AddLabel(object, text, fontSize, bold, color);
    label.SetAlignment(alignment);
    return label;
}

Engine::UI::RichTextLabel& AddRichLabel(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 offset,
                                        Vector2 size, const std::string& text, float fontSize, bool bold,
                                        const Color& color, Engine::UI::TextAlignment alignment)
{
    // Unlike AddPlacedLabel, this one adds the component itself, so text, font, raycasts and
    // wrapping are each set here.
    auto& object = Place(parent, name, anchor, offset, size);
    auto* label = object.AddComponent<Engine::UI::RichTextLabel>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetFontStyle(bold ? Engine::UI::FontStyle::Bold : Engine::UI::FontStyle::Normal);
    label->SetColor(color);
    label->SetAlignment(alignment);
    label->SetTakesRaycasts(false);
    label->SetWordWrapping(false);
    return *label;
}

Engine::UI::Button& AddPanelButton(SceneObject& parent, const std::string& name, const std::string& caption,
                                   Vector2 anchor, Vector2 offset, Vector2 size, const Color& fill, float fontSize,
                                   const Color& captionColor, int radius)
{
    auto& button = Engine::UI::AddButton(parent, name, caption, anchor, offset, size, fill, fontSize, captionColor);
    // Only the sprite is replaced, so the fill colour passed to AddButton is left alone. This
    // relies on AddButton putting an Image on the button's own object. No shadow is added, unlike
    // in AddPanel.
    button.GetComponent<Image>()->SetSprite(
        ShadedArt::Panel(static_cast<int>(size.x), static_cast<int>(size.y), radius));
    return button;
}

} // namespace QLX::Playground::UiShapes
