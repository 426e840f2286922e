/*
 * Fills a tutorial popup with a picture, title, body text and confirm caption, and completes it
 * with Confirm when its button is clicked. OnShow caches the data passed as context and hands it
 * to Apply, which leaves the body to LayOutBody; WireButton then connects the button to
 * HandleConfirm. Each widget reference is checked for null before use, so a template may leave out
 * some of them.
 */
#include "game/tutorials/TutorialInstructionPopup.h"

#include "game/tutorials/TutorialPopupCatalog.h"

#include "platform/core/Fields.h"
#include "platform/core/Strings.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TextLayout.h"

namespace QLX::Tutorials
{

using Engine::UI::RichTextLabel;
using Engine::UI::TextOverflowMode;

TutorialInstructionPopup::TutorialInstructionPopup() = default;
TutorialInstructionPopup::~TutorialInstructionPopup() = default;

const TutorialInstructionPopupData* TutorialInstructionPopup::CachedData() const
{
    return _cachedData ? &*_cachedData : nullptr;
}

const Engine::Core::FieldList& TutorialInstructionPopup::Fields()
{
    using P = TutorialInstructionPopup;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<P>()
                                                    .Include<DIVovoziDozo::UI::UIPopup>()
                                                    .Add("illustrationImage", &P::illustrationImage)
                                                    .Add("titleLabel", &P::titleLabel)
                                                    .Add("rightBodyLabel", &P::rightBodyLabel)
                                                    .Add("bottomBodyLabel", &P::bottomBodyLabel)
                                                    .Add("confirmButton", &P::confirmButton)
                                                    .Add("confirmLabel", &P::confirmLabel)
                                                    .Add("fallbackConfirmLabel", &P::fallbackConfirmLabel);
    return list;
}

void TutorialInstructionPopup::OnShow(const std::any& context)
{
    // The pointer form of any_cast gives null instead of throwing when the context is empty or
    // holds another type. The data of an earlier show then stays cached and is applied again; with
    // nothing cached, Apply is skipped and only the button is wired.
    if (const auto* data = std::any_cast<TutorialInstructionPopupData>(&context))
        _cachedData = *data;
    if (_cachedData)
        Apply(*_cachedData);
    WireButton();
}

void TutorialInstructionPopup::Apply(const TutorialInstructionPopupData& data)
{
    if (Engine::UI::Image* image = illustrationImage.Get())
    {
        image->SetSprite(data.Image());
        // Data without a sprite switches the image's object off, and a later show that has one
        // switches it on again.
        image->Object().SetActive(data.Image() != nullptr);
    }
    if (RichTextLabel* title = titleLabel.Get())
        title->SetText(data.Title());
    LayOutBody(data.Body());
    if (RichTextLabel* label = confirmLabel.Get())
    {
        // Trimming serves only the test: a caption of two spaces counts as blank and gives
        // fallbackConfirmLabel, while " OK " is shown with its spaces.
        const bool blank = Engine::Core::Strings::Trim(data.ConfirmLabel()).empty();
        label->SetText(blank ? fallbackConfirmLabel : data.ConfirmLabel());
    }
}

void TutorialInstructionPopup::LayOutBody(const std::string& body)
{
    RichTextLabel* right = rightBodyLabel.Get();
    RichTextLabel* bottom = bottomBodyLabel.Get();
    if (right == nullptr && bottom == nullptr)
        return;
    if (right == nullptr)
    {
        bottom->SetText(body);
        return;
    }
    if (bottom == nullptr)
    {
        // With no second label to continue in, the link is cleared and the mode set to Overflow,
        // undoing what the two-label path below sets.
        right->SetLinkedLabel(nullptr);
        right->SetOverflowMode(TextOverflowMode::Overflow);
        right->SetWordWrapping(true);
        right->SetText(body);
        return;
    }
    // The text beside the picture runs on under it: what the right label cannot hold shows in the bottom one.
    bottom->SetText("");
    right->SetWordWrapping(true);
    right->SetLinkedLabel(bottom);
    right->SetOverflowMode(TextOverflowMode::Linked);
    right->SetText(body);
    // Lays the text out within this call, once the link, the mode and the text are all set, so the
    // split between the labels is worked out from the new body.
    right->LayoutNow();
}

void TutorialInstructionPopup::WireButton()
{
    // Remove then add: one handler however often the popup shows, and listeners set in the template stay.
    if (Engine::UI::Button* button = confirmButton.Get())
    {
        button->OnClick().RemoveListener(this, &TutorialInstructionPopup::HandleConfirm);
        button->OnClick().AddListener(this, &TutorialInstructionPopup::HandleConfirm);
    }
}

void TutorialInstructionPopup::HandleConfirm()
{
    Complete(DIVovoziDozo::UI::UIPopupResult::Confirm);
}

} // namespace QLX::Tutorials
