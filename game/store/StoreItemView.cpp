/*
 * Fills one store row from values its caller has already worked out. Configure sets the whole row
 * and ends with the tag hidden; the smaller setters then change one part without touching the
 * press action. A widget reference that is not set is skipped, so a row may lack some of its
 * parts. The click subscription is the only state kept privately between calls.
 */
#include "game/store/StoreItemView.h"

#include "game/shared/QuillmereLocalizedText.h"
#include "platform/core/Fields.h"
#include "platform/core/Strings.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"

namespace QLX::Playground::UI::Store
{

void StoreItemView::Configure(const std::string& title, const std::string& descriptionKey, const SpriteRef& icon,
                              const std::string& priceText, bool canPurchase, std::function<void()> onPurchase)
{
    if (auto* image = iconImage.Get())
    {
        image->SetSprite(icon);
        // Without a sprite the image is switched off rather than left as an empty rectangle.
        image->SetEnabled(icon.Get() != nullptr);
    }
    if (auto* label = titleLabel.Get())
        label->SetText(title);
    // When only the label is wired, the localizing component is looked up on the label's own
    // object and kept for later calls.
    if (!descriptionLocalizedText && descriptionLabel)
        descriptionLocalizedText = descriptionLabel->GetComponent<Localization::QuillmereLocalizedText>();
    if (auto* localized = descriptionLocalizedText.Get())
    {
        localized->SetEntry(descriptionKey, {});
        // Clears the label directly, so that a blank description does not depend on how the
        // component treats an empty key.
        if (descriptionKey.empty() && descriptionLabel)
            descriptionLabel->SetText("");
    }
    else if (auto* label = descriptionLabel.Get())
    {
        // With no localizing component the key itself is shown as plain text.
        label->SetText(descriptionKey);
    }
    SetPrice(priceText);
    if (auto* button = purchaseButton.Get())
    {
        button->SetInteractable(canPurchase);
        // The old listener goes before the new one is added; otherwise a row configured twice
        // would run both actions on one press.
        button->OnClick().RemoveListener(_clickHandler);
        // Drops the old handle, so none is left over when onPurchase is empty.
        _clickHandler = {};
        if (onPurchase)
            _clickHandler = button->OnClick().AddListener(std::move(onPurchase));
    }
    // Each Configure hides the tag, so SetDurationTag has to be called after it, not before.
    SetDurationTag("");
}

void StoreItemView::SetDurationTag(const std::string& text)
{
    const bool show = !Engine::Core::Strings::IsNullOrWhiteSpace(text);
    if (auto* root = durationTagRoot.Get())
        root->SetActive(show);
    if (auto* label = durationTagLabel.Get())
        label->SetText(show ? text : std::string());
}

// Changes only whether the button can be pressed; the listener from Configure stays registered.
void StoreItemView::SetPurchaseInteractable(bool canPurchase)
{
    if (auto* button = purchaseButton.Get())
        button->SetInteractable(canPurchase);
}

void StoreItemView::SetPrice(const std::string& text)
{
    if (auto* label = priceLabel.Get())
        label->SetText(text);
}

const Engine::Core::FieldList& StoreItemView::Fields()
{
    using V = StoreItemView;
    // The strings name the references that BuildStoreItem wires in code; a new reference needs its
    // own Add to be listed.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<V>()
                                                    .Add("iconImage", &V::iconImage)
                                                    .Add("titleLabel", &V::titleLabel)
                                                    .Add("descriptionLabel", &V::descriptionLabel)
                                                    .Add("descriptionLocalizedText", &V::descriptionLocalizedText)
                                                    .Add("priceLabel", &V::priceLabel)
                                                    .Add("purchaseButton", &V::purchaseButton)
                                                    .Add("durationTagRoot", &V::durationTagRoot)
                                                    .Add("durationTagLabel", &V::durationTagLabel);
    return list;
}

} // namespace QLX::Playground::UI::Store
