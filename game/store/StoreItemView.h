#pragma once

#include "platform/assets/AssetRef.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <functional>
#include <string>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::UI
{
class Button;
class Image;
class RichTextLabel;
class Sprite;
} // namespace Engine::UI
namespace QLX::Playground::Localization
{
class QuillmereLocalizedText;
}

namespace QLX::Playground::UI::Store
{

// One row of the store: icon, title, description, price, buy button and a small tag (duration or pack size).
class StoreItemView : public Engine::World::Component
{
  public:
    using SpriteRef = Engine::Assets::AssetRef<Engine::UI::Sprite>;

    // The press action replaces the one an earlier Configure registered; none leaves the button without one.
    void Configure(const std::string& title, const std::string& descriptionKey, const SpriteRef& icon,
                   const std::string& priceText, bool canPurchase, std::function<void()> onPurchase);
    // The tag shows exactly when the text is not blank.
    void SetDurationTag(const std::string& text);
    void SetPurchaseInteractable(bool canPurchase);
    void SetPrice(const std::string& text);

    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<Engine::UI::Image> iconImage;
    Engine::World::Ref<Engine::UI::RichTextLabel> titleLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> descriptionLabel;
    Engine::World::Ref<Localization::QuillmereLocalizedText> descriptionLocalizedText;
    Engine::World::Ref<Engine::UI::RichTextLabel> priceLabel;
    Engine::World::Ref<Engine::UI::Button> purchaseButton;
    Engine::World::Ref<Engine::World::SceneObject> durationTagRoot;
    Engine::World::Ref<Engine::UI::RichTextLabel> durationTagLabel;

  private:
    Engine::Core::Subscription _clickHandler;
};

} // namespace QLX::Playground::UI::Store
