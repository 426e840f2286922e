/*
 * Shows a login failure message and reports one answer, continue or cancel, through the callbacks
 * handed to Configure. Configure has to run before Show or any activation, since OnEnable and Show
 * both check the flag it sets. A click on a button leads to Answer, which runs the matching
 * callback and then closes the popup. The label, buttons, canvas and kit popup are optional
 * references, each tested before use.
 */
#include "game/meta/BootLoginFailurePopup.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/StackTrace.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/KitPopup.h"
#include "platform/ui/RichTextLabel.h"

namespace QLX::Playground::UI
{

using Engine::Core::Log;

const Engine::Core::FieldList& BootLoginFailurePopup::Fields()
{
    using C = BootLoginFailurePopup;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<C>()
                                                    .Add("popupSortingOrder", &C::popupSortingOrder)
                                                    .Add("forceCanvasSorting", &C::forceCanvasSorting);
    return list;
}

void BootLoginFailurePopup::OnEnable()
{
    if (_configured)
        return;
    // A scene that left it active would show an empty popup nobody answers.
    Log::Warning("[BootLoginFailurePopup] Activated without Configure. Disabling.", this);
    // The stack shows which caller activated the object too early.
    Log::Warning("[BootLoginFailurePopup] Activate stack:\n" + Engine::Core::StackTrace::Current(), this);
    Object().SetActive(false);
}

void BootLoginFailurePopup::Configure(const std::string& message, std::function<void()> onContinue,
                                      std::function<void()> onCancel)
{
    Configure(message, std::move(onContinue), std::move(onCancel), true, true);
}

void BootLoginFailurePopup::Configure(const std::string& message, std::function<void()> onContinue,
                                      std::function<void()> onCancel, bool showContinueButton, bool showCancelButtons)
{
    _onContinue = std::move(onContinue);
    _onCancel = std::move(onCancel);
    // Arms the popup for a new answer. After an answer the flag stays set, so a popup that is
    // shown again without another Configure ignores its buttons.
    _handled = false;
    _configured = true;

    if (Engine::UI::RichTextLabel* label = messageLabel.Get())
    {
        label->SetText(message);
        // The label must receive pointer hits, because the copy button sits on the same object.
        label->SetTakesRaycasts(true);
        // Read back from the label so that the copied text is what the label holds; without a
        // label the message itself is used.
        _copyText = label->Text();
    }
    else
    {
        _copyText = message;
    }

    if (Engine::UI::Button* button = continueButton.Get())
        if (button->Object().ActiveSelf() != showContinueButton)
            button->Object().SetActive(showContinueButton);
    for (Engine::UI::Button* button : {cancelButton.Get(), cancelButtonAlt.Get()})
        if (button != nullptr && button->Object().ActiveSelf() != showCancelButtons)
            button->Object().SetActive(showCancelButtons);

    WireButtons();
    SetUpCopy();
}

void BootLoginFailurePopup::WireButtons()
{
    // Listeners the scene set go: the popup answers only its owner.
    if (Engine::UI::Button* button = continueButton.Get())
    {
        // Clearing first also removes the listener of an earlier Configure, so one click still
        // gives one call to Answer.
        button->SetOnClick({});
        button->OnClick().AddListener([this] { Answer(true); });
    }
    for (Engine::UI::Button* button : {cancelButton.Get(), cancelButtonAlt.Get()})
    {
        if (button == nullptr)
            continue;
        button->SetOnClick({});
        button->OnClick().AddListener([this] { Answer(false); });
    }
}

void BootLoginFailurePopup::SetUpCopy()
{
    Engine::UI::RichTextLabel* label = messageLabel.Get();
    // Set up only once: a second Configure would otherwise add another copy listener. The existing
    // one reads _copyText at the click, so it copies the latest message.
    if (label == nullptr || _copyButton.Get() != nullptr)
        return;
    Engine::UI::Button* button = label->GetComponent<Engine::UI::Button>();
    if (button == nullptr)
    {
        button = label->Object().AddComponent<Engine::UI::Button>();
        // A button added here has no transition, so pressing it leaves the look of the message
        // unchanged. A button already on the label keeps its settings and listeners.
        button->SetTransition(Engine::UI::SelectableTransition::None);
        button->SetTargetGraphic(label);
    }
    _copyButton = button;
    button->OnClick().AddListener(
        [this]
        {
            Engine::UI::Clipboard::SetText(_copyText);
            Log::Info("[BootLoginFailurePopup] Copied login report to clipboard.", this);
        });
}

void BootLoginFailurePopup::Show()
{
    if (!_configured)
    {
        Log::Warning("[BootLoginFailurePopup] Show called before Configure. Ignoring.", this);
        Log::Warning("[BootLoginFailurePopup] Show stack:\n" + Engine::Core::StackTrace::Current(), this);
        return;
    }
    // Activation comes before the canvas lookup and the kit's opening. OnEnable lets it pass
    // because _configured is already set.
    Object().SetActive(true);
    if (forceCanvasSorting)
    {
        Engine::UI::Canvas* canvas = popupCanvas.Get();
        if (canvas == nullptr)
            canvas = Object().GetInParent<Engine::UI::Canvas>();
        if (canvas != nullptr)
        {
            // Keeps the canvas found among the parents, so the next Show need not search again.
            popupCanvas = canvas;
            canvas->SetSortingOrder(popupSortingOrder);
        }
    }
    if (Engine::UI::KitPopup* kit = popup.Get())
        kit->Open();
}

void BootLoginFailurePopup::Answer(bool isContinue)
{
    if (_handled)
        return;
    // Set before the callback runs, so a second click, or one triggered from inside the callback,
    // cannot answer twice.
    _handled = true;
    // Works on a copy, since the callback may call Configure and replace the stored function while
    // it is still running. An empty callback is skipped and the popup closes all the same.
    const std::function<void()> callback = isContinue ? _onContinue : _onCancel;
    if (callback)
        callback();
    Close();
}

// Runs no callback. With a kit popup the closing is left to it; otherwise the object is simply
// deactivated.
void BootLoginFailurePopup::Close()
{
    if (Engine::UI::KitPopup* kit = popup.Get())
        kit->Close();
    else
        Object().SetActive(false);
}

} // namespace QLX::Playground::UI
