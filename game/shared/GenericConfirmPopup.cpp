/*
 * Fills the popup's labels, wires its buttons and runs the caller's callback when one is pressed.
 * Content from OnShow or Configure ends in ApplyData, which caches a copy, sets the live callbacks
 * and attaches the handlers. HandleConfirm and HandleCancel share _closeTriggered, so the first
 * press of either button wins. Hiding drops the live callbacks but keeps the cached copy, which is
 * what a later showing without context is filled from.
 */
#include "game/shared/GenericConfirmPopup.h"

#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RichTextLabel.h"

namespace QLX::Playground::UI
{

GenericConfirmPopupData::GenericConfirmPopupData(std::string title, std::string primaryText, std::string secondaryText,
                                                 std::string confirmLabel, std::string cancelLabel,
                                                 std::function<void()> onConfirm, std::function<void()> onCancel)
    : Title(std::move(title)), PrimaryText(std::move(primaryText)), SecondaryText(std::move(secondaryText)),
      ConfirmLabel(std::move(confirmLabel)), CancelLabel(std::move(cancelLabel)), OnConfirm(std::move(onConfirm)),
      OnCancel(std::move(onCancel))
{
}

const Engine::Core::FieldList& GenericConfirmPopup::Fields()
{
    using P = GenericConfirmPopup;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<P>()
                                                    .Include<DIVovoziDozo::UI::UIPopup>()
                                                    .Add("titleLabel", &P::titleLabel)
                                                    .Add("primaryLabel", &P::primaryLabel)
                                                    .Add("secondaryLabel", &P::secondaryLabel)
                                                    .Add("confirmLabel", &P::confirmLabel)
                                                    .Add("cancelLabel", &P::cancelLabel)
                                                    .Add("confirmButton", &P::confirmButton)
                                                    .Add("cancelButton", &P::cancelButton)
                                                    .Add("cancelButtonAlt", &P::cancelButtonAlt)
                                                    .Add("hideSecondaryWhenEmpty", &P::hideSecondaryWhenEmpty)
                                                    .Add("closeOnConfirm", &P::closeOnConfirm)
                                                    .Add("closeOnCancel", &P::closeOnCancel);
    return list;
}

// Writes the labels at once and also fills the cache, so it can be called before a showing: an
// OnShow without context then applies the same content again.
void GenericConfirmPopup::Configure(const std::string& title, const std::string& primaryText,
                                    const std::string& secondaryText, const std::string& confirmButtonText,
                                    const std::string& cancelButtonText, std::function<void()> onConfirm,
                                    std::function<void()> onCancel)
{
    ApplyData(GenericConfirmPopupData(title, primaryText, secondaryText, confirmButtonText, cancelButtonText,
                                      std::move(onConfirm), std::move(onCancel)));
}

void GenericConfirmPopup::OnShow(const std::any& context)
{
    _closeTriggered = false;
    // The pointer form of any_cast gives null instead of throwing when the context is empty or
    // holds another type, so such a context falls through to the cached content. That content is
    // passed as a copy because ApplyData assigns its argument to _cachedData. With nothing cached,
    // the label texts are left untouched and only the buttons are wired.
    if (const auto* data = std::any_cast<GenericConfirmPopupData>(&context))
        ApplyData(*data);
    else if (_hasData)
        ApplyData(GenericConfirmPopupData(_cachedData));
    else
        WireButtons();
}

void GenericConfirmPopup::OnHide()
{
    // Only the live callbacks go; _cachedData holds its own copies, and ApplyData restores them
    // from there on the next showing.
    _onConfirm = nullptr;
    _onCancel = nullptr;
    _closeTriggered = false;
}

void GenericConfirmPopup::ApplyData(const GenericConfirmPopupData& data)
{
    _cachedData = data;
    _hasData = true;
    _onConfirm = data.OnConfirm;
    _onCancel = data.OnCancel;
    // A label reference that is not set is skipped, so a layout may leave any of them out.
    const auto write = [](const Engine::World::Ref<Engine::UI::RichTextLabel>& label, const std::string& text)
    {
        if (Engine::UI::RichTextLabel* target = label.Get())
            target->SetText(text);
    };
    write(titleLabel, data.Title);
    write(primaryLabel, data.PrimaryText);
    write(confirmLabel, data.ConfirmLabel);
    write(cancelLabel, data.CancelLabel);
    if (Engine::UI::RichTextLabel* secondary = secondaryLabel.Get())
    {
        secondary->SetText(data.SecondaryText);
        // With hideSecondaryWhenEmpty on, empty text gives false || false and hides the label,
        // while "Sure?" shows it. The state is written both ways, so a label hidden by earlier
        // content comes back when there is text again.
        secondary->Object().SetActive(!hideSecondaryWhenEmpty || !data.SecondaryText.empty());
    }
    WireButtons();
}

void GenericConfirmPopup::WireButtons()
{
    // Remove then add: exactly one of our handlers, and listeners set in the scene stay.
    if (Engine::UI::Button* button = confirmButton.Get())
    {
        button->OnClick().RemoveListener(this, &GenericConfirmPopup::HandleConfirm);
        button->OnClick().AddListener(this, &GenericConfirmPopup::HandleConfirm);
    }
    // Both cancel buttons get the same handler. If the two references name one button, the second
    // turn removes the handler before adding it, so a press still counts once.
    for (Engine::UI::Button* button : {cancelButton.Get(), cancelButtonAlt.Get()})
    {
        if (button == nullptr)
            continue;
        button->OnClick().RemoveListener(this, &GenericConfirmPopup::HandleCancel);
        button->OnClick().AddListener(this, &GenericConfirmPopup::HandleCancel);
    }
}

void GenericConfirmPopup::HandleConfirm()
{
    if (_closeTriggered)
        return;
    // Set before the callback runs, so a press raised from inside the callback is ignored.
    _closeTriggered = true;
    // The callback is called through a local copy because it may hide or reconfigure this popup,
    // which would replace _onConfirm while it is still running.
    const auto callback = _onConfirm;
    if (callback)
        callback();
    if (closeOnConfirm)
        Complete(DIVovoziDozo::UI::UIPopupResult::Confirm);
}

void GenericConfirmPopup::HandleCancel()
{
    // The latch is shared with HandleConfirm: a cancel press that follows a confirm in the same
    // showing returns here and runs no callback.
    if (_closeTriggered)
        return;
    _closeTriggered = true;
    const auto callback = _onCancel;
    if (callback)
        callback();
    if (closeOnCancel)
        Complete(DIVovoziDozo::UI::UIPopupResult::Cancel);
}

} // namespace QLX::Playground::UI
